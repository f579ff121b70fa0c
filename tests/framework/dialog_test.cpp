// Dialogs made from a real template and driven through their controls: the data exchange and
// its checks, modal and modeless runs, control notifications, colour requests, and the control
// wrappers.
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/msgbox.h"
#include "framework/winapp.h"
#include "tests/framework/dialog_test_ids.h"
#include "tests/support/message_pump.h"

#include <richedit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The log that the handlers of the dialog and its link write to, in the order they run. SetUp
// empties it, and tests clear it again to drop what opening the dialog caused.
std::vector<std::string> Events;

// A control of ours that handles its own click and colour, as a hyperlink does.
struct TestLink : CStatic {
    // Owned by the link and handed out at each colour request, so it has to outlive the window.
    HBRUSH Green = ::CreateSolidBrush(RGB(0, 255, 0));
    // The window goes while the object is still a TestLink with its own message map, and before
    // the brush it may ask for while painting.
    ~TestLink() override {
        DestroyWindow();
        ::DeleteObject(Green);
    }
    void OnClicked() { Events.push_back("link clicked"); }
    // The result of a colour request is the brush for the background, passed as a number.
    LRESULT OnColor(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(Green); }

    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
// Both messages are sent to the parent by the system; these entries take them once they have been
// reflected to the link.
const MessageEntry TestLink::Entries[] = {
    dispatch::Reflected<&TestLink::OnClicked>(STN_CLICKED),
    dispatch::Msg<&TestLink::OnColor>(WM_REFLECT_BASE + WM_CTLCOLORSTATIC),
};
const MessageMap TestLink::Map = {&CStatic::Map, Entries};

// A dialog with one member for each control under test. The initial values are what the tests
// expect to see in the controls after opening, and Events and Script show what happened inside.
class TestDialog : public CDialog {
public:
    // The rich edit's window class must be registered before the template is used, or the dialog
    // that contains one cannot be created.
    explicit TestDialog(CWnd* parent = nullptr) : CDialog(IDD_TEST, parent) { AfxInitRichEdit2(); }
    // Destroys the window while the brush and the control members still exist, since closing can
    // still send messages that use them.
    ~TestDialog() override {
        DestroyWindow();
        ::DeleteObject(Red);
    }

    int Number = 42;
    short Small = -3;
    std::string Text = "abc";
    int Check = 0;
    // The index of the chosen button in its group, from 0 for IDC_RADIO_A; -1 means none is
    // chosen.
    int Radio = 1;
    std::string Name = "Door";
    CComboBox Combo;
    CSpinButtonCtrl Spin;
    TestLink Link;
    CRichEditCtrl Rich;

    // Runs inside the dialog's own loop, once it is up.
    std::function<void(TestDialog&)> Script;
    // The answer to the spin control's question before a step; TRUE keeps the old position.
    BOOL RefuseStep = FALSE;

protected:
    HBRUSH Red = ::CreateSolidBrush(RGB(255, 0, 0));

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        Events.push_back("init");
        // Posted, not called: the script then runs from the message loop, after this function has
        // returned and the dialog is ready for clicks and keys.
        if (Script)
            PostMessage(WM_APP);
        return TRUE;
    }
    // Runs in both directions, filling the controls or reading them. Each check directly follows
    // the exchange of its own field, because a failure goes to that control and ends the pass: the
    // fields above it are stored by then, those below are untouched.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, IDC_NUMBER, Number);
        DDV_MinMaxInt(dx, Number, 1, 100);
        DDX_Text(dx, IDC_SMALL, Small);
        DDV_MinMaxShort(dx, Small, -5, 5);
        DDX_Text(dx, IDC_TEXT, Text);
        DDV_MaxChars(dx, Text, 8);
        DDX_Check(dx, IDC_CHECK, Check);
        DDX_Radio(dx, IDC_RADIO_A, Radio);
        // The combo box is bound twice: its text to Name here, its window to Combo in the next
        // line.
        DDX_Text(dx, IDC_COMBO, Name);
        DDX_Control(dx, IDC_COMBO, Combo);
        DDX_Control(dx, IDC_SPIN, Spin);
        DDX_Control(dx, IDC_LINK, Link);
        DDX_Control(dx, IDC_RICH, Rich);
    }
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override {
        // A disabled edit asks as a static does.
        if (ctlColor == CTLCOLOR_STATIC && control == GetDlgItem(IDC_SWATCH))
            return Red;
        return CDialog::OnCtlColor(dc, control, ctlColor);
    }

    LRESULT OnScript(WPARAM, LPARAM) {
        Script(*this);
        return 0;
    }
    void OnNumberKillFocus() { Events.push_back("number kill focus"); }
    // Takes the text from the list, because the edit part of a combo box still shows the old text
    // when this notification arrives.
    void OnComboSelChange() {
        std::string text;
        Combo.GetLBText(Combo.GetCurSel(), text);
        Events.push_back("combo select " + text);
    }
    void OnComboKillFocus() { Events.push_back("combo kill focus"); }
    void OnPress() { Events.push_back("press"); }
    // Listed in the map so that a link click that wrongly reached the parent would show up in
    // Events.
    void OnLinkInParent() { Events.push_back("parent saw the link"); }
    // iPos is the position before the step and iDelta the proposed change, so a click up from 3
    // logs "spin 3 1". A non-zero result refuses the step.
    LRESULT OnSpinStep(NMHDR* header) {
        auto* step = reinterpret_cast<NMUPDOWN*>(header);
        Events.push_back("spin " + std::to_string(step->iPos) + " " + std::to_string(step->iDelta));
        return RefuseStep;
    }

public:
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry TestDialog::Entries[] = {
    dispatch::Msg<&TestDialog::OnScript>(WM_APP),
    dispatch::Control<&TestDialog::OnNumberKillFocus>(EN_KILLFOCUS, IDC_NUMBER),
    dispatch::Control<&TestDialog::OnComboSelChange>(CBN_SELCHANGE, IDC_COMBO),
    dispatch::Control<&TestDialog::OnComboKillFocus>(CBN_KILLFOCUS, IDC_COMBO),
    dispatch::Control<&TestDialog::OnPress>(BN_CLICKED, IDC_PRESS),
    dispatch::Control<&TestDialog::OnLinkInParent>(STN_CLICKED, IDC_LINK),
    dispatch::Notify<&TestDialog::OnSpinStep>(UDN_DELTAPOS, IDC_SPIN),
};
const MessageMap TestDialog::Map = {&CDialog::Map, Entries};

// Reads what is on the window now, so the control has to be visible and already painted.
COLORREF PixelAt(HWND control, int x, int y) {
    HDC dc = ::GetDC(control);
    COLORREF color = ::GetPixel(dc, x, y);
    ::ReleaseDC(control, dc);
    return color;
}

// Coordinates are the control's own. The messages are sent, not posted, so the click has been
// handled when this returns.
void Click(HWND control, int x, int y) {
    LPARAM at = MAKELPARAM(x, y);
    ::SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(control, WM_LBUTTONUP, 0, at);
}

// Each test gets a fresh application object and dialog, and message boxes are recorded instead of
// shown. The dialog starts without a window: a test calls Open for a modeless one, or makes its
// own for a modal run.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        Events.clear();
        // Registers the classes of the up-down and tooltip controls, which must exist before a
        // dialog that holds them is created.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            Boxes.push_back(call);
            // Lets a test act at the moment a box would be on the screen.
            if (OnBox)
                OnBox();
            return IDOK;
        });
    }
    // The hook holds a pointer to this fixture and must not outlive it.
    void TearDown() override { SetMessageBoxHook({}); }

    // The modeless test dialog, shown and active.
    void Open() {
        ASSERT_TRUE(dialog.Create(IDD_TEST));
        dialog.ShowWindow(SW_SHOW);
        ::SetActiveWindow(dialog.m_hWnd);
        Pump();
    }
    HWND Item(int id) const { return dialog.GetDlgItem(id); }
    std::string Text(int id) const { return dialog.GetDlgItemText(id); }
    void Type(int id, const char* text) const { ::SetWindowTextA(Item(id), text); }
    // What the program's loop does with the queue.
    void Pump() {
        MSG msg;
        // Returns as soon as the queue is empty; it does not wait for messages still to come.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Asked first because Enter and Escape are turned into dialog commands here.
            // Dispatched directly they would just reach the edit box.
            if (!app.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
    }

    // Declared ahead of the dialog, so it is made first and destroyed last. Its name is the
    // caption the message boxes are expected to carry.
    CWinApp app{"DialogTest"};
    std::vector<MessageBoxCall> Boxes;
    std::function<void()> OnBox;
    TestDialog dialog;
};

TEST_F(Dialogs, ExchangeShowsAndReadsBackEveryKind) {
    Open();
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events[0], "init");
    EXPECT_EQ(Text(IDC_NUMBER), "42");
    EXPECT_EQ(Text(IDC_SMALL), "-3");
    EXPECT_EQ(Text(IDC_TEXT), "abc");
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CHECK), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RADIO_A), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RADIO_B), BST_CHECKED);
    EXPECT_EQ(Text(IDC_COMBO), "Door");
    // The length check also stops the typing at its limit.
    EXPECT_EQ(::SendMessageA(Item(IDC_TEXT), EM_GETLIMITTEXT, 0, 0), 8);
    // The handles must lead to the dialog's own members, not to temporary wrappers, or the
    // members' message maps would not be used.
    EXPECT_EQ(CWnd::FromHandlePermanent(Item(IDC_COMBO)), &dialog.Combo);
    EXPECT_EQ(CWnd::FromHandlePermanent(Item(IDC_SPIN)), &dialog.Spin);
    EXPECT_EQ(CWnd::FromHandlePermanent(Item(IDC_LINK)), &dialog.Link);
    EXPECT_EQ(CWnd::FromHandlePermanent(Item(IDC_RICH)), &dialog.Rich);

    Type(IDC_NUMBER, " 7 ");
    // The top of the range from -5 to 5, as the eight characters below are just at their limit:
    // the limits themselves are allowed.
    Type(IDC_SMALL, "5");
    Type(IDC_TEXT, "12345678");
    ::SendMessageA(Item(IDC_CHECK), BM_CLICK, 0, 0);
    ::SendMessageA(Item(IDC_RADIO_C), BM_CLICK, 0, 0);
    Type(IDC_COMBO, "Yard");
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.Number, 7);
    EXPECT_EQ(dialog.Small, 5);
    EXPECT_EQ(dialog.Text, "12345678");
    EXPECT_EQ(dialog.Check, 1);
    EXPECT_EQ(dialog.Radio, 2);
    EXPECT_EQ(dialog.Name, "Yard");
    EXPECT_TRUE(Boxes.empty());

    // Any non-zero flag shows ticked; no choice checks no button and reads back as none.
    dialog.Check = 5;
    dialog.Radio = -1;
    dialog.UpdateData(FALSE);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CHECK), BST_CHECKED);
    for (int id : {IDC_RADIO_A, IDC_RADIO_B, IDC_RADIO_C})
        EXPECT_EQ(dialog.IsDlgButtonChecked(id), BST_UNCHECKED);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.Check, 1);
    EXPECT_EQ(dialog.Radio, -1);
}

TEST_F(Dialogs, AFailedCheckShowsItsMessageFocusesItsControlAndEndsTheExchange) {
    // Number: the member after the pass. A range check comes after the reading, so the member
    // then holds the value read; a text that is no number leaves it alone.
    struct Case {
        int Id;
        const char* Typed;
        const char* Message;
        int Number;
    };
    // 42 is the value from before the pass and 55 the one typed ahead of a later failing field. In
    // the small field 40000 does not fit a short and counts as no integer, while -6 can be read
    // and then fails the range check.
    const Case cases[] = {
        {IDC_NUMBER, "abc", "Please enter an integer.", 42},
        {IDC_NUMBER, "12x", "Please enter an integer.", 42},
        {IDC_NUMBER, "99999999999", "Please enter an integer.", 42},
        {IDC_NUMBER, "", "Please enter an integer.", 42},
        {IDC_NUMBER, "150", "Please enter an integer between 1 and 100.", 150},
        {IDC_SMALL, "40000", "Please enter an integer.", 55},
        {IDC_SMALL, "-6", "Please enter an integer between -5 and 5.", 55},
        {IDC_TEXT, "123456789", "Please enter no more than 8 characters.", 55},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " in " + std::to_string(c.Id));
        dialog.Number = 42;
        dialog.Small = -3;
        dialog.Text = "abc";
        dialog.Check = 0;
        dialog.Name = "Door";
        // Writes the reset members to the controls, so nothing typed for the row before is left.
        dialog.UpdateData(FALSE);
        // A good value before the failing control is read; the changes after it are not.
        if (c.Id != IDC_NUMBER)
            Type(IDC_NUMBER, "55");
        // Setting the text from the program is not bound by the edit's typing limit, so nine
        // characters do get into the field of eight.
        Type(c.Id, c.Typed);
        dialog.CheckDlgButton(IDC_CHECK, BST_CHECKED);
        Type(IDC_COMBO, "Changed");
        ::SetFocus(Item(IDC_PRESS));
        // The focus was just put on the button, so finding it in the failing field later proves
        // that the check moved it.
        Boxes.clear();

        EXPECT_FALSE(dialog.UpdateData(TRUE));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.Message);
        EXPECT_EQ(Boxes[0].Owner, dialog.m_hWnd);
        EXPECT_EQ(Boxes[0].Caption, "DialogTest");
        EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(::GetFocus(), Item(c.Id));
        // 99 is longer than any text typed here, so a query that wrote nothing would be noticed.
        // The whole text is expected to be selected, ready to be typed over.
        DWORD start = 99, end = 99;
        ::SendMessageA(Item(c.Id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, std::strlen(c.Typed));
        EXPECT_EQ(dialog.Number, c.Number);
        // The box is ticked and the name changed on the screen, but both come after the failing
        // field and must not have been read.
        EXPECT_EQ(dialog.Check, 0);
        EXPECT_EQ(dialog.Name, "Door");
    }
}

TEST_F(Dialogs, OkEndsAModalRunOnlyWhenTheChecksPass) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                               200, nullptr, nullptr));
    TestDialog modal(&owner);
    bool ownerDisabled = false;
    bool openAfterFailedOk = false;
    modal.Script = [&](TestDialog& d) {
        // Has to be looked at from inside the run, because the owner is enabled again by the time
        // DoModal returns.
        ownerDisabled = !::IsWindowEnabled(owner.m_hWnd);
        ::SetWindowTextA(d.GetDlgItem(IDC_NUMBER), "0");
        ::SendMessageA(d.GetDlgItem(IDOK), BM_CLICK, 0, 0);
        // The first OK met a 0, below the lowest allowed 1: the dialog must still be up, with the
        // focus in the field to correct.
        openAfterFailedOk = d.IsWindowVisible() && ::GetFocus() == d.GetDlgItem(IDC_NUMBER);
        ::SetWindowTextA(d.GetDlgItem(IDC_NUMBER), "5");
        ::SendMessageA(d.GetDlgItem(IDOK), BM_CLICK, 0, 0);
    };
    // Blocks in the dialog's own loop until the script's second OK, with 5 in the field, ends it.
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(openAfterFailedOk);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Please enter an integer between 1 and 100.");
    EXPECT_EQ(modal.Number, 5);
    // The window is gone after the run, but the members keep what was read from it.
    EXPECT_EQ(modal.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));

    // A template that is not there: no run, and the owner stays usable.
    CDialog missing(999, &owner);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST_F(Dialogs, ModalLoopTakesTheDialogKeysAndLetsAQuitThrough) {
    // Makes an action that posts the key. It has to pass through the loop's own retrieval to count
    // as a dialog key; a sent one would go straight to the edit box.
    auto press = [](UINT key) {
        return [key](TestDialog& d) {
            HWND edit = d.GetDlgItem(IDC_NUMBER);
            ::SetFocus(edit);
            ::PostMessageA(edit, WM_KEYDOWN, key, 1);
        };
    };
    struct Case {
        const char* Name;
        const char* Typed;
        std::function<void(TestDialog&)> Act;
        INT_PTR Result;
        int Number;
    };
    // The Escape row leaves "abc" in the field: cancelling must not check it, so no box appears
    // and Number keeps its 42. The quit row gives -1 and does not store the 9 either.
    const Case cases[] = {
        {"Enter is the default button, OK", "8", press(VK_RETURN), IDOK, 8},
        {"Escape cancels without reading", "abc", press(VK_ESCAPE), IDCANCEL, 42},
        {"a quit ends the run", "9", [](TestDialog&) { ::PostQuitMessage(3); }, -1, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestDialog modal;
        modal.Script = [&](TestDialog& d) {
            ::SetWindowTextA(d.GetDlgItem(IDC_NUMBER), c.Typed);
            c.Act(d);
        };
        EXPECT_EQ(modal.DoModal(), c.Result);
        EXPECT_EQ(modal.Number, c.Number);
    }
    EXPECT_TRUE(Boxes.empty());
    // The quit is left for the program's own loop.
    MSG msg;
    // Taking the quit out also matters for later tests on this thread, whose loops it would end.
    // The 3 shows that the exit code survived.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

// A camera without a rate limit posts its pictures without pause: the dialog's own loop must
// still give its timers (and so its input and paints) their turn while that goes on.
TEST_F(Dialogs, ModalLoopGivesTimersTheirTurnUnderAStreamOfPostedMessages) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                               200, nullptr, nullptr));
    // Static because the timer's callback is a plain function pointer and its lambda cannot
    // capture anything. The flag is atomic since two threads use it.
    static std::atomic<bool> flooding{true};
    static bool tickedWhileFlooding = false;
    static HWND modalWindow = nullptr;
    // Statics are initialised once per process, so a repeated run of the test has to set them
    // again.
    flooding = true;
    tickedWhileFlooding = false;
    // The stream ends by itself after twenty seconds, time enough for a loaded machine; the
    // timer ends it sooner, if it runs.
    HWND target = owner.m_hWnd;
    // The thread gets a copy of the window handle and only posts to it, so it does not touch the
    // owner object.
    std::thread stream([target] {
        DWORD end = ::GetTickCount() + 20000;
        // The signed difference stays right when the tick count wraps: with an end of 0x10 and a
        // count of 0xFFFFFFF0 it is -32, still before the end.
        while (flooding && static_cast<LONG>(::GetTickCount() - end) < 0)
            ::PostMessageA(target, WM_APP + 7, 0, 0);
        // A timer that gets its turn only after the twenty seconds finds false here, and the test
        // fails as it should.
        flooding = false;
    });
    TestDialog modal(&owner);
    modal.Script = [](TestDialog& d) {
        modalWindow = d.m_hWnd;
        ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            // Read before the next line clears it: it tells whether the stream was still running
            // when the timer got its turn.
            tickedWhileFlooding = flooding;
            flooding = false;
            ::PostMessageA(modalWindow, WM_COMMAND, IDCANCEL, 0);
        });
    };
    INT_PTR result = modal.DoModal();
    // Stops the stream if the dialog ended in some other way; otherwise the join could wait for
    // the full twenty seconds.
    flooding = false;
    stream.join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(tickedWhileFlooding);
    // What the stream left in the queue goes to the owner's default handling.
    Pump();
}

TEST_F(Dialogs, ClosingAModalRunReachesNoHandler) {
    // Hiding and destroying the ended dialog takes the focus from the box that had it.
    TestDialog modal;
    // Without this proof that the box really had the focus, an empty log at the end would show
    // nothing.
    bool focused = false;
    modal.Script = [&](TestDialog& d) {
        ::SetFocus(d.GetDlgItem(IDC_NUMBER));
        focused = ::GetFocus() == d.GetDlgItem(IDC_NUMBER);
        // From here on, losing the focus would log "number kill focus" if the ended dialog still
        // passed notifications to its handlers.
        Events.clear();
        d.SendMessage(WM_COMMAND, IDCANCEL);
    };
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(Events.empty());
}

TEST_F(Dialogs, ModelessDialogTakesItsKeysInTheProgramsLoop) {
    Open();
    // Posts the key and pumps at once, so its effect can be checked when this returns.
    auto press = [&](UINT key) {
        ::SetFocus(Item(IDC_NUMBER));
        ::PostMessageA(Item(IDC_NUMBER), WM_KEYDOWN, key, 1);
        Pump();
    };
    Type(IDC_NUMBER, "abc");
    press(VK_RETURN); // OK, whose check fails: the dialog stays
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Please enter an integer.");
    EXPECT_TRUE(dialog.IsWindowVisible());
    Type(IDC_NUMBER, "9");
    press(VK_RETURN);
    // OK on a modeless dialog reads the fields and hides the window, without destroying it.
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.Number, 9);

    // Escape only hides a modeless dialog; the window stays for the next showing.
    dialog.ShowWindow(SW_SHOW);
    press(VK_ESCAPE);
    EXPECT_FALSE(dialog.IsWindowVisible());
    // Copied because the dialog forgets its handle when the window is destroyed, and the handle is
    // needed to ask the system about it afterwards.
    HWND hWnd = dialog.m_hWnd;
    EXPECT_TRUE(::IsWindow(hWnd));
    dialog.DestroyWindow();
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST_F(Dialogs, ControlNotificationsReachTheirHandlers) {
    Open();
    Events.clear();
    ::SetFocus(Item(IDC_NUMBER));
    ::SetFocus(Item(IDC_SMALL));
    dialog.Combo.AddString("North");
    dialog.Combo.AddString("South");
    // A selection the program makes is not announced by the box; sent as the box sends the
    // one the user makes.
    dialog.Combo.SetCurSel(1);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMBO, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(Item(IDC_COMBO)));
    ::SetFocus(Item(IDC_COMBO));
    ::SetFocus(Item(IDC_SMALL));
    ::SendMessageA(Item(IDC_PRESS), BM_CLICK, 0, 0);
    // The link's click is its own, not its parent's.
    Click(Item(IDC_LINK), 2, 2);
    // Compares the whole log, so the order counts and an extra "parent saw the link" would fail
    // too.
    EXPECT_EQ(Events, (std::vector<std::string>{"number kill focus", "combo select South",
                                                "combo kill focus", "press", "link clicked"}));
}

TEST_F(Dialogs, UpDownAsksBeforeItsStepAndMayBeRefused) {
    Open();
    dialog.Spin.SetRange32(0, 10);
    dialog.Spin.SetPos32(3);
    // A click on the arrows takes the focus to the buddy: have it there already.
    ::SetFocus(Item(IDC_SPIN_EDIT));
    Events.clear();
    RECT area;
    ::GetClientRect(Item(IDC_SPIN), &area);
    // A quarter of the height is the middle of the upper half, where the up arrow is.
    Click(Item(IDC_SPIN), area.right / 2, area.bottom / 4); // the up arrow
    EXPECT_EQ(Text(IDC_SPIN_EDIT), "4");
    dialog.RefuseStep = TRUE;
    Click(Item(IDC_SPIN), area.right / 2, area.bottom / 4);
    EXPECT_EQ(Text(IDC_SPIN_EDIT), "4");
    EXPECT_EQ(dialog.Spin.GetPos32(), 4);
    // The refused click was asked about as well, starting from the 4 that the first one reached.
    EXPECT_EQ(Events, (std::vector<std::string>{"spin 3 1", "spin 4 1"}));
}

TEST_F(Dialogs, NotificationsDuringAnExchangeReachNoHandler) {
    Open();
    // The Number field is read first and passes, so the message box comes up in the middle of the
    // exchange.
    Type(IDC_SMALL, "abc");
    ::SetFocus(Item(IDC_NUMBER));
    Events.clear();
    // The box takes the focus from the Number box while the controls are being read.
    OnBox = [&] { ::SetFocus(Item(IDC_PRESS)); };
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_TRUE(Events.empty());
    // The same focus change is now made outside an exchange and must be logged: the silence ends
    // with the pass.
    OnBox = nullptr;
    ::SetFocus(Item(IDC_NUMBER));
    ::SetFocus(Item(IDC_PRESS));
    EXPECT_EQ(Events, std::vector<std::string>{"number kill focus"});
}

TEST_F(Dialogs, ColourRequestsPaintTheSwatchAndAControlOfOurs) {
    Open();
    dialog.Rich.SetBackgroundColor(FALSE, RGB(255, 255, 204));
    ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The redraw above paints before it returns, children included, so the pixels can be read
    // without running the queue.
    RECT area;
    ::GetClientRect(Item(IDC_SWATCH), &area);
    EXPECT_EQ(PixelAt(Item(IDC_SWATCH), area.right / 2, area.bottom / 2), RGB(255, 0, 0));
    ::GetClientRect(Item(IDC_LINK), &area); // wider than its text
    EXPECT_EQ(PixelAt(Item(IDC_LINK), area.right - 2, area.bottom / 2), RGB(0, 255, 0));
    ::GetClientRect(Item(IDC_RICH), &area);
    // Close to the lower right corner, clear of any text and inside the border.
    EXPECT_EQ(PixelAt(Item(IDC_RICH), area.right - 3, area.bottom - 3), RGB(255, 255, 204));
    // Everything else keeps the dialog's own colours.
    ::GetClientRect(Item(IDC_PRESS), &area);
    EXPECT_NE(PixelAt(Item(IDC_PRESS), 3, area.bottom / 2), RGB(255, 0, 0));
}

TEST_F(Dialogs, RichEditRendersRtf) {
    Open();
    ASSERT_TRUE(dialog.Rich.LoadRtf(R"({\rtf1\ansi Hello {\b bold} world\par Second line})"));
    // A paragraph mark reads back as a carriage return and a line feed. Characters 6 up to 10 are
    // the word "bold", which is selected next to check its format.
    EXPECT_EQ(dialog.Rich.GetText(), "Hello bold world\r\nSecond line");
    ::SendMessageA(dialog.Rich.m_hWnd, EM_SETSEL, 6, 10);
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD;
    ::SendMessageA(dialog.Rich.m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION,
                   reinterpret_cast<LPARAM>(&format));
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);
    // A text that is not RTF, here an empty one, is reported as a failure.
    EXPECT_FALSE(dialog.Rich.LoadRtf(""));
}

TEST_F(Dialogs, TooltipShowsTheTextOfItsControl) {
    Open();
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&dialog));
    ASSERT_TRUE(tip.AddTool(Item(IDC_PRESS), "Press me"));
    // The same tip serves two tools, told apart by window and number; this one is looked up again
    // below with its number 1.
    ASSERT_TRUE(tip.AddTool(&dialog.Link, "http://example.org/", nullptr, 1));
    tip.Activate(TRUE);
    EXPECT_EQ(tip.GetToolCount(), 2);
    EXPECT_EQ(tip.GetText(Item(IDC_PRESS)), "Press me");
    EXPECT_EQ(tip.GetText(dialog.Link.m_hWnd, 1), "http://example.org/");
    tip.UpdateTipText("Changed", Item(IDC_PRESS));
    EXPECT_EQ(tip.GetText(Item(IDC_PRESS)), "Changed");

    // The tip watches the control's mouse itself: resting the mouse there shows it. Other
    // programs of the test run may put windows or the mouse there too: on top, and again.
    tip.SendMessage(TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    ::SetWindowPos(dialog.m_hWnd, HWND_TOPMOST, 1150, 850, 0, 0, SWP_NOSIZE);
    RECT button;
    ::GetWindowRect(Item(IDC_PRESS), &button);
    // In screen coordinates, as setting the cursor needs them; the copy below is converted to the
    // button's own for the mouse message.
    POINT at = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    POINT client = at;
    ::ScreenToClient(Item(IDC_PRESS), &client);
    DWORD rested = 0;
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] {
            // The start value of 0 lets the first pass move the mouse at once. After that it is
            // repeated after 200 ms at the earliest, which leaves the tip its 10 ms delay to
            // appear.
            if (::GetTickCount() - rested >= 200) {
                ::SetCursorPos(at.x, at.y);
                ::PostMessageA(Item(IDC_PRESS), WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
                rested = ::GetTickCount();
            }
            return tip.IsWindowVisible() != FALSE;
        },
        20000, [this](MSG* msg) { return app.PreTranslateMessage(msg); }));
}

TEST_F(Dialogs, ComboAndSpinWrappersSpeakTheirControls) {
    Open();
    CComboBox& combo = dialog.Combo;
    // Starts from an empty list, so the indexes expected below count from 0.
    combo.ResetContent();
    EXPECT_EQ(combo.AddString("alpha"), 0);
    EXPECT_EQ(combo.AddString("beta"), 1);
    EXPECT_EQ(combo.AddString("gamma"), 2);
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.FindStringExact(-1, "beta"), 1);
    EXPECT_EQ(combo.FindStringExact(-1, "BETA"), 1); // the system ignores letter case
    EXPECT_EQ(combo.FindStringExact(-1, "bet"), CB_ERR);
    std::string text = "old";
    EXPECT_EQ(combo.GetLBText(2, text), 5);
    EXPECT_EQ(text, "gamma");
    // A failed read also empties the text, so an old value cannot pass for the item.
    EXPECT_EQ(combo.GetLBText(9, text), CB_ERR);
    EXPECT_EQ(text, "");
    combo.SetItemData(1, 77);
    combo.SetCurSel(2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(Text(IDC_COMBO), "gamma");
    // The result is the number of items left. The 77 set on "beta" at index 1 has to move with it
    // to index 0.
    EXPECT_EQ(combo.DeleteString(0), 2);
    EXPECT_EQ(combo.GetItemData(0), 77u);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);

    CSpinButtonCtrl& spin = dialog.Spin;
    EXPECT_EQ(spin.GetBuddy(), Item(IDC_SPIN_EDIT)); // the edit before it
    spin.SetRange32(-5, 500);
    int lower = 0, upper = 0;
    spin.GetRange32(lower, upper);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, 500);
    spin.SetPos32(250);
    EXPECT_EQ(spin.GetPos32(), 250);
    EXPECT_EQ(Text(IDC_SPIN_EDIT), "250");
    // Beyond the range set above, so the control stops at its upper limit of 500.
    spin.SetPos32(900);
    EXPECT_EQ(spin.GetPos32(), 500);
    // Returns the buddy it replaces; from then on the position is written to the number field.
    EXPECT_EQ(spin.SetBuddy(Item(IDC_NUMBER)), Item(IDC_SPIN_EDIT));
    spin.SetPos32(7);
    EXPECT_EQ(Text(IDC_NUMBER), "7");
}

} // namespace
