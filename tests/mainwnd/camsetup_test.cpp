// The camera setup dialog in the started application, driven through its controls, with the real
// registry behind Apply, OK and Cancel; and the Setup command around it.
#include "mainwnd_test_support.h"

#include "dialogs/camsetup.h"
#include "shell/lumo_app.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"
#include "tests/support/dialog_driver.h"

#include <colordlg.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace apptest;
using namespace dialogtest;

namespace mainwndtest {
namespace {

// Each test fills the camera list and registry, sends the Setup command and passes a script that
// plays the user while the modal dialog is open. The script copies what it sees into locals,
// because the controls are gone once the dialog closes, and it has to end by closing the dialog,
// or the command would not return. After that the test compares those locals with
// theApp.CameraList, the raw registry values, the Start menu items and the collected message
// boxes. The list and the registry are shared state, so the fixture sets them up and clears the
// list after each test.
std::string CameraKey(const std::string& name) {
    return "Settings\\Cameras\\" + name;
}

// Walks the list through Next, so a null head gives an empty vector. The vector holds its own
// strings, which stay valid after the dialog reloads or changes the list.
std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (const CameraRecord* camera = theApp.CameraList; camera; camera = camera->Next)
        names.push_back(camera->Name);
    return names;
}

// The per-camera items of the main menu's Start submenu.
std::vector<std::string> StartItems() {
    // Menu positions count from zero: this takes the third top-level menu, then the submenu under
    // its first item. Moving either one makes the helper read another menu.
    HMENU start = ::GetSubMenu(::GetSubMenu(::GetMenu(theApp.MainFrame->m_hWnd), 2), 0);
    std::vector<std::string> items;
    // Starts past the items that belong to no camera, so a menu without cameras gives an empty
    // vector.
    for (int i = LUMO_CAMERA_MENU_FIRST_ITEM; i < ::GetMenuItemCount(start); ++i) {
        char text[64] = "";
        ::GetMenuStringA(start, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // Joins the command id and the label, as in "4001 Door", so one comparison covers both
        // which command an item sends and which camera it names.
        items.push_back(std::to_string(::GetMenuItemID(start, i)) + " " + text);
    }
    return items;
}

// Counts the entries in the drop-down list. A name merely typed into the edit part does not count
// until it has become an entry.
int BoxCount(HWND dialog) {
    return static_cast<int>(::SendDlgItemMessageA(dialog, IDC_SETUP_NAME, CB_GETCOUNT, 0, 0));
}

// The names the Name box's list offers, in its order.
std::vector<std::string> BoxNames(HWND dialog) {
    std::vector<std::string> names;
    for (int i = 0; i < BoxCount(dialog); ++i) {
        char text[256] = "";
        ::SendDlgItemMessageA(dialog, IDC_SETUP_NAME, CB_GETLBTEXT, static_cast<WPARAM>(i),
                              reinterpret_cast<LPARAM>(text));
        names.push_back(text);
    }
    return names;
}

// Cancels a dialog that a script's own click left open, so the test fails instead of hanging.
HWND LeftOpen = nullptr;
bool CancelledLate = false;
void CALLBACK CancelLeftOpen(HWND, UINT, UINT_PTR, DWORD) {
    if (LeftOpen && ::IsWindow(LeftOpen) && !CancelledLate) {
        CancelledLate = true;
        ::PostMessageA(LeftOpen, WM_COMMAND, IDCANCEL, 0);
    }
}

// A choice in the Name box's list, announced as the box announces the user's.
void Choose(HWND dialog, int index) {
    ::SendDlgItemMessageA(dialog, IDC_SETUP_NAME, CB_SETCURSEL, index, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SETUP_NAME, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_SETUP_NAME)));
}

class CameraSetup : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        ASSERT_NE(Start(), nullptr);
    }
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        theApp.AutoStart = 0;
        StartedApp::TearDown();
    }
    // Cameras in the registry and, loaded from there, in the list and the menus.
    static void Seed(const std::vector<CameraRecord*>& records) {
        for (CameraRecord* record : records)
            AppendCamera(theApp.CameraList, record);
        theApp.Store.SaveCameras();
        theApp.Store.LoadCameras();
        theApp.BuildCameraMenus();
    }
    static CameraRecord* Camera(const char* name, short port, int speed = 1) {
        auto* camera = new CameraRecord;
        camera->Name = name;
        camera->Port = port;
        camera->Speed = speed;
        camera->Active = 1;
        camera->Description = std::string(name) + " camera";
        camera->IpAddr = "192.0.2.1";
        return camera;
    }
    // The Setup command with the script acting on its dialog.
    static void Setup(const std::function<void(HWND)>& script) {
        WhenDialogOpens(script);
        theApp.MainFrame->SendMessage(WM_COMMAND, ID_CAMERA_SETUP);
    }
};

TEST_F(CameraSetup, EmptyListStartsAtTheNewCameraDefaultsAndApplyCreatesTheCamera) {
    std::string port, name, caption;
    bool active = false, oneFrame = false;
    // No real count or camera number is -1, so a script that never ran cannot pass the checks
    // below by accident.
    int entries = -1, numberAfterApply = -1;
    std::vector<std::string> menuAfterApply;
    Setup([&](HWND d) {
        char text[64] = "";
        ::GetWindowTextA(d, text, sizeof text);
        caption = text;
        port = Text(d, IDC_SETUP_PORT);
        name = Text(d, IDC_SETUP_NAME);
        active = Checked(d, IDC_SETUP_ACTIVE);
        oneFrame = Checked(d, IDC_SETUP_RATE_1);
        // The name is typed first and then left, because leaving the Name box looks the name up
        // and refills the other fields. An address typed before that would be replaced by the new
        // camera's empty one.
        Focus(d, IDC_SETUP_NAME);
        Type(d, IDC_SETUP_NAME, "Door");
        Focus(d, IDC_SETUP_IPADDR);
        Type(d, IDC_SETUP_IPADDR, "192.168.1.20");
        Click(d, IDC_SETUP_APPLY);
        // Read before Cancel, so these values show what Apply itself did to the box, the list and
        // the menu, not what a later reload made of them.
        entries = BoxCount(d);
        numberAfterApply = theApp.CameraList ? theApp.CameraList->Number : -1;
        menuAfterApply = StartItems();
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(caption, "Camera Setup");
    EXPECT_EQ(port, "8080");
    EXPECT_EQ(name, "");
    EXPECT_TRUE(active);
    EXPECT_TRUE(oneFrame);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(numberAfterApply, 1);
    EXPECT_EQ(menuAfterApply, std::vector<std::string>{"4001 Door"});
    // Cancel keeps what Apply saved.
    ASSERT_EQ(ListedNames(), std::vector<std::string>{"Door"});
    EXPECT_EQ(theApp.CameraList->IpAddr, "192.168.1.20");
    EXPECT_EQ(theApp.CameraList->Port, 8080);
    EXPECT_EQ(theApp.CameraList->Speed, 1);
    EXPECT_EQ(theApp.CameraList->StatisticsBgColor, 0xB2B2B2u);
    // Reads the value straight from the registry, which shows that Apply wrote it and did not just
    // change the list in memory.
    EXPECT_EQ(GetRawDword(CameraKey("Door"), "Active"), 1u);
    EXPECT_EQ(StartItems(), std::vector<std::string>{"4001 Door"});
    EXPECT_TRUE(Boxes.empty());
}

// The address may be left for later: the dialog stores the camera, and its worker, not the
// dialog, keeps it from connecting and says why in its window.
TEST_F(CameraSetup, ACameraWithoutAnAddressIsStoredAndItsWindowSaysWhyItDoesNotConnect) {
    int entries = -1, numberAfterApply = -1;
    std::vector<std::string> menuAfterApply;
    Setup([&](HWND d) {
        Focus(d, IDC_SETUP_NAME);
        Type(d, IDC_SETUP_NAME, "Door");
        Focus(d, IDC_SETUP_DESCRIPTION);
        Click(d, IDC_SETUP_APPLY);
        entries = BoxCount(d);
        numberAfterApply = theApp.CameraList ? theApp.CameraList->Number : -1;
        menuAfterApply = StartItems();
        Press(d, IDCANCEL);
    });
    EXPECT_TRUE(Boxes.empty()) << BoxTexts(Boxes)[0];
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(numberAfterApply, 1);
    EXPECT_EQ(menuAfterApply, std::vector<std::string>{"4001 Door"});
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Door"});
    EXPECT_TRUE(KeyExists(CameraKey("Door")));

    // Shown while stored without an address, the camera lets OK and Apply store the rest.
    RemoveOrvantaKey();
    FreeCameras(theApp.CameraList);
    CameraRecord* bare = Camera("Door", 8080);
    bare->IpAddr.clear();
    Seed({bare});
    Boxes.clear();
    theApp.AutoStart = 1;
    auto stored = [](const char* description) {
        return theApp.CameraList && theApp.CameraList->Description == description;
    };
    bool storedByApply = false, storedByOk = false;
    Setup([&](HWND d) {
        Focus(d, IDC_SETUP_DESCRIPTION);
        Type(d, IDC_SETUP_DESCRIPTION, "front");
        Click(d, IDC_SETUP_APPLY);
        storedByApply = stored("front");
        Type(d, IDC_SETUP_DESCRIPTION, "front door");
        Press(d, IDOK);
        // OK stores before its dialog ends; a refused one leaves it open.
        storedByOk = stored("front door");
        if (!storedByOk)
            Press(d, IDCANCEL);
    });
    EXPECT_TRUE(Boxes.empty()) << BoxTexts(Boxes)[0];
    EXPECT_TRUE(storedByApply);
    EXPECT_TRUE(storedByOk);
    ASSERT_EQ(ListedNames(), std::vector<std::string>{"Door"});
    CameraRecord* door = theApp.CameraList;
    EXPECT_EQ(door->Description, "front door");
    EXPECT_EQ(door->IpAddr, "");
    // Started again after the dialog, it ends at once with its reason.
    const std::string reason =
        "No IP address or host name is set for this camera; enter one in Camera Setup";
    auto shown = [&] { return std::string(door->StatusText ? door->StatusText : ""); };
    EXPECT_TRUE(PumpUntil([&] { return shown().find(reason) != std::string::npos; })) << shown();
}

TEST_F(CameraSetup, ATypedNameShowsItsCameraAndAChoiceDropsEdits) {
    // Door's speed of 5 has a button of its own, while Yard's 3 has none, so the two records cover
    // both ways the rate buttons are filled.
    Seed({Camera("Door", 8081, 5), Camera("Yard", 9000, 3)});
    std::string first, typed, chosen, description;
    bool unlimited = false, five = false;
    Setup([&](HWND d) {
        first = Text(d, IDC_SETUP_PORT);
        five = Checked(d, IDC_SETUP_RATE_5);
        Focus(d, IDC_SETUP_NAME);
        // Both texts are typed while the focus is still in the Name box. Only moving the focus
        // away runs the lookup, which finds Yard and puts its 9000 over the 1234.
        Type(d, IDC_SETUP_NAME, "Yard");
        Type(d, IDC_SETUP_PORT, "1234"); // replaced by the lookup
        Focus(d, IDC_SETUP_PORT);
        typed = Text(d, IDC_SETUP_PORT);
        unlimited = Checked(d, IDC_SETUP_RATE_UNLIMITED);
        // A speed the buttons do not offer is stored as unlimited.
        Click(d, IDC_SETUP_APPLY);
        Type(d, IDC_SETUP_DESCRIPTION, "edited, not applied");
        // CB_SETCURSEL sends no notification by itself, so Choose sends CBN_SELCHANGE too. Entry 0
        // is Door, and switching to it throws away the description typed for Yard.
        Choose(d, 0);
        chosen = Text(d, IDC_SETUP_PORT);
        description = Text(d, IDC_SETUP_DESCRIPTION);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(first, "8081");
    EXPECT_TRUE(five);
    EXPECT_EQ(typed, "9000");
    EXPECT_TRUE(unlimited);
    EXPECT_EQ(chosen, "8081");
    EXPECT_EQ(description, "Door camera");
    // Yard was seeded with 3, appeared as unlimited and was applied, so 0 is stored. Door keeps
    // its 5, because Apply writes back only the camera on show.
    EXPECT_EQ(GetRawDword(CameraKey("Yard"), "Speed"), 0u);
    EXPECT_EQ(GetRawDword(CameraKey("Door"), "Speed"), 5u);
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"Door", "Yard"}));
    EXPECT_EQ(theApp.CameraList->Next->Description, "Yard camera");
}

// The text of every box the working copy shows, in a fixed order.
std::vector<std::string> Fields(HWND dialog) {
    std::vector<std::string> texts;
    // The order is name, description, address, port, user name, password. The expected vectors in
    // the tests are written in this order, so a change here has to be made there too.
    for (int id : {IDC_SETUP_NAME, IDC_SETUP_DESCRIPTION, IDC_SETUP_IPADDR, IDC_SETUP_PORT,
                   IDC_SETUP_USERNAME, IDC_SETUP_PASSWORD})
        texts.push_back(Text(dialog, id));
    return texts;
}

// The focus is in the Name box when its edit part has it.
bool FocusInNameBox(HWND dialog) {
    HWND nameBox = ::GetDlgItem(dialog, IDC_SETUP_NAME);
    HWND focus = ::GetFocus();
    // With no focus at all, GetParent returns null, which does not match the existing box, so the
    // answer is false.
    return focus == nameBox || ::GetParent(focus) == nameBox;
}

TEST_F(CameraSetup, EnterOrAltAAfterTypingANameShowsThatCameraAndStoresNothingUnseen) {
    struct Way {
        const char* Name;
        std::function<void(HWND)> Press;
    };
    const Way ways[] = {
        {"Enter", [](HWND d) { PressKey(d, VK_RETURN); }},
        {"Alt+A", [](HWND d) { PressAlt(d, 'a'); }},
    };
    for (const Way& way : ways) {
        for (const char* typed : {"Yard", "Gate"}) {
            SCOPED_TRACE(std::string(way.Name) + " after " + typed);
            RemoveOrvantaKey();
            FreeCameras(theApp.CameraList);
            CameraRecord* door = Camera("Door", 8081);
            door->IpAddr = "10.0.0.1";
            door->Username = "door-user";
            door->Password = "door-pw";
            CameraRecord* yard = Camera("Yard", 9000);
            yard->IpAddr = "10.0.0.2";
            yard->Username = "yard-user";
            yard->Password = "yard-pw";
            Seed({door, yard});
            std::vector<std::string> shown;
            bool focusStayed = false;
            Setup([&](HWND d) {
                Focus(d, IDC_SETUP_NAME);
                Type(d, IDC_SETUP_NAME, typed);
                way.Press(d);
                shown = Fields(d);
                focusStayed = FocusInNameBox(d);
                Press(d, IDCANCEL);
            });
            const bool known = std::string(typed) == "Yard";
            const std::vector<std::string> expected =
                known ? std::vector<std::string>{"Yard", "Yard camera", "10.0.0.2",
                                                 "9000", "yard-user",   "yard-pw"}
                      : std::vector<std::string>{"Gate", "", "", "8080", "", ""};
            EXPECT_EQ(shown, expected);
            if (way.Name == std::string("Enter")) {
                EXPECT_TRUE(focusStayed);
            }
            // Alt+A gives the Apply button the focus, as a click does: the Name box is left, which
            // shows the typed camera, and Apply stores what is then shown, a new camera's
            // defaults. Enter keeps the focus in the box, so nothing is stored.
            const bool gateStored = !known && way.Name == std::string("Alt+A");
            std::vector<std::string> names = {"Door", "Yard"};
            if (gateStored)
                names.push_back("Gate");
            ASSERT_EQ(ListedNames(), names);
            if (gateStored) {
                const CameraRecord* gate = theApp.CameraList->Next->Next;
                EXPECT_EQ(gate->IpAddr, "");
                EXPECT_EQ(gate->Port, 8080);
                EXPECT_TRUE(gate->Username.empty());
                EXPECT_TRUE(gate->Password.empty());
                EXPECT_TRUE(gate->Description.empty());
            }
            const CameraRecord* storedDoor = theApp.CameraList;
            const CameraRecord* storedYard = theApp.CameraList->Next;
            EXPECT_EQ(storedDoor->IpAddr, "10.0.0.1");
            EXPECT_EQ(storedDoor->Port, 8081);
            EXPECT_TRUE(storedDoor->Password == "door-pw");
            EXPECT_EQ(storedYard->IpAddr, "10.0.0.2");
            EXPECT_EQ(storedYard->Port, 9000);
            EXPECT_EQ(storedYard->Username, "yard-user");
            EXPECT_TRUE(storedYard->Password == "yard-pw");
            EXPECT_EQ(storedYard->Description, "Yard camera");
            EXPECT_EQ(KeyExists(CameraKey("Gate")), gateStored);
        }
    }

    // What the second Enter stores is what the user saw and typed; a new camera never inherits
    // another camera's password.
    RemoveCamera(theApp.CameraList, "Gate");
    theApp.Store.SaveCameras();
    theApp.Store.LoadCameras();
    Boxes.clear();
    std::vector<std::string> shownBeforeTyping;
    Setup([&](HWND d) {
        Focus(d, IDC_SETUP_NAME);
        Type(d, IDC_SETUP_NAME, "Gate");
        PressKey(d, VK_RETURN);
        shownBeforeTyping = Fields(d);
        Type(d, IDC_SETUP_IPADDR, "10.0.0.3");
        PressKey(d, VK_RETURN);
    });
    EXPECT_EQ(shownBeforeTyping, (std::vector<std::string>{"Gate", "", "", "8080", "", ""}));
    EXPECT_TRUE(Boxes.empty()) << BoxTexts(Boxes)[0];
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"Door", "Yard", "Gate"}));
    const CameraRecord* gate = theApp.CameraList->Next->Next;
    EXPECT_EQ(gate->IpAddr, "10.0.0.3");
    EXPECT_EQ(gate->Port, 8080);
    EXPECT_TRUE(gate->Password.empty());
    EXPECT_TRUE(gate->Username.empty());
    EXPECT_EQ(theApp.CameraList->Next->IpAddr, "10.0.0.2");
}

TEST_F(CameraSetup, ARefusedNameKeepsWhatTheUserTyped) {
    Seed({Camera("Door", 8081)});
    // Listed in the order that Fields returns, so the two vectors can be compared directly. The
    // name "door" differs from the stored "Door" only in case, which is what gets it refused.
    const std::vector<std::string> typed = {"door", "typed", "10.0.0.9", "8090", "u", "p"};
    std::vector<std::string> afterRefusal;
    bool focusInName = false, open = false;
    Setup([&](HWND d) {
        Focus(d, IDC_SETUP_NAME);
        Type(d, IDC_SETUP_NAME, typed[0]);
        // Leaving the Name box runs the lookup now, before the other fields are typed. What is
        // typed after it must then survive the refusal.
        Focus(d, IDC_SETUP_DESCRIPTION);
        Type(d, IDC_SETUP_DESCRIPTION, typed[1]);
        Type(d, IDC_SETUP_IPADDR, typed[2]);
        Type(d, IDC_SETUP_PORT, typed[3]);
        Type(d, IDC_SETUP_USERNAME, typed[4]);
        Type(d, IDC_SETUP_PASSWORD, typed[5]);
        Focus(d, IDC_SETUP_NAME);
        PressKey(d, VK_RETURN);
        afterRefusal = Fields(d);
        focusInName = FocusInNameBox(d);
        open = ::IsWindowVisible(d);
        Press(d, IDCANCEL);
    });
    // Fatal, because the next check indexes into Boxes.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("There is a camera named \"Door\" already."), std::string::npos)
        << Boxes[0].Text;
    EXPECT_EQ(afterRefusal, typed);
    EXPECT_TRUE(focusInName);
    EXPECT_TRUE(open);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Door"});
}

TEST_F(CameraSetup, TheNineHundredNinetyNinthCameraIsRefusedBeforeAnythingIsStored) {
    // The list as 998 cameras loaded would have it; the registry stays empty.
    for (int i = 1; i <= 998; ++i) {
        // Goes past Seed, so nothing is saved, and the numbers are set by hand. A registry key
        // found at the end can then only have come from the refused Apply.
        CameraRecord* camera = Camera(("Cam" + std::to_string(i)).c_str(), 8080);
        camera->Number = i;
        AppendCamera(theApp.CameraList, camera);
    }
    size_t listedAfterApply = 0;
    bool open = false;
    Setup([&](HWND d) {
        Focus(d, IDC_SETUP_NAME);
        Type(d, IDC_SETUP_NAME, "Cam999");
        Focus(d, IDC_SETUP_IPADDR);
        Type(d, IDC_SETUP_IPADDR, "10.0.0.99");
        Click(d, IDC_SETUP_APPLY);
        // Counted while the dialog is open. Cancel loads the list from the registry, which is
        // empty here, so a count taken afterwards would say nothing about Apply.
        listedAfterApply = ListedNames().size();
        open = ::IsWindowVisible(d);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(listedAfterApply, 998u);
    EXPECT_TRUE(open);
    EXPECT_EQ(BoxTexts(Boxes),
              std::vector<std::string>{"Lumo keeps at most 998 cameras. Remove a camera before "
                                       "adding another."});
    EXPECT_FALSE(KeyExists("Settings\\Cameras"));
}

// The registry takes key names as the same when they are the same ignoring case, compared letter
// by letter whatever the user's language; nothing else is ignored.
TEST_F(CameraSetup, NamesClashAsTheRegistryComparesThemWhateverTheLocale) {
    // In Turkish the capital of "i" is a dotted letter, so a comparison by the user's language
    // would take "cami" and "CAMI" for different names, although the registry sees one key.
    Seed({Camera("cami", 8081), Camera("Door", 8082)});
    const LCID before = ::GetThreadLocale();
    ASSERT_TRUE(::SetThreadLocale(
        MAKELCID(MAKELANGID(LANG_TURKISH, SUBLANG_TURKISH_TURKEY), SORT_DEFAULT)));
    Setup([&](HWND d) {
        // 0xAD is the soft hyphen, which language-aware comparison skips, so "Door" with one
        // inside would wrongly count as a clash. The escape ends before the "o", as that is not a
        // hex digit.
        for (const char* name : {"CAMI", "Do\xADor"}) {
            Focus(d, IDC_SETUP_NAME);
            Type(d, IDC_SETUP_NAME, name);
            Focus(d, IDC_SETUP_IPADDR);
            Type(d, IDC_SETUP_IPADDR, "10.0.0.5");
            Click(d, IDC_SETUP_APPLY);
        }
        Press(d, IDCANCEL);
    });
    ::SetThreadLocale(before);
    // Two names were applied and only one box appeared: "CAMI" was refused and the name with the
    // soft hyphen went through. The thread locale is already restored here, so a failing check
    // cannot leave it changed.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("There is a camera named \"cami\" already."), std::string::npos)
        << Boxes[0].Text;
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"cami", "Door", "Do\xADor"}));
    EXPECT_TRUE(KeyExists(CameraKey("Do\xADor")));
    EXPECT_EQ(GetRawDword(CameraKey("Door"), "Port"), 8082u);
}

TEST_F(CameraSetup, AClickOnCancelCancelsWhateverTheOtherFieldsHold) {
    // Stored without a port: the box shows 0, which no check lets through.
    Seed({Camera("Bare", 0)});
    std::string port;
    LeftOpen = nullptr;
    CancelledLate = false;
    // Far beyond what the click takes even on a loaded machine.
    UINT_PTR late = ::SetTimer(nullptr, 0, 30000, CancelLeftOpen);
    Setup([&](HWND d) {
        port = Text(d, IDC_SETUP_PORT);
        Type(d, IDC_SETUP_DESCRIPTION, "changed, not applied");
        // The user clicks into the Name box, then on Cancel with the mouse: the button takes the
        // focus from the Name box before its click.
        Focus(d, IDC_SETUP_NAME);
        LeftOpen = d;
        Click(d, IDCANCEL);
    });
    ::KillTimer(nullptr, late);
    LeftOpen = nullptr;
    EXPECT_EQ(port, "0");
    EXPECT_FALSE(CancelledLate) << "the click on Cancel left the dialog open";
    EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
    ASSERT_EQ(ListedNames(), std::vector<std::string>{"Bare"});
    EXPECT_EQ(theApp.CameraList->Description, "Bare camera");
}

TEST_F(CameraSetup, RemoveThenCancelBringsTheCameraBack) {
    Seed({Camera("Door", 8081), Camera("Yard", 9000)});
    std::string shown;
    std::vector<std::string> listed;
    Setup([&](HWND d) {
        Click(d, IDC_SETUP_REMOVE);
        shown = Text(d, IDC_SETUP_NAME) + " " + Text(d, IDC_SETUP_PORT);
        listed = BoxNames(d);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(shown, "Yard 9000");
    EXPECT_EQ(listed, std::vector<std::string>{"Yard"});
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Door", "Yard"}));
    EXPECT_TRUE(KeyExists(CameraKey("Door")));
    EXPECT_EQ(StartItems(), (std::vector<std::string>{"4001 Door", "4002 Yard"}));
}

TEST_F(CameraSetup, CancelAfterApplyKeepsWhatApplySavedAndDropsWhatCameAfter) {
    Seed({Camera("Door", 8081), Camera("Yard", 9000)});
    std::vector<std::string> listedAfterRemove;
    Setup([&](HWND d) {
        Focus(d, IDC_SETUP_PORT);
        Type(d, IDC_SETUP_PORT, "8082");
        Click(d, IDC_SETUP_APPLY);
        Click(d, IDC_SETUP_REMOVE);
        listedAfterRemove = BoxNames(d);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(listedAfterRemove, std::vector<std::string>{"Yard"});
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"Door", "Yard"}));
    EXPECT_EQ(theApp.CameraList->Port, 8082);
    EXPECT_EQ(GetRawDword(CameraKey("Door"), "Port"), 8082u);
    EXPECT_EQ(StartItems(), (std::vector<std::string>{"4001 Door", "4002 Yard"}));
    EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
}

TEST_F(CameraSetup, RemovingTheOnlyCameraThenOkLeavesNoCameraKeyAndNoMenuItem) {
    Seed({Camera("Door", 8081)});
    ASSERT_EQ(StartItems(), std::vector<std::string>{"4001 Door"});
    std::string name, port;
    int entries = -1;
    Setup([&](HWND d) {
        // With the list empty, the dialog falls back to the blank new-camera fields. OK in that
        // state saves the empty list and neither asks for a name nor creates a camera.
        Click(d, IDC_SETUP_REMOVE);
        name = Text(d, IDC_SETUP_NAME);
        port = Text(d, IDC_SETUP_PORT);
        entries = BoxCount(d);
        Click(d, IDOK);
    });
    EXPECT_EQ(name, "");
    EXPECT_EQ(port, "8080");
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(theApp.CameraList, nullptr);
    // The key above the cameras has to be gone as well, not just the one for Door.
    EXPECT_FALSE(KeyExists("Settings\\Cameras"));
    EXPECT_TRUE(StartItems().empty());
}

TEST_F(CameraSetup, BadInputShowsTheStandardMessageAndStoresNothing) {
    Seed({Camera("Door", 8081)});
    bool openAfterOk = false;
    HWND focusAfterApply = nullptr, portBox = nullptr;
    std::string afterLeaving;
    Setup([&](HWND d) {
        portBox = ::GetDlgItem(d, IDC_SETUP_PORT);
        Focus(d, IDC_SETUP_PORT);
        Type(d, IDC_SETUP_DESCRIPTION, "changed");
        // The port is a short, so 40000 and 32768 fail as integers before the range is looked at,
        // as does "abc". Only "0" converts and then fails the range of 1 to 32767.
        for (const char* port : {"0", "40000", "abc", "32768"}) {
            Type(d, IDC_SETUP_PORT, port);
            Click(d, IDC_SETUP_APPLY);
        }
        focusAfterApply = ::GetFocus();
        // The port box still holds "32768", so OK adds a fifth port message to the four from Apply
        // and leaves the dialog open.
        Press(d, IDOK);
        openAfterOk = ::IsWindowVisible(d);
        // The port is put right first, so that the check can get as far as the user name.
        Type(d, IDC_SETUP_PORT, "8082");
        Type(d, IDC_SETUP_USERNAME, std::string(101, 'u'));
        Click(d, IDC_SETUP_APPLY);
        // Exactly 100 characters pass, where 101 did not, so the next message is about the
        // description. It has 201, one over its limit, and thus this Apply stores nothing either.
        Type(d, IDC_SETUP_USERNAME, std::string(100, 'u'));
        Type(d, IDC_SETUP_DESCRIPTION, std::string(201, 'd'));
        Click(d, IDC_SETUP_APPLY);
        // Leaving the Name box with a bad port elsewhere: no message, only the lookup of the
        // name as typed, a new camera here.
        Focus(d, IDC_SETUP_NAME);
        Type(d, IDC_SETUP_NAME, "Gate");
        Type(d, IDC_SETUP_PORT, "abc");
        // Leaving the Name box looks up Gate, which is unknown, and the defaults replace the bad
        // port: "abc" becomes 8080 without a message.
        Focus(d, IDC_SETUP_IPADDR);
        afterLeaving = Text(d, IDC_SETUP_NAME) + " " + Text(d, IDC_SETUP_PORT);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(afterLeaving, "Gate 8080");
    EXPECT_EQ(apptest::BoxTexts(Boxes), (std::vector<std::string>{
                                            "Please enter an integer between 1 and 32767.",
                                            "Please enter an integer.",
                                            "Please enter an integer.",
                                            "Please enter an integer.",
                                            "Please enter an integer.",
                                            "Please enter no more than 100 characters.",
                                            "Please enter no more than 200 characters.",
                                        }));
    EXPECT_EQ(focusAfterApply, portBox);
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(ListedNames(), std::vector<std::string>{"Door"});
    EXPECT_EQ(theApp.CameraList->Port, 8081);
    EXPECT_EQ(theApp.CameraList->Description, "Door camera");
    EXPECT_EQ(GetRawDword(CameraKey("Door"), "Port"), 8081u);
}

TEST_F(CameraSetup, NamesTheRegistryCannotKeepApartOrHoldAreRefused) {
    Seed({Camera("Door", 8081)});
    // The longest name allowed; the refused list has one with a single character more, so both
    // sides of the limit are tested.
    const std::string longest(220, 'n');
    // A backslash separates keys in a registry path, so one at either end, or two in a row, would
    // leave an empty part in the path.
    std::vector<std::string> refused = {"door", std::string(221, 'n'), "\\Back", "Front\\",
                                        "Side\\\\Gate"};
    std::vector<std::string> listedAfterRefusals;
    std::vector<HWND> focus;
    HWND nameBox = nullptr;
    bool openAfterOk = false;
    Setup([&](HWND d) {
        nameBox = ::GetDlgItem(d, IDC_SETUP_NAME);
        for (const std::string& name : refused) {
            Focus(d, IDC_SETUP_NAME);
            Type(d, IDC_SETUP_NAME, name);
            Focus(d, IDC_SETUP_IPADDR);
            Click(d, IDC_SETUP_APPLY);
            HWND focused = ::GetFocus();
            // The focus is in the Name box's edit part.
            focus.push_back(::GetParent(focused) == nameBox ? nameBox : focused);
        }
        // The same clash again, with other letter case and through OK, which must refuse it just
        // as Apply does and keep the dialog open.
        Type(d, IDC_SETUP_NAME, "DOOR");
        Focus(d, IDC_SETUP_IPADDR);
        Press(d, IDOK);
        openAfterOk = ::IsWindowVisible(d);
        // Taken before the long name is entered, so it shows that the refused names left the list
        // alone.
        listedAfterRefusals = ListedNames();
        Focus(d, IDC_SETUP_NAME);
        Type(d, IDC_SETUP_NAME, longest);
        Focus(d, IDC_SETUP_IPADDR);
        Type(d, IDC_SETUP_IPADDR, "10.0.0.7");
        Click(d, IDOK);
    });
    // One box for each refused name and one more for "DOOR" with OK, so six, which makes the
    // indexes below valid.
    ASSERT_EQ(Boxes.size(), refused.size() + 1);
    const std::string clash = "There is a camera named \"Door\" already. Camera names must "
                              "differ in more than letter case, or the two would share their "
                              "settings.";
    EXPECT_EQ(Boxes[0].Text, clash);
    EXPECT_EQ(Boxes[1].Text, "The camera name is 221 characters long; the settings can keep "
                             "names of at most 220 characters.");
    EXPECT_EQ(Boxes[2].Text, "A camera name cannot begin or end with a backslash (\\).");
    EXPECT_EQ(Boxes[3].Text, Boxes[2].Text);
    EXPECT_EQ(Boxes[4].Text, "A camera name cannot hold two backslashes (\\\\) in a row.");
    EXPECT_EQ(Boxes[5].Text, clash);
    EXPECT_EQ(Boxes[0].Caption, "Camera Setup");
    for (HWND focused : focus)
        EXPECT_EQ(focused, nameBox);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(listedAfterRefusals, std::vector<std::string>{"Door"});
    // The longest name the settings keep goes through save and load.
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"Door", longest}));
    EXPECT_EQ(theApp.CameraList->Next->Number, 2);
    EXPECT_TRUE(KeyExists(CameraKey(longest)));
    EXPECT_EQ(GetRawDword(CameraKey("Door"), "Port"), 8081u);
}

TEST_F(CameraSetup, CamerasStopWhileTheDialogIsOpenAndRestartOnlyWithAutoStart) {
    camsim::Session sim;
    std::string error;
    ASSERT_TRUE(sim.Start("--size 160x120", &error)) << error;
    CameraRecord* camera = Camera("Door", static_cast<short>(sim.Port(0)));
    camera->IpAddr = "127.0.0.1";
    camera->Username = camera->Password = "admin";
    Seed({camera});
    theApp.AutoStart = 1;
    theApp.Control.StartCameras(0);
    ASSERT_EQ(theApp.CameraList->Running, 1);
    int runningInside = -1, windowInside = -1;
    auto look = [&](HWND d) {
        runningInside = theApp.CameraList->Running;
        windowInside = theApp.CameraList->WindowOpen;
        Press(d, IDCANCEL);
    };
    Setup(look);
    EXPECT_EQ(runningInside, 0);
    EXPECT_EQ(windowInside, 0);
    EXPECT_EQ(theApp.CameraList->Running, 1);
    EXPECT_EQ(theApp.CameraList->WindowOpen, 1);
    EXPECT_EQ(StartItems(), std::vector<std::string>{"4001 Door"});

    theApp.AutoStart = 0;
    Setup(look);
    EXPECT_EQ(runningInside, 0);
    EXPECT_EQ(theApp.CameraList->Running, 0);
    EXPECT_EQ(theApp.CameraList->WindowOpen, 0);

    // The camera-area popup's Setup... is the same command.
    theApp.AutoStart = 1;
    WhenDialogOpens(look);
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_SETUP, 0);
    EXPECT_EQ(theApp.CameraList->Running, 1);
}

TEST_F(CameraSetup, ColoursStartAtTheWorkingCopyAndTheLoginHint) {
    CameraRecord* door = Camera("Door", 8081);
    door->StatisticsTextColor = RGB(1, 2, 3);
    door->StatisticsBgColor = RGB(200, 100, 50);
    Seed({door});
    COLORREF swatchBefore = 0, swatchAfter = 0, firstStart = 0, secondStart = 0;
    auto swatch = [](HWND d) {
        HWND control = ::GetDlgItem(d, IDC_SETUP_BG_COLOR);
        HDC dc = ::GetDC(control);
        COLORREF color = ::GetPixel(dc, 5, 5);
        ::ReleaseDC(control, dc);
        return color;
    };
    auto choose = [](COLORREF color, COLORREF* startedAt) {
        return [=](HWND c) {
            *startedAt = RGB(std::stoi(Text(c, COLOR_RED)), std::stoi(Text(c, COLOR_GREEN)),
                             std::stoi(Text(c, COLOR_BLUE)));
            Type(c, COLOR_RED, std::to_string(GetRValue(color)));
            Type(c, COLOR_GREEN, std::to_string(GetGValue(color)));
            Type(c, COLOR_BLUE, std::to_string(GetBValue(color)));
            Click(c, IDOK);
        };
    };
    CCamsetup dialog(theApp.Store, theApp, theApp.MainFrame);
    std::string userTip, passwordTip;
    WhenDialogOpens([&](HWND d) {
        ::UpdateWindow(d);
        swatchBefore = swatch(d);
        WhenDialogOpens(choose(RGB(90, 80, 70), &firstStart));
        Click(d, IDC_SETUP_BG_COLOR_CHANGE);
        swatchAfter = swatch(d);
        // Unlike the preferences, the next pick starts at the colour just picked.
        WhenDialogOpens(choose(RGB(60, 50, 40), &secondStart));
        Click(d, IDC_SETUP_BG_COLOR_CHANGE);
        Click(d, IDC_FORMAT_HELP);
        userTip = dialog.LoginTip.GetText(::GetDlgItem(d, IDC_SETUP_USERNAME));
        passwordTip = dialog.LoginTip.GetText(::GetDlgItem(d, IDC_SETUP_PASSWORD));
        Click(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(swatchBefore, RGB(200, 100, 50));
    EXPECT_EQ(firstStart, RGB(200, 100, 50));
    EXPECT_EQ(swatchAfter, RGB(90, 80, 70));
    EXPECT_EQ(secondStart, RGB(90, 80, 70));
    EXPECT_EQ(GetRawDword(CameraKey("Door"), "StatisticsBgColor"), RGB(60, 50, 40));
    EXPECT_EQ(GetRawDword(CameraKey("Door"), "StatisticsTextColor"), RGB(1, 2, 3));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Info");
    EXPECT_NE(userTip.find("at most 15 characters"), std::string::npos) << userTip;
    EXPECT_NE(passwordTip.find("at most 10 characters"), std::string::npos) << passwordTip;
}

} // namespace
} // namespace mainwndtest
