// The framework in real windows: binding and subclassing, dispatch tables, command routing,
// the menu and toolbar update passes, messages to descendants and the message loop.
#include "framework/frame.h"
#include "framework/view.h"
#include "framework/winapp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> Calls;

struct TestApp : CWinApp {
    TestApp() : CWinApp("FrameworkTest") {}
    int Idles = 0;
    // Idle passes begun (the calls with count 0), and the messages of the kind that asks for none.
    std::atomic<int> IdlePasses{0};
    std::atomic<int> QuietSeen{0};
    static constexpr UINT QUIET = WM_APP + 9;
    void OnShared() { Calls.push_back("app"); }
    void OnAppOnly() { Calls.push_back("app only"); }
    BOOL OnIdle(long count) override {
        ++Idles;
        if (count == 0)
            ++IdlePasses;
        return CWinApp::OnIdle(count);
    }
    BOOL IsIdleMessage(const MSG* msg) override {
        return msg->message != QUIET && CWinApp::IsIdleMessage(msg);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == QUIET)
            ++QuietSeen;
        return CWinApp::PreTranslateMessage(msg);
    }
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry TestApp::Entries[] = {
    dispatch::Command<&TestApp::OnShared>(100),
    dispatch::Command<&TestApp::OnAppOnly>(104),
};
const MessageMap TestApp::Map = {&CCmdTarget::Map, Entries};

struct TestView : CView {
    void OnDraw(CDC*) override {}
    void OnShared() { Calls.push_back("view"); }
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry TestView::Entries[] = {
    dispatch::Command<&TestView::OnShared>(100),
    dispatch::Command<&TestView::OnShared>(102),
};
const MessageMap TestView::Map = {&CWnd::Map, Entries};

// A base frame and a derived one: the derived table overrides an entry and adds a range; the
// rest falls back to the base's.
struct BaseFrame : CMDIFrameWnd {
    void OnBase() { Calls.push_back("base frame"); }
    void OnRenamed() { Calls.push_back("base renamed"); }
    LRESULT OnUser(WPARAM wParam, LPARAM) {
        Calls.push_back("base user " + std::to_string(wParam));
        return 11;
    }
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry BaseFrame::Entries[] = {
    dispatch::Command<&BaseFrame::OnBase>(100),
    dispatch::Command<&BaseFrame::OnRenamed>(110),
    dispatch::Msg<&BaseFrame::OnUser>(WM_USER + 50),
};
const MessageMap BaseFrame::Map = {&CMDIFrameWnd::Map, Entries};

struct DerivedFrame : BaseFrame {
    bool Checked = true;
    void OnRenamed() { Calls.push_back("derived renamed"); }
    void OnRange(UINT id) { Calls.push_back("range " + std::to_string(id)); }
    void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(Checked ? 1 : 0); }
    void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry DerivedFrame::Entries[] = {
    dispatch::Command<&DerivedFrame::OnRenamed>(110),
    dispatch::CommandRange<&DerivedFrame::OnRange>(4000, 4999),
    dispatch::Update<&DerivedFrame::OnUpdateChecked>(4000, 4999),
    dispatch::Update<&DerivedFrame::OnUpdateDisabled>(110),
};
const MessageMap DerivedFrame::Map = {&BaseFrame::Map, Entries};

struct ChildFrame : CMDIChildWnd {
    void OnChild() { Calls.push_back("child"); }
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry ChildFrame::Entries[] = {
    dispatch::Command<&ChildFrame::OnChild>(101),
};
const MessageMap ChildFrame::Map = {&CMDIChildWnd::Map, Entries};

class Framework : public ::testing::Test {
protected:
    void SetUp() override {
        Calls.clear();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                   nullptr, nullptr));
        ASSERT_NE(frame.m_hWndMDIClient, nullptr);
    }
    void Command(UINT id) { frame.SendMessage(WM_COMMAND, id, 0); }

    TestApp app;
    DerivedFrame frame;
};

TEST_F(Framework, TablesOverrideAndFallBackToTheirBase) {
    Command(110);  // derived entry wins over the base's
    Command(100);  // only the base has it
    Command(4321); // a range entry with its id
    EXPECT_EQ(frame.SendMessage(WM_USER + 50, 7), 11);
    EXPECT_EQ(Calls, (std::vector<std::string>{"derived renamed", "base frame", "range 4321",
                                               "base user 7"}));
}

// Points unpack signed (other monitors, the keyboard's context menu) from the low 32 bits only,
// and pack as the system does; sizes unpack unsigned.
TEST(PackedParams, PointsKeepTheirSignSizesDoNot) {
    struct Case {
        LPARAM Packed;
        POINT Point;
    } points[] = {
        {MAKELPARAM(-1, -1), {-1, -1}},
        {MAKELPARAM(-1700, 300), {-1700, 300}},
        {MAKELPARAM(200, -1080), {200, -1080}},
        {MAKELPARAM(32767, -32768), {32767, -32768}},
        {MAKELPARAM(0, 0), {0, 0}},
    };
    for (const Case& c : points) {
        SCOPED_TRACE(std::to_string(c.Point.x) + ", " + std::to_string(c.Point.y));
        POINT at = PointFromLParam(c.Packed);
        EXPECT_EQ(at.x, c.Point.x);
        EXPECT_EQ(at.y, c.Point.y);
        EXPECT_EQ(LParamFromPoint(c.Point), c.Packed);
        // A sender that sign-extended the 32 bits gives the same point.
        POINT extended = PointFromLParam(static_cast<LPARAM>(static_cast<int32_t>(c.Packed)));
        EXPECT_EQ(extended.x, c.Point.x);
        EXPECT_EQ(extended.y, c.Point.y);
    }
    SIZE wide = SizeFromLParam(MAKELPARAM(40000, 65535));
    EXPECT_EQ(wide.cx, 40000);
    EXPECT_EQ(wide.cy, 65535);
}

TEST_F(Framework, CommandsRouteFrameThenChildViewThenApplication) {
    ChildFrame child;
    ASSERT_TRUE(
        child.Create(nullptr, "child", WS_VISIBLE | WS_OVERLAPPEDWINDOW, {0, 0, 200, 150}, &frame));
    TestView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                              child.GetSafeHwnd(), nullptr));
    child.SetActiveView(&view);
    ASSERT_EQ(frame.MDIGetActive(), &child);

    Command(100); // frame, view and application have it: the frame's own first
    Command(101); // the active child frame
    Command(102); // its view
    Command(104); // the application
    EXPECT_FALSE(frame.OnCmdMsg(105, nullptr));
    EXPECT_EQ(Calls, (std::vector<std::string>{"base frame", "child", "view", "app only"}));
}

TEST_F(Framework, MenuUpdatePassChecksGreysAndLeavesSubmenuItems) {
    HMENU popup = ::CreatePopupMenu();
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuA(sub, MF_STRING, 4001, "first of sub");
    ::AppendMenuA(popup, MF_STRING, 4002, "ranged");
    ::AppendMenuA(popup, MF_STRING, 110, "disabled by its handler");
    ::AppendMenuA(popup, MF_STRING, 100, "command without update handler");
    ::AppendMenuA(popup, MF_STRING, 777, "no handler anywhere");
    ::AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");

    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    auto state = [&](int pos) {
        return ::GetMenuState(popup, static_cast<UINT>(pos), MF_BYPOSITION);
    };
    EXPECT_TRUE(state(0) & MF_CHECKED);
    EXPECT_TRUE(state(1) & MF_GRAYED);
    EXPECT_FALSE(state(2) & MF_GRAYED);
    EXPECT_TRUE(state(3) & MF_GRAYED);                 // the frame greys what nobody handles
    EXPECT_FALSE(state(5) & (MF_GRAYED | MF_CHECKED)); // a submenu updates through 4001 only

    frame.Checked = false;
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_FALSE(state(0) & MF_CHECKED);
    ::DestroyMenu(popup);
}

TEST_F(Framework, ToolbarButtonsUpdateOnIdleAndRunEndsWithTheQuitCode) {
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, {0, 0, 0, 0},
                             AFX_IDW_TOOLBAR));
    TBBUTTON buttons[3] = {};
    const int ids[] = {4005, 110, 777};
    for (int i = 0; i < 3; ++i) {
        buttons[i].idCommand = ids[i];
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].iBitmap = I_IMAGENONE;
    }
    bar.SendMessage(TB_ADDBUTTONSA, 3, reinterpret_cast<LPARAM>(buttons));
    app.m_pMainWnd = &frame;
    frame.ShowWindow(SW_SHOW);
    // The quit comes only after the queue has run empty once.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        ::PostQuitMessage(7);
    });
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(app.Run(), 7);
    EXPECT_GT(app.Idles, 0);
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONCHECKED, 4005));
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, 110));
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, 777));
    app.m_pMainWnd = nullptr;
}

// The frame updates its toolbars through their objects: a bar deleted before its frame is no
// longer reached by the idle pass, one made again is updated once, and a bar that outlives its
// frame does not reach back into it (the checking heap sees either).
TEST_F(Framework, IdlePassReachesTheBarsThatLiveAndOnlyThose) {
    auto makeBar = [this](CToolBar& bar) {
        if (!bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, {0, 0, 0, 0},
                          AFX_IDW_TOOLBAR))
            return false;
        TBBUTTON button = {};
        button.idCommand = 4005; // checked by the frame's update handler
        button.fsState = TBSTATE_ENABLED;
        button.iBitmap = I_IMAGENONE;
        return bar.SendMessage(TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button)) != 0;
    };
    frame.ShowWindow(SW_SHOW);
    auto* gone = new CToolBar;
    ASSERT_TRUE(makeBar(*gone));
    delete gone;
    CToolBar kept;
    ASSERT_TRUE(makeBar(kept));
    kept.DestroyWindow();
    ASSERT_TRUE(makeBar(kept));
    frame.SendMessage(WM_IDLEUPDATECMDUI);
    EXPECT_TRUE(kept.SendMessage(TB_ISBUTTONCHECKED, 4005));

    auto* shortFrame = new DerivedFrame;
    ASSERT_TRUE(shortFrame->CreateEx(0, nullptr, "short", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                     nullptr, nullptr));
    CToolBar outliving;
    ASSERT_TRUE(outliving.CreateEx(shortFrame, TBSTYLE_FLAT, WS_CHILD | CBRS_TOP, {0, 0, 0, 0},
                                   AFX_IDW_TOOLBAR));
    delete shortFrame;
    EXPECT_EQ(outliving.m_hWnd, nullptr);
}

// A message that the application marks as asking for no idle pass (a camera's picture, many a
// second, changes nothing a bar shows) is followed by none; any other message still is.
TEST_F(Framework, IdlePassFollowsOnlyTheMessagesThatAskForIt) {
    app.m_pMainWnd = &frame;
    frame.ShowWindow(SW_SHOW);
    HWND target = frame.m_hWnd;
    DWORD gui = ::GetCurrentThreadId();
    int quietIdles = -1;
    bool idleAfterOther = false;
    std::thread sender([&] {
        auto waitFor = [](auto condition) {
            for (DWORD start = ::GetTickCount(); !condition();) {
                if (::GetTickCount() - start > 20000)
                    return false;
                ::Sleep(1);
            }
            return true;
        };
        // Once the loop is running and idle; then one message at a time, the queue running
        // empty between them.
        if (waitFor([&] { return app.IdlePasses > 0; })) {
            int before = app.IdlePasses;
            for (int i = 1; i <= 30; ++i) {
                ::PostMessageA(target, TestApp::QUIET, 0, 0);
                if (!waitFor([&] { return app.QuietSeen >= i; }))
                    break;
                ::Sleep(2);
            }
            quietIdles = app.IdlePasses - before;
            before = app.IdlePasses;
            ::PostMessageA(target, WM_APP + 10, 0, 0);
            idleAfterOther = waitFor([&] { return app.IdlePasses > before; });
        }
        ::PostThreadMessageA(gui, WM_QUIT, 3, 0);
    });
    EXPECT_EQ(app.Run(), 3);
    sender.join();
    EXPECT_EQ(app.QuietSeen, 30);
    EXPECT_GE(quietIdles, 0);
    EXPECT_LE(quietIdles, 2) << "idle passes after 30 messages that ask for none";
    EXPECT_TRUE(idleAfterOther);
    app.m_pMainWnd = nullptr;
}

// A steady stream of posted messages must not hold back timers and paints: the loop gives them
// their turn while the stream goes on.
TEST_F(Framework, RunGivesTimersAndPaintsTheirTurnUnderAStreamOfPostedMessages) {
    static int paints = 0;
    static int ticks = 0;
    static std::atomic<bool> flooding{true};
    paints = ticks = 0;
    flooding = true;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            ::BeginPaint(hwnd, &ps);
            ::EndPaint(hwnd, &ps);
            ++paints;
            return 0;
        }
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    };
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "LumoPaintCounter";
    ::RegisterClassA(&wc);
    HWND painted = ::CreateWindowA("LumoPaintCounter", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                   nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(painted, nullptr);
    ::UpdateWindow(painted);
    paints = 0;

    // The stream ends by itself after twenty seconds, time enough for a loaded machine; the
    // timer ends it sooner, if it runs.
    HWND target = frame.m_hWnd;
    std::thread stream([target] {
        DWORD end = ::GetTickCount() + 20000;
        while (flooding && static_cast<LONG>(::GetTickCount() - end) < 0)
            ::PostMessageA(target, WM_APP + 7, 0, 0);
        flooding = false;
    });
    static HWND toInvalidate = painted;
    toInvalidate = painted;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        ++ticks;
        ::InvalidateRect(toInvalidate, nullptr, FALSE);
        if (ticks == 5 || !flooding) {
            ::KillTimer(nullptr, id);
            ::PostQuitMessage(ticks == 5 && flooding ? 5 : 0);
            flooding = false;
        }
    });
    ASSERT_NE(timer, 0u);
    int code = app.Run();
    stream.join();
    EXPECT_EQ(code, 5) << ticks << " ticks while the stream ran";
    EXPECT_GE(paints, 3);
    ::DestroyWindow(painted);
}

struct Recorder : CWnd {
    explicit Recorder(std::string name) : Name(std::move(name)) {}
    std::string Name;
    bool PreSubclassed = false;
    bool NcDestroyed = false;
    LRESULT OnApply(WPARAM, LPARAM) {
        Calls.push_back(Name);
        return 0;
    }
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam) {
        Calls.push_back(Name + " text");
        return Default(WM_SETTEXT, wParam, lParam); // the subclassed procedure stores it
    }

protected:
    void PreSubclassWindow() override { PreSubclassed = true; }
    void PostNcDestroy() override { NcDestroyed = true; }

public:
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry Recorder::Entries[] = {
    dispatch::Msg<&Recorder::OnApply>(WM_USER + 1),
    dispatch::Msg<&Recorder::OnSetText>(WM_SETTEXT),
};
const MessageMap Recorder::Map = {&CWnd::Map, Entries};

TEST_F(Framework, DescendantsDeepAndPermanentOnly) {
    Recorder a("a"), b("b"), d("d"), e("e");
    CWnd control;
    HWND top = frame.GetSafeHwnd();
    ASSERT_TRUE(a.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 5, 5, top, nullptr));
    ASSERT_TRUE(b.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 5, 5, a.GetSafeHwnd(), nullptr));
    // A window of no object of ours, with one of ours inside.
    HWND raw =
        ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    ASSERT_TRUE(d.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 5, 5, raw, nullptr));
    // A system control bound to an object of ours (as the bars are), with one of ours inside:
    // the program's WM_USER messages mean something else to the control (SB_SETTEXT for
    // WM_USER + 1 in a status bar).
    ASSERT_TRUE(control.CreateEx(0, STATUSCLASSNAMEA, "", WS_CHILD, 0, 0, 50, 20, top, nullptr));
    ASSERT_TRUE(
        e.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 5, 5, control.GetSafeHwnd(), nullptr));
    ::SendMessageA(control.GetSafeHwnd(), SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Ready"));

    frame.SendMessageToDescendants(WM_USER + 1, 0, 0, TRUE, TRUE);
    std::vector<std::string> deep = Calls;
    std::sort(deep.begin(), deep.end());
    EXPECT_EQ(deep, (std::vector<std::string>{"a", "b", "d", "e"}));
    char text[16] = "";
    ::SendMessageA(control.GetSafeHwnd(), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Ready");

    Calls.clear();
    frame.SendMessageToDescendants(WM_USER + 1, 0, 0, FALSE, TRUE);
    EXPECT_EQ(Calls, (std::vector<std::string>{"a"}));
    ::DestroyWindow(raw);
}

TEST_F(Framework, SubclassedWindowIsBoundUntilItsLastMessage) {
    HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 50, 20, frame.GetSafeHwnd(),
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    {
        Recorder wnd("edit");
        ASSERT_TRUE(wnd.SubclassWindow(edit));
        EXPECT_TRUE(wnd.PreSubclassed);
        EXPECT_EQ(CWnd::FromHandlePermanent(edit), &wnd);
        EXPECT_FALSE(wnd.SubclassWindow(edit)); // bound once only
        ::SetWindowTextA(edit, "hello");
        char text[16] = "";
        ::GetWindowTextA(edit, text, sizeof text);
        EXPECT_STREQ(text, "hello");
        EXPECT_EQ(Calls, (std::vector<std::string>{"edit text"}));
        // Binding is by window property: the user data stays the program's.
        EXPECT_EQ(::GetWindowLongPtrA(edit, GWLP_USERDATA), 0);

        ::DestroyWindow(edit);
        EXPECT_TRUE(wnd.NcDestroyed);
        EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
        EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
    }
}

// The thread that runs a subclassed control finds its object without the window property, but
// the property stays the truth: every thread finds the object, and a window let go of by another
// thread is not found any more on its own.
TEST_F(Framework, SubclassedWindowIsFoundFromEveryThreadUntilAnyOneLetsGo) {
    HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 50, 20, frame.GetSafeHwnd(),
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    auto fromOtherThread = [edit] {
        CWnd* found = nullptr;
        std::thread([&] { found = CWnd::FromHandlePermanent(edit); }).join();
        return found;
    };
    {
        Recorder first("first");
        ASSERT_TRUE(first.SubclassWindow(edit));
        EXPECT_EQ(CWnd::FromHandlePermanent(edit), &first);
        EXPECT_EQ(fromOtherThread(), &first);
        HWND released = nullptr;
        std::thread([&] { released = first.UnsubclassWindow(); }).join();
        EXPECT_EQ(released, edit);
        EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
        EXPECT_EQ(fromOtherThread(), nullptr);
    }
    // Bound again after the first object has gone: the new one, and only while it is bound.
    Recorder second("second");
    ASSERT_TRUE(second.SubclassWindow(edit));
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), &second);
    ::SetWindowTextA(edit, "again");
    EXPECT_EQ(Calls, (std::vector<std::string>{"second text"}));
    ::DestroyWindow(edit);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
    EXPECT_EQ(second.GetSafeHwnd(), nullptr);
}

// Tokens a window is sent in its messages, as a camera view is sent its frame buffers; the
// window gives back what is still queued when it ends.
int TokensOut = 0;
constexpr UINT WM_TOKEN = WM_USER + 7;

struct TokenWindow : CWnd {
    explicit TokenWindow(bool destroysWindow) : DestroysWindow(destroysWindow) {}
    // The lifetime rule: a class whose WM_DESTROY handling must run ends its window in its own
    // destructor, where the object is still whole.
    ~TokenWindow() override {
        if (DestroysWindow)
            DestroyWindowInDestructor();
    }
    bool DestroysWindow;
    void Send() {
        ++TokensOut;
        PostMessage(WM_TOKEN, reinterpret_cast<WPARAM>(new int(7)));
    }
    LRESULT OnToken(WPARAM wParam, LPARAM) {
        delete reinterpret_cast<int*>(wParam);
        --TokensOut;
        return 0;
    }
    LRESULT OnDestroy(WPARAM, LPARAM) {
        MSG msg;
        while (::PeekMessageA(&msg, m_hWnd, WM_TOKEN, WM_TOKEN, PM_REMOVE))
            OnToken(msg.wParam, msg.lParam);
        return 0;
    }
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry TokenWindow::Entries[] = {
    dispatch::Msg<&TokenWindow::OnToken>(WM_TOKEN),
    dispatch::Msg<&TokenWindow::OnDestroy>(WM_DESTROY),
};
const MessageMap TokenWindow::Map = {&CWnd::Map, Entries};

TEST(WindowLifetime, ObjectDeletedBeforeItsWindow) {
    // Following the rule, the window's clean-up runs whichever goes first.
    for (bool objectFirst : {false, true}) {
        SCOPED_TRACE(objectFirst ? "object first" : "window first");
        TokensOut = 0;
        auto* wnd = new TokenWindow(true);
        ASSERT_TRUE(wnd->CreateEx(0, nullptr, "tokens", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        HWND hWnd = wnd->GetSafeHwnd();
        for (int i = 0; i < 3; ++i)
            wnd->Send();
        if (!objectFirst) {
            wnd->DestroyWindow();
            EXPECT_EQ(wnd->GetSafeHwnd(), nullptr);
        }
        delete wnd;
        EXPECT_FALSE(::IsWindow(hWnd));
        EXPECT_EQ(TokensOut, 0);
    }

    // A subclassed control whose object goes first still ends through its own procedure, and
    // the object lets go of it there.
    HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(edit, nullptr);
    auto* bound = new CWnd;
    ASSERT_TRUE(bound->SubclassWindow(edit));
    delete bound;
    EXPECT_FALSE(::IsWindow(edit));
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);

    // Against the rule the derived part is gone when ~CWnd ends the window: its WM_DESTROY
    // handling cannot run, and the queued tokens are lost with the messages.
    TokensOut = 0;
    auto* careless = new TokenWindow(false);
    ASSERT_TRUE(careless->CreateEx(0, nullptr, "lost", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND lost = careless->GetSafeHwnd();
    careless->Send();
    delete careless;
    EXPECT_FALSE(::IsWindow(lost));
    EXPECT_EQ(TokensOut, 1);
}

// A view that deletes itself after its window's last message, and follows the lifetime rule.
int ViewDestructions = 0;
struct SelfDeletingView : CView {
    SelfDeletingView() { AutoDelete = TRUE; }
    ~SelfDeletingView() override {
        ++ViewDestructions;
        DestroyWindowInDestructor();
    }
    void OnDraw(CDC*) override {}
};

TEST(WindowLifetime, SelfDeletingObjectEndsOnceWhicheverGoesFirst) {
    for (bool objectFirst : {false, true}) {
        SCOPED_TRACE(objectFirst ? "object first" : "window first");
        ViewDestructions = 0;
        auto* view = new SelfDeletingView;
        ASSERT_TRUE(view->CreateEx(0, nullptr, "view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        HWND hWnd = view->GetSafeHwnd();
        if (objectFirst)
            delete view; // its window's end must not delete it a second time
        else
            ::DestroyWindow(hWnd); // the window's end deletes it
        EXPECT_FALSE(::IsWindow(hWnd));
        EXPECT_EQ(ViewDestructions, 1);
    }
}

// A window that ends during its own messages: a click whose handling sends the close, as a
// close box's click sends SC_CLOSE, and a close that destroys the window (and so deletes the
// object) or lets an owner delete the object outright.
std::vector<std::string> Ending;
constexpr UINT WM_CLICK = WM_USER + 8;
constexpr UINT WM_CLOSE_NOW = WM_USER + 9;
struct EndingWindow : CWnd {
    explicit EndingWindow(bool ownerDeletes) : OwnerDeletes(ownerDeletes) {}
    ~EndingWindow() override { Ending.push_back("deleted"); }
    bool OwnerDeletes;
    std::string Name = "whole";
    LRESULT OnClick(WPARAM, LPARAM) {
        bool ownerDeletes = OwnerDeletes;
        SendMessage(WM_CLOSE_NOW);
        if (ownerDeletes) // gone: nothing of it may be used here either
            return 0;
        // Still whole, its window gone.
        Ending.push_back("after close: " + Name + (m_hWnd ? " bound" : " unbound"));
        return Default();
    }
    LRESULT OnCloseNow(WPARAM, LPARAM) {
        if (OwnerDeletes)
            delete this;
        else
            DestroyWindow();
        return 0;
    }
    void PostNcDestroy() override {
        Ending.push_back("post nc destroy");
        delete this;
    }
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry EndingWindow::Entries[] = {
    dispatch::Msg<&EndingWindow::OnClick>(WM_CLICK),
    dispatch::Msg<&EndingWindow::OnCloseNow>(WM_CLOSE_NOW),
};
const MessageMap EndingWindow::Map = {&CWnd::Map, Entries};

// On the test program's checking heap a write into the deleted object would end the test.
TEST(WindowLifetime, AnObjectEndingDuringItsOwnMessagesIsDeletedAfterTheOutermost) {
    for (bool ownerDeletes : {false, true}) {
        SCOPED_TRACE(ownerDeletes ? "owner deletes" : "window destroyed");
        Ending.clear();
        auto* wnd = new EndingWindow(ownerDeletes);
        ASSERT_TRUE(wnd->CreateEx(0, nullptr, "ending", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        HWND hWnd = wnd->GetSafeHwnd();
        ::SendMessageA(hWnd, WM_CLICK, 0, 0);
        EXPECT_FALSE(::IsWindow(hWnd));
        if (ownerDeletes)
            EXPECT_EQ(Ending, (std::vector<std::string>{"deleted"}));
        else
            EXPECT_EQ(Ending, (std::vector<std::string>{"after close: whole unbound",
                                                        "post nc destroy", "deleted"}));
    }
}

} // namespace
