// The dialog templates read back from the compiled resources, control by control: class, id,
// text, place and size in dialog units, and the styles that make each control what it is.
#include "res/resource.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One control as TemplateReader decodes it. Class holds a readable name even where the template
// stores a number. Labels and group boxes share the id -1, so a control is identified by its place
// in Dialog::Controls, not by its Id.
struct Control {
    std::string Class;
    int Id = 0;
    std::string Text;
    int X = 0, Y = 0, Width = 0, Height = 0;
    DWORD Style = 0;
};

// Controls keeps the template's order, which ExpectControls relies on. PointSize stays 0 and Font
// stays empty when the template has no DS_SETFONT style, because the font fields are then absent
// from the data.
struct Dialog {
    std::string Caption;
    std::string Font;
    int PointSize = 0;
    int Width = 0, Height = 0;
    DWORD Style = 0;
    std::vector<Control> Controls;
};

// Reads a DLGTEMPLATEEX (the layout of DIALOGEX scripts).
class TemplateReader {
public:
    // Borrows the bytes without copying them, so they must outlive the reader.
    TemplateReader(const BYTE* data, size_t size) : Data(data), Size(size) {}

    // Walks the template strictly front to back. Every helper moves At forward, so even a call
    // whose result is dropped is needed: without it all later fields would be read from the wrong
    // offset. On false the dialog may be partly filled, and its last control may hold zeros.
    bool Read(Dialog* dialog) {
        // The version word 1 and the signature 0xFFFF mark the extended layout. Any other start is
        // refused before a field of the dialog is written.
        if (Word() != 1 || Word() != 0xFFFF)
            return false;
        Dword(); // help id
        Dword(); // extended style
        dialog->Style = Dword();
        int count = Word();
        // The dialog's own x and y are skipped, so no test here checks where a dialog opens.
        Short();
        Short();
        dialog->Width = Short();
        dialog->Height = Short();
        NameOrOrdinal(); // menu
        NameOrOrdinal(); // class
        dialog->Caption = Text();
        // Point size, weight, italic, character set and typeface are stored only when this style
        // bit is set. Reading them regardless would eat the first control's bytes.
        if (dialog->Style & DS_SETFONT) {
            dialog->PointSize = Word();
            Word();  // weight
            At += 2; // italic, character set
            dialog->Font = Text();
        }
        for (int i = 0; i < count && !Failed; ++i) {
            // Each control starts on a 4-byte boundary counted from the start of the template:
            // offset 45 becomes 48, and 48 stays 48. The texts and creation data before it have no
            // fixed length, so this must be repeated for every control.
            At = (At + 3) & ~size_t{3};
            Control control;
            Dword(); // help id
            Dword(); // extended style
            control.Style = Dword();
            control.X = Short();
            control.Y = Short();
            control.Width = Short();
            control.Height = Short();
            // The extended layout stores the id in 32 bits. 0xFFFFFFFF goes through int32_t to
            // become -1, the id that the expected rows give for labels and group boxes.
            control.Id = static_cast<int>(static_cast<int32_t>(Dword()));
            control.Class = ClassName();
            control.Text = NameOrOrdinal();
            // The right side is evaluated first (C++17), so At already stands behind the length
            // word when the length is added. A length of 0 skips nothing more.
            At += Word(); // creation data
            dialog->Controls.push_back(control);
        }
        return !Failed;
    }

private:
    const BYTE* Data;
    size_t Size;
    size_t At = 0;
    // Set by the first read past the end and never cleared, so Read can test it once per control
    // and once at the end instead of after every field.
    bool Failed = false;

    // The one place that touches the bytes, so the bounds check here covers all the other readers.
    // A read that would cross the end leaves At where it is and returns 0, which also ends the
    // loop in Text. The memcpy makes an unaligned offset harmless.
    uint16_t Word() {
        if (At + 2 > Size) {
            Failed = true;
            return 0;
        }
        uint16_t value;
        std::memcpy(&value, Data + At, 2);
        At += 2;
        return value;
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    DWORD Dword() {
        // The low half needs its own statement: the operands of | have no fixed order, and two
        // Word() calls in one expression could swap the halves. The words 0x1234 and 0x5678 give
        // 0x56781234.
        DWORD low = Word();
        return low | (DWORD{Word()} << 16);
    }
    // UTF-16 of the resource script's ANSI texts: only ASCII is used in them.
    std::string Text() {
        std::string text;
        // The terminating zero is consumed too, which leaves At on the field that follows.
        for (uint16_t c = Word(); c && !Failed; c = Word())
            text += c < 0x80 ? static_cast<char>(c) : '?';
        return text;
    }
    // Decodes the three forms of a template's variable fields: a single 0 word is an empty field,
    // 0xFFFF announces a number in the next word, and anything else is already the first character
    // of a text. The number 0x80 comes back as "#128".
    std::string NameOrOrdinal() {
        uint16_t first = Word();
        if (first == 0)
            return "";
        if (first == 0xFFFF)
            return "#" + std::to_string(Word());
        // Steps back over the word just read, since it belongs to the text. It was not 0, so that
        // read succeeded and At did move by 2.
        At -= 2;
        return Text();
    }
    // Turns the predefined class numbers into names, so that the expected rows can use names
    // throughout. 0x82 arrives as "#130" and picks entry 2, "Static"; the table must therefore
    // stay in the order of the numbers. A class stored by name, such as the up-down control's,
    // passes through unchanged.
    std::string ClassName() {
        std::string name = NameOrOrdinal();
        static const char* const system[] = {"Button",  "Edit",      "Static",
                                             "ListBox", "ScrollBar", "ComboBox"};
        for (int ordinal = 0x80; ordinal <= 0x85; ++ordinal)
            if (name == "#" + std::to_string(ordinal))
                return system[ordinal - 0x80];
        return name;
    }
};

// Reads the template from the test program's own resources. The checks are EXPECT because gtest's
// ASSERT cannot be used in a function that returns a value; a dialog that is not found comes back
// empty, and the caller's comparisons then fail as well.
Dialog LoadDialog(int id) {
    Dialog dialog;
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)); // RT_DIALOG
    EXPECT_NE(found, nullptr) << "dialog " << id;
    if (!found)
        return dialog;
    const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    EXPECT_TRUE(TemplateReader(data, ::SizeofResource(module, found)).Read(&dialog)) << id;
    return dialog;
}

// What a control must be: its class and, inside Mask, exactly Type (a button's kind, a static's
// alignment); Required bits must all be set, Forbidden ones not.
struct Kind {
    const char* Class;
    DWORD Mask;
    DWORD Type;
};
// Button kinds are numbers inside BS_TYPEMASK, not separate flags: default button is 1, automatic
// check box 3, automatic radio button 9, and all three have bit 0 set. Only comparing the whole
// masked value tells them apart.
const Kind PushButton = {"Button", BS_TYPEMASK, BS_PUSHBUTTON};
const Kind DefaultButton = {"Button", BS_TYPEMASK, BS_DEFPUSHBUTTON};
const Kind CheckBox = {"Button", BS_TYPEMASK, BS_AUTOCHECKBOX};
const Kind Radio = {"Button", BS_TYPEMASK, BS_AUTORADIOBUTTON};
const Kind GroupBox = {"Button", BS_TYPEMASK, BS_GROUPBOX};
const Kind Label = {"Static", SS_TYPEMASK, SS_LEFT};
const Kind Icon = {"Static", SS_TYPEMASK, SS_ICON};
// With a mask of 0 the kind comparison is 0 == 0, so for this kind and the next only the class
// name counts. Their styles are checked through Required and Forbidden.
const Kind EditBox = {"Edit", 0, 0};
const Kind UpDown = {"msctls_updown32", 0, 0};

// The rows fill these fields by position, so their order must not change. Required and Forbidden
// default to 0, which makes their checks pass for rows that leave them out.
struct Expected {
    Kind Is;
    int Id;
    const char* Text;
    int X, Y, Width, Height;
    DWORD Required = 0;
    DWORD Forbidden = 0;
};

// Compares position by position, so a moved control fails even if nothing else about it changed.
// That order is also the dialog's tab order and decides radio groups and up-down buddies.
void ExpectControls(const Dialog& dialog, const std::vector<Expected>& expected) {
    // Stops before the loop could index past the shorter list. It leaves only this function; the
    // calling test goes on.
    ASSERT_EQ(dialog.Controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Control& got = dialog.Controls[i];
        const Expected& want = expected[i];
        SCOPED_TRACE("control #" + std::to_string(i) + " id " + std::to_string(want.Id) + " \"" +
                     want.Text + "\"");
        // Class names compare without regard to case (windres writes them in capitals).
        EXPECT_EQ(::lstrcmpiA(got.Class.c_str(), want.Is.Class), 0) << got.Class;
        EXPECT_EQ(got.Id, want.Id);
        EXPECT_EQ(got.Text, want.Text);
        EXPECT_EQ(got.X, want.X);
        EXPECT_EQ(got.Y, want.Y);
        EXPECT_EQ(got.Width, want.Width);
        EXPECT_EQ(got.Height, want.Height);
        EXPECT_EQ(got.Style & want.Is.Mask, want.Is.Type);
        EXPECT_EQ(got.Style & want.Required, want.Required);
        EXPECT_EQ(got.Style & want.Forbidden, 0u);
        // Visibility is demanded of every control unless its row forbids WS_VISIBLE, so a control
        // hidden by accident is noticed without each row naming the style.
        if (!(want.Forbidden & WS_VISIBLE)) {
            EXPECT_TRUE(got.Style & WS_VISIBLE);
        }
    }
}

// The font belongs to the size check: dialog units are derived from the font, so the same width
// and height would give another size on screen with another typeface or point size.
void ExpectFrame(const Dialog& dialog, const char* caption, int width, int height) {
    EXPECT_EQ(dialog.Caption, caption);
    EXPECT_EQ(dialog.Width, width);
    EXPECT_EQ(dialog.Height, height);
    EXPECT_EQ(dialog.Font, "MS Shell Dlg");
    EXPECT_EQ(dialog.PointSize, 8);
}

// The tests ask for all of these bits together and ignore further ones, such as the font bit.
constexpr DWORD ModalFrame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD BoxStyle = WS_BORDER | WS_TABSTOP;
constexpr DWORD NumberBox = BoxStyle | ES_NUMBER | ES_AUTOHSCROLL;
// The buddy's number without thousands separators, so that it reads back as a number.
constexpr DWORD Spinner = UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

// UDS_AUTOBUDDY ties an up-down control to the control just before it, so each must directly
// follow its edit box in the rows.
TEST(Dialogs, CustomSize139) {
    Dialog dialog = LoadDialog(IDD_CUSTOM_SIZE);
    ExpectFrame(dialog, "Select custom window size", 149, 95);
    EXPECT_EQ(dialog.Style & ModalFrame, ModalFrame);
    ExpectControls(dialog, {
                               {Label, -1, "Width", 20, 18, 20, 8},
                               {EditBox, 1023, "", 50, 16, 52, 12, NumberBox},
                               {UpDown, 1024, "", 101, 16, 8, 12, Spinner | UDS_AUTOBUDDY},
                               {Label, -1, "Height", 20, 40, 22, 8},
                               {EditBox, 1025, "", 50, 39, 52, 12, NumberBox},
                               {UpDown, 1026, "", 101, 39, 8, 12, Spinner | UDS_AUTOBUDDY},
                               {DefaultButton, IDOK, "OK", 20, 62, 50, 14, WS_TABSTOP},
                               {PushButton, IDCANCEL, "Cancel", 83, 62, 50, 14, WS_TABSTOP},
                           });
}

// A colour swatch: a disabled edit box, which the dialog paints in its colour.
constexpr DWORD Swatch = WS_DISABLED | WS_BORDER;

// Automatic radio buttons clear each other within a group, and a group runs until the next
// WS_GROUP. So the first Minimize button has the style, the other two must not, and OK has it
// again to close the group.
TEST(Dialogs, Preferences140) {
    Dialog dialog = LoadDialog(IDD_PREFERENCES);
    ExpectFrame(dialog, "Preferences", 166, 327);
    EXPECT_EQ(dialog.Style & ModalFrame, ModalFrame);
    // UDS_NOTHOUSANDS is not part of this set, so the check holds with or without it.
    constexpr DWORD upDown = UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_AUTOBUDDY;
    ExpectControls(dialog,
                   {
                       {GroupBox, -1, "Camera Window", 7, 7, 152, 122},
                       {Label, -1, "Frame Color", 14, 20, 40, 8},
                       {EditBox, 1027, "", 74, 19, 12, 12, Swatch},
                       {PushButton, 1026, "Change", 100, 19, 50, 14, WS_TABSTOP},
                       {Label, -1, "Frame Width", 14, 44, 42, 8},
                       {EditBox, 1029, "", 66, 43, 27, 12, NumberBox},
                       {UpDown, 1030, "", 92, 43, 8, 12, upDown},
                       {CheckBox, 1036, "Frameless", 14, 66, 48, 10, WS_TABSTOP},
                       {CheckBox, 1046, "Overlap Frames", 90, 66, 67, 10, WS_TABSTOP},
                       {Label, -1, "Statusbar Format:", 14, 88, 60, 8},
                       {EditBox, 1047, "", 14, 110, 136, 12, BoxStyle | ES_AUTOHSCROLL},
                       {GroupBox, -1, "Error Window", 7, 133, 152, 61},
                       {Label, -1, "Text Color", 14, 148, 34, 8},
                       {EditBox, 1028, "", 74, 147, 12, 12, Swatch},
                       {PushButton, 1034, "Change", 100, 147, 50, 14, WS_TABSTOP},
                       {Label, -1, "Background Color", 14, 170, 57, 8},
                       {EditBox, 1033, "", 74, 169, 12, 12, Swatch},
                       {PushButton, 1035, "Change", 100, 169, 50, 14, WS_TABSTOP},
                       {GroupBox, -1, "Main Window", 7, 198, 152, 33},
                       {CheckBox, 1032, "Frameless", 14, 212, 48, 10, WS_TABSTOP},
                       {GroupBox, -1, "Minimize", 7, 236, 152, 59},
                       // One group, counted from 1044 on: Minimize 0, 1 and 2.
                       {Radio, 1044, "Taskbar only", 14, 250, 57, 10, WS_GROUP | WS_TABSTOP},
                       {Radio, 1042, "Tray only (Needs restart)", 14, 264, 97, 10, 0, WS_GROUP},
                       {Radio, 1045, "Taskbar and Tray", 14, 278, 72, 10, 0, WS_GROUP},
                       {DefaultButton, IDOK, "OK", 25, 300, 50, 14, WS_GROUP | WS_TABSTOP},
                       {PushButton, IDCANCEL, "Cancel", 90, 300, 50, 14, WS_TABSTOP},
                       {PushButton, 1050, "?", 90, 86, 14, 14, WS_TABSTOP},
                   });
}

// CBS_DROPDOWNLIST is 3 and serves as the mask, covering CBS_SIMPLE (1) and CBS_DROPDOWN (2). Only
// the editable drop-down leaves exactly 2; a list without typing would leave 3.
const Kind ComboBox = {"ComboBox", CBS_DROPDOWNLIST, CBS_DROPDOWN};

// Forbidden styles carry part of the meaning here: Port must accept more than digits, Username
// must not be masked as Password is, and the untitled group box around the frame rates must be
// hidden. The five rates form one radio group, opened by "1" and closed by WS_GROUP on the
// Statistics box.
TEST(Dialogs, CameraSetup129) {
    Dialog dialog = LoadDialog(IDD_CAMERA_SETUP);
    ExpectFrame(dialog, "Camera Setup", 271, 330);
    EXPECT_EQ(dialog.Style & ModalFrame, ModalFrame);
    constexpr DWORD text = BoxStyle | ES_AUTOHSCROLL;
    ExpectControls(
        dialog, {
                    {GroupBox, -1, "Parameters", 7, 6, 190, 211},
                    {Label, -1, "Name", 14, 20, 19, 8},
                    // Editable, unsorted, its drop-down list 84 high.
                    {ComboBox, 1003, "", 56, 18, 120, 84, WS_TABSTOP | CBS_AUTOHSCROLL, CBS_SORT},
                    {Label, -1, "Description", 14, 42, 36, 8},
                    {EditBox, 1012, "", 56, 40, 120, 12, text},
                    {Label, -1, "Ip address", 14, 62, 35, 8},
                    {EditBox, 1011, "", 56, 62, 120, 12, text},
                    {Label, -1, "Port", 14, 86, 14, 8},
                    {EditBox, 1004, "", 56, 86, 120, 12, text, ES_NUMBER},
                    {Label, -1, "Username", 14, 106, 33, 8},
                    {EditBox, 1005, "", 56, 106, 120, 12, text, ES_PASSWORD},
                    {Label, -1, "Password", 14, 128, 32, 8},
                    {EditBox, 1006, "", 56, 128, 120, 12, text | ES_PASSWORD},
                    {Label, -1, "Flip Image", 14, 152, 34, 8},
                    {CheckBox, 1007, "Vertical", 56, 152, 39, 10, WS_TABSTOP},
                    {CheckBox, 1008, "Horizontal", 106, 152, 48, 10, WS_TABSTOP},
                    {Label, -1, "State", 14, 174, 18, 8},
                    {CheckBox, 1009, "Active", 56, 174, 36, 10, WS_TABSTOP},
                    {Label, -1, "Frames/Sec", 14, 196, 38, 8},
                    {GroupBox, -1, "", 54, 190, 138, 19, 0, WS_VISIBLE},
                    {Radio, 1015, "1", 56, 196, 20, 10, WS_GROUP | WS_TABSTOP},
                    {Radio, 1018, "2", 78, 196, 20, 10, 0, WS_GROUP},
                    {Radio, 1019, "5", 100, 196, 20, 10, 0, WS_GROUP},
                    {Radio, 1020, "10", 122, 196, 24, 10, 0, WS_GROUP},
                    {Radio, 1021, "Unlimited", 144, 196, 45, 10, 0, WS_GROUP},
                    {GroupBox, -1, "Statistics", 7, 222, 190, 102, WS_GROUP},
                    {Label, -1, "Format", 14, 236, 24, 8},
                    {EditBox, 1049, "", 56, 235, 120, 12, text},
                    {PushButton, 1050, "?", 177, 235, 14, 14, WS_TABSTOP},
                    {Label, -1, "Visibility", 14, 258, 26, 8},
                    {CheckBox, 1048, "Embed", 56, 258, 37, 10, WS_TABSTOP},
                    {CheckBox, 1051, "Transparent", 106, 258, 55, 10, WS_TABSTOP},
                    {Label, -1, "Text Color", 14, 280, 34, 8},
                    {EditBox, 1052, "", 80, 279, 12, 12, Swatch},
                    {PushButton, 1054, "Change", 106, 279, 50, 14, WS_TABSTOP},
                    {Label, -1, "Background Color", 14, 302, 57, 8},
                    {EditBox, 1053, "", 80, 301, 12, 12, Swatch},
                    {PushButton, 1055, "Change", 106, 301, 50, 14, WS_TABSTOP},
                    {DefaultButton, IDOK, "&OK", 210, 18, 50, 14, WS_TABSTOP},
                    {PushButton, 1016, "&Apply", 210, 40, 50, 14, WS_TABSTOP},
                    {PushButton, IDCANCEL, "&Cancel", 210, 62, 50, 14, WS_TABSTOP},
                    {PushButton, 1010, "&Remove", 210, 84, 50, 14, WS_TABSTOP},
                });
}

} // namespace
