// The compiled resources read back the way the program reads them: menus, toolbar and its
// bitmap, icon, strings, version and manifest. The expected values are written out here as
// numbers and texts, so a wrong id in resource.h shows as well as a wrong resource script.
#include "res/resource.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A null name yields the running executable, so the resources under test must be linked into the
// test program itself. The handle is borrowed and is not to be freed.
HINSTANCE Module() {
    return ::GetModuleHandleA(nullptr);
}

// One menu entry: a command (text and id), a separator (no text), or a popup (text and items).
struct Item {
    // A null pointer marks a separator, while "" is an ordinary entry whose title is empty, as at
    // the root of menus 138 and 141.
    const char* Text;
    // Compared only for commands. The 0 that Sep and Sub store here is a filler that ExpectMenu
    // does not look at.
    UINT Id;
    // An empty list is what makes an entry a command. A popup without entries therefore cannot be
    // described: Sub("x", {}) would be checked as a command with id 0.
    std::vector<Item> Popup;
};

Item Cmd(const char* text, UINT id) {
    return {text, id, {}};
}
Item Sep() {
    return {nullptr, 0, {}};
}
Item Sub(const char* text, std::vector<Item> items) {
    return {text, 0, std::move(items)};
}

// Walks one menu level by position and calls itself for each popup, extending the path so that a
// failure reads like "menu 128 > &File #2". A failed ASSERT leaves only the current level, and the
// level above goes on with its next entry.
void ExpectMenu(HMENU menu, const std::vector<Item>& expected, const std::string& path) {
    // The counts must agree before the loop, which uses the expected list's indexes to query the
    // real menu. A bad handle gives -1, which equals no list size.
    ASSERT_EQ(::GetMenuItemCount(menu), static_cast<int>(expected.size())) << path;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Item& want = expected[i];
        std::string where = path + " #" + std::to_string(i);
        char text[128] = {};
        // Filled anew for every entry, because the call overwrites cch with the length of the text
        // it found. Reusing the structure would shrink the buffer offered to the next entry.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_STATE;
        info.dwTypeData = text;
        info.cch = sizeof text;
        // TRUE selects the entry by position. Lookup by id would not do, since separators and
        // popups have no distinct id to ask for.
        ASSERT_TRUE(::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) << where;
        // A separator is judged by its type flag alone, and the loop moves on before the text,
        // state and id checks, which mean nothing for it.
        if (!want.Text) {
            EXPECT_TRUE(info.fType & MFT_SEPARATOR) << where << " is not a separator";
            continue;
        }
        EXPECT_FALSE(info.fType & MFT_SEPARATOR) << where;
        // The text is compared raw, so the ampersands that mark access keys and the tab before
        // "F11" are part of the expected value.
        EXPECT_STREQ(text, want.Text) << where;
        // The program sets check marks and greying itself; the resource starts plain.
        EXPECT_EQ(info.fState & (MFS_CHECKED | MFS_DISABLED), 0u) << where;
        if (want.Popup.empty()) {
            EXPECT_EQ(info.hSubMenu, nullptr) << where << " " << want.Text;
            EXPECT_EQ(info.wID, want.Id) << where << " " << want.Text;
        } else {
            // Stops here when there is no submenu, since the recursive call needs a real handle to
            // count.
            ASSERT_NE(info.hSubMenu, nullptr) << where << " " << want.Text << " is no popup";
            ExpectMenu(info.hSubMenu, want.Popup, path + " > " + want.Text);
        }
    }
}

// Owns a loaded menu that is attached to no window, which the system would not free by itself. The
// destructor also runs when an ASSERT returns early from a test, and destroying the menu takes its
// submenus along. Keep one object per load, as two holding the same handle would both destroy it.
struct Menu {
    explicit Menu(int id) : Handle(::LoadMenuA(Module(), MAKEINTRESOURCEA(id))) {}
    ~Menu() {
        if (Handle)
            ::DestroyMenu(Handle);
    }
    HMENU Handle;
};

TEST(Menus, MainMenu) {
    const std::vector<Item> expected = {
        Sub("&File", {Cmd("&Preferences", 32838), Cmd("Save all", 32878), Cmd("&Quit", 32793),
                      Cmd("E&xit and save", 57665)}),
        Sub("&View", {Cmd("&Toolbar", 59392), Cmd("&Status Bar", 59393)}),
        Sub("&Camera",
            {Sub("St&art", {Cmd("All", 32774), Sep()}), Sub("St&op", {Cmd("All", 32773), Sep()}),
             Cmd("&Autostart", 32775), Cmd("&Frameless", 32784), Cmd("&Setup...", 32771), Sep(),
             Cmd("Snapshot\tIns", ID_CAMERA_SNAPSHOT), Cmd("Record", ID_CAMERA_RECORD),
             Cmd("Recording...", ID_CAMERA_RECORDING), Sep(), Cmd("Alerts", ID_CAMERA_ALERTS),
             Cmd("Alert sound", ID_CAMERA_ALERT_SOUND)}),
        Sub("&Window",
            {Cmd("Tile &Horizontal", 57651), Cmd("Tile &Vertical", 57652), Cmd("&Arrange", 57649),
             Cmd("F&it", 32829), Cmd("A&rrange and fit", 32830), Sep(),
             Sub("Fi&x size", {Cmd("640 X 480", 32832), Cmd("320 X 240", 32833),
                               Cmd("160 X 120", 32834), Cmd("Custom...", 32835)}),
             Sub("&Position", {Cmd("Top Left", 32887), Cmd("Top Right", 32889),
                               Cmd("Bottom Left", 32888), Cmd("Bottom Right", 32890)}),
             Sep(), Cmd("Always on &top", 32805), Cmd("&Frameless", 32807), Sep(),
             Cmd("Full screen\tF11", 32920), Sep(), Cmd("Cycle cameras", ID_WINDOW_CYCLE)}),
        Sub("&Help", {Cmd("&Help...", 32902), Cmd("&About Lumo...", 57664)}),
    };
    Menu menu(128);
    ASSERT_NE(menu.Handle, nullptr);
    ExpectMenu(menu.Handle, expected, "menu 128");
}

TEST(Menus, CameraAreaPopup) {
    const std::vector<Item> expected = {Sub(
        "", {Sub("File", {Cmd("Preferences", 32845), Cmd("Save all", 32816), Cmd("Quit", 32811),
                          Cmd("Exit and save", 32812)}),
             Sub("View", {Cmd("Toolbar", 32849), Cmd("Statusbar", 32850)}),
             Sub("Camera",
                 {Sub("Start", {Cmd("All", 32827), Sep()}), Sub("Stop", {Cmd("All", 32826), Sep()}),
                  Cmd("Autostart", 32825), Cmd("Frameless", 32855), Cmd("Setup...", 32828), Sep(),
                  Cmd("Snapshot\tIns", ID_POPUP_SNAPSHOT), Cmd("Record", ID_POPUP_RECORD),
                  Cmd("Recording...", ID_POPUP_RECORDING), Sep(), Cmd("Alerts", ID_POPUP_ALERTS),
                  Cmd("Alert sound", ID_POPUP_ALERT_SOUND)}),
             Sub("Window",
                 {Cmd("Tile Horizontal", 32869), Cmd("Tile Vertical", 32870), Cmd("Arrange", 32871),
                  Cmd("Fit", 32872), Cmd("Arrange and fit", 32873), Sep(),
                  Sub("Fix Size", {Cmd("640 X 480", 32874), Cmd("320 X 240", 32875),
                                   Cmd("160 X 120", 32876), Cmd("Custom...", 32877)}),
                  Sub("Position", {Cmd("Top Left", 32893), Cmd("Top Right", 32895),
                                   Cmd("Bottom Left", 32897), Cmd("Bottom Right", 32899)}),
                  Sep(), Cmd("Always on top", 32809), Cmd("Frameless", 32810), Sep(),
                  Cmd("Full screen\tF11", 32921), Sep(), Cmd("Cycle cameras", ID_POPUP_CYCLE)}),
             Sub("Help", {Cmd("Help", 32902), Cmd("About", 57664)})})};
    Menu menu(138);
    ASSERT_NE(menu.Handle, nullptr);
    ExpectMenu(menu.Handle, expected, "menu 138");
}

TEST(Menus, TrayPopup) {
    // Again one untitled root. All four commands reuse ids from menu 128 under slightly different
    // texts, for example 57665 for "Exit and Save".
    const std::vector<Item> expected = {Sub("", {Cmd("About", 57664), Cmd("Preferences", 32838),
                                                 Cmd("Quit", 32793), Cmd("Exit and Save", 57665)})};
    Menu menu(141);
    ASSERT_NE(menu.Handle, nullptr);
    ExpectMenu(menu.Handle, expected, "menu 141");
}

// The keys the menus name: F11 and Alt+Enter, both for full screen, and Ins for a snapshot.
TEST(Menus, Accelerators) {
    HACCEL table = ::LoadAcceleratorsA(Module(), MAKEINTRESOURCEA(128));
    ASSERT_NE(table, nullptr);
    ACCEL entries[8] = {};
    int count = ::CopyAcceleratorTableA(table, entries, 8);
    ASSERT_EQ(count, 3);
    std::set<std::tuple<int, int, int>> keys;
    for (int i = 0; i < count; ++i)
        keys.insert({entries[i].fVirt & ~FNOINVERT, entries[i].key, entries[i].cmd});
    EXPECT_EQ(keys,
              (std::set<std::tuple<int, int, int>>{{FVIRTKEY, VK_F11, 32920},
                                                   {FVIRTKEY | FALT, VK_RETURN, 32920},
                                                   {FVIRTKEY, VK_INSERT, ID_CAMERA_SNAPSHOT}}));
}

// The classic buttons, then Snapshot, Full screen and Record (32922, 32920, 32924).
const uint16_t ToolbarIds[] = {57665, 32793, 32878, 32838, 0,     59393, 59392, 0,     32774, 32773,
                               32775, 32784, 32771, 0,     57651, 57652, 57649, 32829, 32830, 32805,
                               32807, 0,     32832, 32833, 32834, 32835, 0,     32887, 32889, 32888,
                               32890, 0,     32902, 57664, 0,     32922, 32920, 32924};

TEST(Toolbar, ButtonListInClassicLayout) {
    HRSRC found = ::FindResourceA(Module(), MAKEINTRESOURCEA(128), MAKEINTRESOURCEA(241));
    ASSERT_NE(found, nullptr);
    // The pointer leads straight into the loaded module, so there is nothing to free and the words
    // must not be written.
    const auto* words =
        static_cast<const uint16_t*>(::LockResource(::LoadResource(Module(), found)));
    ASSERT_NE(words, nullptr);
    const size_t count = std::size(ToolbarIds);
    // Four header words and one word per entry make (4 + 34) * 2 = 76 bytes. The exact size is
    // required before any word is read, which keeps the indexes below inside the resource.
    ASSERT_EQ(::SizeofResource(Module(), found), (4 + count) * sizeof(uint16_t));
    EXPECT_EQ(words[0], 1) << "version";
    EXPECT_EQ(words[1], 16) << "width";
    EXPECT_EQ(words[2], 16) << "height";
    ASSERT_EQ(words[3], count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(words[4 + i], ToolbarIds[i]) << "button " << i;
}

// A bitmap's pixels in a form that is independent of its colour depth. Zero dimensions with no
// pixels stand for a failed read.
struct DibBits {
    int Width = 0, Height = 0;
    std::vector<COLORREF> Pixels; // top-down

    // Does no range check; callers compare Width and Height with what they expect first. Row y
    // starts at y * Width, so in a 448 pixel wide bitmap (2, 1) is element 450.
    COLORREF At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// Lets GDI convert the bitmap to 32 bits per pixel, whatever it was stored as. The caller keeps
// the bitmap and must delete it.
DibBits ReadBitmap(HBITMAP bitmap) {
    DibBits out;
    BITMAP info = {};
    if (!::GetObjectA(bitmap, sizeof info, &info))
        return out;
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for the top row first. With a positive one the rows would arrive
    // bottom-up and At would read the picture upside down.
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so width times height is the exact buffer size.
    std::vector<uint32_t> bgrx(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC dc = ::GetDC(nullptr);
    int lines = ::GetDIBits(dc, bitmap, 0, info.bmHeight, bgrx.data(), &header, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    if (lines != info.bmHeight)
        return out;
    out.Width = info.bmWidth;
    out.Height = info.bmHeight;
    // GetDIBits delivers 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the channels are swapped:
    // 0x00FF8000 becomes RGB(255, 128, 0). Without this the comparison with a COLORREF would hold
    // only for colours with equal red and blue.
    for (uint32_t p : bgrx)
        out.Pixels.push_back(RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff));
    return out;
}

// Loaded as the main frame loads it: the light grey that becomes the image list's mask must
// survive the 3-D colour mapping, and every button needs a drawing of its own. The art comes at
// three sizes (96 dpi, 150 % and 200 %), each bitmap one row of its buttons.
TEST(Toolbar, BitmapsHoldOneDistinctImagePerButtonAtEachSize) {
    // Resource id and the side of one square image in pixels.
    const std::pair<int, int> bitmaps[] = {{128, 16}, {150, 24}, {151, 32}};
    int buttons = 0;
    // Gaps have no drawing, so only nonzero ids count, which gives 28.
    for (uint16_t id : ToolbarIds)
        buttons += id != 0;
    const COLORREF mask = RGB(192, 192, 192);
    for (auto [resource, size] : bitmaps) {
        SCOPED_TRACE("bitmap " + std::to_string(resource));
        HBITMAP bitmap =
            static_cast<HBITMAP>(::LoadImageA(Module(), MAKEINTRESOURCEA(resource), IMAGE_BITMAP, 0,
                                              0, LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS));
        ASSERT_NE(bitmap, nullptr);
        DibBits bits = ReadBitmap(bitmap);
        ::DeleteObject(bitmap);
        // The widths must be 448, 672 and 896. Both dimensions are asserted because the loops
        // below index by them, and a failed ReadBitmap ends here too with 0.
        ASSERT_EQ(bits.Width, buttons * size);
        ASSERT_EQ(bits.Height, size);

        std::set<std::vector<COLORREF>> seen;
        size_t masked = 0;
        for (int b = 0; b < buttons; ++b) {
            // Cuts one button's square out of the row: at size 24, button 2 covers columns 48 to
            // 71.
            std::vector<COLORREF> image;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    image.push_back(bits.At(b * size + x, y));
            size_t background = 0;
            for (COLORREF c : image)
                background += c == mask;
            masked += background;
            // Fails when all size * size pixels have the mask colour, since such a button would be
            // wholly transparent.
            EXPECT_LT(background, image.size()) << "image " << b << " is empty";
            // The set compares whole images pixel by pixel, and insert reports false when an equal
            // one is already in it.
            EXPECT_TRUE(seen.insert(image).second) << "image " << b << " repeats an earlier one";
        }
        EXPECT_GT(masked, 0u) << "no pixel in the transparent colour";
    }
}

// The group icons offer the sizes Windows asks for, and each loads at its size: the program's
// and the one marked for a stopped camera, which differs from it only in its lower right corner.
TEST(Icon, LoadsAtEverySize) {
    for (int id : {IDR_MAINFRAME, IDI_CAMERA_STOPPED}) {
        SCOPED_TRACE("icon " + std::to_string(id));
        HRSRC group = ::FindResourceA(Module(), MAKEINTRESOURCEA(id), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        const auto* dir =
            static_cast<const uint8_t*>(::LockResource(::LoadResource(Module(), group)));
        ASSERT_NE(dir, nullptr);
        uint16_t entries;
        std::memcpy(&entries, dir + 4, sizeof entries);
        std::set<int> sizes;
        for (int i = 0; i < entries; ++i) {
            int width = dir[6 + 14 * i];
            sizes.insert(width == 0 ? 256 : width);
        }
        EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));

        for (int size : {16, 24, 32, 48}) {
            HICON icon = static_cast<HICON>(
                ::LoadImageA(Module(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr) << size;
            ICONINFO info = {};
            ASSERT_TRUE(::GetIconInfo(icon, &info)) << size;
            BITMAP colour = {};
            ASSERT_NE(info.hbmColor, nullptr) << size;
            ::GetObjectA(info.hbmColor, sizeof colour, &colour);
            EXPECT_EQ(colour.bmWidth, size);
            EXPECT_EQ(colour.bmHeight, size);
            ::DeleteObject(info.hbmColor);
            ::DeleteObject(info.hbmMask);
            ::DestroyIcon(icon);
        }
    }
}

// The icon's colour pixels at size, as the resource holds them (bottom row first, BGRA).
std::vector<uint32_t> IconBits(int id, int size) {
    HICON icon =
        static_cast<HICON>(::LoadImageA(Module(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
    std::vector<uint32_t> bits(static_cast<size_t>(size * size));
    ICONINFO info = {};
    if (icon && ::GetIconInfo(icon, &info)) {
        BITMAPINFO format = {};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = size;
        format.bmiHeader.biHeight = size;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        HDC dc = ::GetDC(nullptr);
        ::GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(size), bits.data(), &format,
                    DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, dc);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
    }
    if (icon)
        ::DestroyIcon(icon);
    return bits;
}

TEST(Icon, TheStoppedMarkIsARedCornerOverTheProgramIcon) {
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        std::vector<uint32_t> plain = IconBits(IDR_MAINFRAME, size);
        std::vector<uint32_t> marked = IconBits(IDI_CAMERA_STOPPED, size);
        int changedOutside = 0;
        int red = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                size_t i = static_cast<size_t>(y * size + x); // y counts from the bottom
                bool corner = x >= size / 2 && y < size / 2;
                if (!corner && plain[i] != marked[i])
                    ++changedOutside;
                uint32_t p = marked[i];
                if (corner && ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90)
                    ++red;
            }
        EXPECT_EQ(changedOutside, 0);
        EXPECT_GE(red, size * size / 16);
    }
}

// A missing string gives a length of 0 and so an empty result, which fails a comparison with any
// real text. The buffer is not read in that case, as its content is not relied on.
std::string LoadText(UINT id) {
    char buffer[512];
    int n = ::LoadStringA(Module(), id, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? n : 0);
}

TEST(Strings, CommandPromptsAndTooltips) {
    struct Prompt {
        UINT Id;
        const char* Prompt;
        const char* Tooltip;
    };
    const Prompt prompts[] = {
        {32771, "Enter camera parameters", "Enter camera parameters"},
        {ID_CAMERA_SNAPSHOT, "Save the active camera's picture in the Pictures folder", "Snapshot"},
        {32773, "Stop all active cameras", "Stop all active cameras"},
        {32774, "Start all active cameras", "Start all active cameras"},
        {32775, "Enable or disable autostart", "Enable or disable autostart"},
        {32784, "Remove frame around camera windows", "No frames for cameras"},
        {32793, "Exit the application without saving settings", "Exit without save"},
        {32805, "Keep window on top of other windows", "Always on top"},
        {32807, "Remove frame around window", "No frame for window"},
        {32829, "Fit main window size to camera windows", "Fit main window size to camera windows"},
        {32830, "Arrange and fit", "Arrange and fit"},
        {32832, "Change to 640x480", "Change to 640x480"},
        {32833, "Change to 320x240", "Change to 320x240"},
        {32834, "Change to 160x120", "Change to 160x120"},
        {32835, "Change to custom size", "Change to custom size"},
        {32838, "Enter preferences", "Enter preferences"},
        {32878, "Save current settings", "Save current settings"},
        {32887, "Position window at top left", "Position window at top left"},
        {32888, "Position window at bottom left", "Position window at bottom left"},
        {32889, "Position window at top right", "Position window at top right"},
        {32890, "Position window at bottom right", "Position window at bottom right"},
        {32902, "Get Help", "Help"},
        {57649, "Arrange cameras at aligned positions", "Arrange windows"},
        {57651, "Arrange windows as non-overlapping tiles", "Tile Windows Horizontal"},
        {57652, "Arrange windows as non-overlapping tiles", "Tile Windows Vertical"},
        {57664, "Display program information, version number and copyright", "About"},
        {57665, "Exit the application and save settings", "Exit and save"},
        {59392, "Show or hide the toolbar", "Toggle ToolBar"},
        {59393, "Show or hide the status bar", "Toggle StatusBar"},
        {32920, "Show the active camera alone on the whole screen", "Full screen"},
        {ID_CAMERA_RECORD, "Record the active camera into the Videos folder while it runs",
         "Record"},
        {ID_CAMERA_RECORDING, "Where recordings go and how long they are kept", "Recording"},
        {ID_CAMERA_ALERTS, "Tell when a camera stops and when it shows pictures again", "Alerts"},
        {ID_CAMERA_ALERT_SOUND, "Play a system sound with each alert", "Alert sound"},
        {ID_WINDOW_CYCLE, "In full screen, step to the next running camera every few seconds (C)",
         "Cycle cameras"},
    };
    for (const Prompt& p : prompts)
        EXPECT_EQ(LoadText(p.Id), std::string(p.Prompt) + "\n" + p.Tooltip) << p.Id;
}

TEST(Strings, FixedTexts) {
    EXPECT_EQ(LoadText(128), "Lumo");
    EXPECT_EQ(LoadText(57344), "Lumo");
    EXPECT_EQ(LoadText(57345), "Ready");
    EXPECT_EQ(LoadText(104), "Windows sockets initialization failed.");
}

TEST(Version, ProductVersionAndNames) {
    char path[MAX_PATH];
    // Version data is read from a file, not through the module handle, so the test asks for the
    // path of its own executable.
    ASSERT_GT(::GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(::GetFileVersionInfoA(path, 0, size, data.data()));

    // Will point into data, as do the texts found below, so the vector must outlive them and must
    // not be resized.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), 1);
    EXPECT_EQ(LOWORD(fixed->dwProductVersionMS), 0);
    EXPECT_EQ(HIWORD(fixed->dwProductVersionLS), 0);
    EXPECT_EQ(LOWORD(fixed->dwProductVersionLS), LUMO_BUILD_NUMBER);

    // Looks a name up in the block for one language and code page. A missing name yields
    // "(missing)" instead of using a null pointer, so the comparisons report it as a plain
    // mismatch.
    auto text = [&](const char* name) {
        char* value = nullptr;
        UINT chars = 0;
        std::string key = std::string("\\StringFileInfo\\040904b0\\") + name;
        if (!::VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars))
            return std::string("(missing)");
        return std::string(value);
    };
    EXPECT_EQ(text("ProductName"), "Lumo");
    EXPECT_EQ(text("CompanyName"), "Orvanta");
    EXPECT_EQ(text("ProductVersion"), "1.0.0." + std::to_string(LUMO_BUILD_NUMBER));
    // The release's file names carry the version the build read from res/resource.h.
    EXPECT_EQ(text("ProductVersion"), LUMO_RELEASE_VERSION);
    EXPECT_EQ(text("FileVersion"), LUMO_RELEASE_VERSION);
    EXPECT_NE(text("FileDescription"), "(missing)");
}

// Per-monitor DPI awareness (version 2) where Windows knows it, system awareness before: the
// system then never stretches the program's windows, camera pictures among them.
TEST(Manifest, PerMonitorV2WithSystemAwareFallback) {
    HRSRC found = ::FindResourceA(Module(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    // Resource data has no terminating null, so the string is built with the length the system
    // reports.
    std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(Module(), found))),
                         ::SizeofResource(Module(), found));
    // Returns the text between an element's tags. The space after the name requires an attribute
    // and keeps "dpiAware" from matching "dpiAwareness". The three searches can run before the
    // test, because a find that starts at npos gives npos again.
    auto element = [&](const std::string& name) {
        size_t open = manifest.find("<" + name + " ");
        size_t start = manifest.find('>', open);
        size_t end = manifest.find("</" + name + ">", start);
        if (open == std::string::npos || start == std::string::npos || end == std::string::npos)
            return std::string("(missing)");
        return manifest.substr(start + 1, end - start - 1);
    };
    EXPECT_EQ(element("dpiAwareness"), "PerMonitorV2, System");
    EXPECT_EQ(element("dpiAware"), "true");
    EXPECT_NE(manifest.find("http://schemas.microsoft.com/SMI/2016/WindowsSettings"),
              std::string::npos);
    EXPECT_NE(manifest.find("http://schemas.microsoft.com/SMI/2005/WindowsSettings"),
              std::string::npos);
}

// The manifest makes the process use version 6 of the common controls (its buttons answer
// BCM_GETIDEALSIZE, the system's older ones do not) and asks for no elevation.
TEST(Manifest, CommonControlsSixAsInvoker) {
    HRSRC found = ::FindResourceA(Module(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(Module(), found))),
                         ::SizeofResource(Module(), found));
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);

    INITCOMMONCONTROLSEX init = {sizeof init, ICC_STANDARD_CLASSES};
    ASSERT_TRUE(::InitCommonControlsEx(&init));
    // The window lacks WS_VISIBLE, so nothing appears on screen; it exists only to be sent one
    // message.
    HWND button = ::CreateWindowExA(0, "Button", "OK", WS_POPUP | BS_PUSHBUTTON, 0, 0, 10, 10,
                                    nullptr, nullptr, Module(), nullptr);
    ASSERT_NE(button, nullptr);
    SIZE ideal = {};
    // A button class that does not know the message answers 0 and leaves ideal at zero, so both
    // the result and the width show which version is active.
    EXPECT_TRUE(::SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
    EXPECT_GT(ideal.cx, 0);
    ::DestroyWindow(button);
}

} // namespace
