// The fatal-error reports and the message-box seam every modal box goes through.
#include "app_test_support.h"

#include "shell/lumo_app.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

using namespace apptest;

namespace {

using FatalReports = AppTest;

// With FALSE as the exit argument the reports return to the caller, so several can be made in one
// test and read back from Boxes.
TEST_F(FatalReports, TextsCaptionsAndIconWithoutOwner) {
    CLumoApp::FatalError(109, "Another instance is running but could not be found", FALSE);
    char system[256] = "";
    // The expected text is asked from Windows with the same language setting, since its wording
    // depends on the system's language.
    ASSERT_GT(::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               ERROR_NOT_ENOUGH_MEMORY, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                               system, sizeof system, nullptr),
              0u);
    CLumoApp::FatalSystemError(442, FALSE, ERROR_NOT_ENOUGH_MEMORY);
    // Bit 29 marks codes defined by applications, for which Windows has no text. The report then
    // shows the code itself in lower-case hex.
    CLumoApp::FatalSystemError(7, FALSE, 0x2000ABCD); // no system text for it

    ASSERT_EQ(Boxes.size(), 3u); // and the program went on after each
    EXPECT_EQ(Boxes[0].Text,
              "Fatal error: (109) Another instance is running but could not be found");
    EXPECT_EQ(Boxes[0].Caption, "Fatal error");
    EXPECT_EQ(Boxes[1].Text, std::string("Lumo Fatal error: (442) ") + system);
    EXPECT_EQ(Boxes[2].Text, "Lumo Fatal error: (7) 2000abcd");
    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ(Boxes[i].Caption, "Lumo Fatal error");
    for (const MessageBoxCall& box : Boxes) {
        EXPECT_EQ(box.Owner, nullptr);
        EXPECT_EQ(box.Type, FatalBoxType);
    }
}

TEST_F(FatalReports, LongTextsAreCutAtTheBuffer) {
    const std::string longText(1000, 'x');
    CLumoApp::FatalError(INT_MIN, longText.c_str(), FALSE);
    CLumoApp::FatalError(1, nullptr, FALSE);
    ASSERT_EQ(Boxes.size(), 2u);
    const std::string head = "Fatal error: (-2147483648) ";
    // The whole text holds at most 255 characters. The head takes 27 of them here, so 228 of the
    // 1000 x's remain.
    EXPECT_EQ(Boxes[0].Text, head + longText.substr(0, 255 - head.size()));
    // A null text is treated as an empty one, and the head keeps its trailing space.
    EXPECT_EQ(Boxes[1].Text, "Fatal error: (1) ");
}

TEST_F(FatalReports, ExitNowEndsTheProcessWithCodeOne) {
    // The report ends its process, so it runs in a child; the exit code and the recorded boxes are
    // what the test can still see of it.
    ChildResult child = RunChild("fatal-exit");
    EXPECT_EQ(child.ExitCode, 1u);
    ASSERT_EQ(child.Boxes.size(), 2u);
    EXPECT_EQ(child.Boxes[0].Text,
              "Fatal error: (109) Another instance is running but could not be found");
    // The standard process exit: static objects are destroyed after the box.
    EXPECT_EQ(child.Boxes[1].Text, "static objects destroyed");

    child = RunChild("fatal-system-exit");
    EXPECT_EQ(child.ExitCode, 1u);
    ASSERT_EQ(child.Boxes.size(), 1u);
    // Just the start is compared, because the rest is the system's own message.
    EXPECT_EQ(child.Boxes[0].Text.rfind("Lumo Fatal error: (442) ", 0), 0u) << child.Boxes[0].Text;
    EXPECT_EQ(child.Boxes[0].Caption, "Lumo Fatal error");
}

// The real box, shown by a child whose own window is always on top: the box must come up above
// it, or the program would look hung with its only way out covered.
TEST(FatalReportOnScreen, ComesUpTopMostWithoutOwnerAboveAnAlwaysOnTopWindow) {
    PROCESS_INFORMATION process = {};
    std::string log;
    ASSERT_TRUE(StartRecorded("", "--child=fatal-on-screen", &process, &log));
    HWND box = nullptr;
    size_t boxRank = 0;
    // If the always-on-top window is never found this stays 0, and the comparison of ranks below
    // fails instead of passing by accident.
    size_t topRank = 0;
    // Up to 400 looks with waits of 50 ms give the box about 20 seconds to appear. The wait is on
    // the child's handle, so a child that ends early stops the loop at once.
    for (int i = 0; i < 400 && !box; ++i) {
        std::vector<ProcessWindow> windows = ProcessWindows(process.dwProcessId);
        for (size_t rank = 0; rank < windows.size(); ++rank) {
            if (!::IsWindowVisible(windows[rank].Window))
                continue;
            if (windows[rank].Title == "Fatal error") {
                box = windows[rank].Window;
                boxRank = rank;
            } else if (windows[rank].Title == "always on top") {
                topRank = rank;
            }
        }
        if (!box && ::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    ASSERT_NE(box, nullptr) << "no box on screen";
    EXPECT_TRUE(::GetWindowLongPtrA(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
    // ProcessWindows lists from the top of the z-order, so the smaller rank is the window in
    // front.
    EXPECT_LT(boxRank, topRank) << "the box is behind the always-on-top window";
    // Its OK button ends the program.
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 1u);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ::DeleteFileA(log.c_str());
}

// The record file: what a child process's boxes leave behind, and the answers they get.
TEST(MessageBoxSeam, RecordFileKeepsEveryBoxAndAnswersIt) {
    char dir[MAX_PATH] = "";
    char log[MAX_PATH] = "";
    ::GetTempPathA(sizeof dir, dir);
    // GetTempFileNameA creates the file as well as naming it. It is deleted again so that the log
    // starts out missing and just the unique name is used.
    ASSERT_NE(::GetTempFileNameA(dir, "box", 0, log), 0u);
    ::DeleteFileA(log);
    ::SetEnvironmentVariableA("LUMO_MSGBOX_LOG", log);
    // The C runtime keeps its own copy of the environment.
    _putenv_s("LUMO_MSGBOX_LOG", log);

    struct Case {
        UINT Type;
        int Answer;
    };
    // The default button decides the answer: MB_DEFBUTTON2 on an OK/Cancel box gives Cancel, and a
    // box without such a flag gives its first button.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY}, // no third button: the first answers
    };
    // Line breaks, a tab and a backslash have to come back from the record file unchanged, and a
    // lone \n must stay distinct from \r\n.
    const std::string text = "line one\nline\ttwo \\ end\r\n";
    // A made-up handle is enough, as the test just compares the value that the log gives back.
    HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    for (const Case& c : cases)
        EXPECT_EQ(LumoMessageBox(owner, text.c_str(), "Caption", c.Type), c.Answer) << c.Type;
    // 7 is IDNO, while this box would otherwise answer IDYES, so the result shows that the
    // variable wins over the default button.
    _putenv_s("LUMO_MSGBOX_ANSWER", "7");
    EXPECT_EQ(LumoMessageBox(nullptr, "answered", "by the environment", MB_YESNO), 7);
    // An empty value removes the variable from the C runtime's environment, so the next box is
    // answered by its default button again.
    _putenv_s("LUMO_MSGBOX_ANSWER", "");
    // Boxes without a caption of their own carry the application's name.
    EXPECT_EQ(AfxMessageBox("from the application", MB_OK), IDOK);
    _putenv_s("LUMO_MSGBOX_LOG", "");
    ::SetEnvironmentVariableA("LUMO_MSGBOX_LOG", nullptr);

    std::vector<MessageBoxCall> calls;
    ASSERT_TRUE(ReadMessageBoxLog(log, &calls));
    ::DeleteFileA(log);
    // The two extra records are the box answered by the environment and the one from
    // AfxMessageBox.
    ASSERT_EQ(calls.size(), std::size(cases) + 2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(calls[i].Text, text);
        EXPECT_EQ(calls[i].Caption, "Caption");
        EXPECT_EQ(calls[i].Type, cases[i].Type);
        EXPECT_EQ(calls[i].Owner, owner);
    }
    EXPECT_EQ(calls[std::size(cases)].Caption, "by the environment");
    EXPECT_EQ(calls.back().Text, "from the application");
    EXPECT_EQ(calls.back().Caption, "Lumo");
}

TEST(MessageBoxSeam, HookSeesTheBoxAndGivesTheAnswer) {
    std::vector<MessageBoxCall> seen;
    SetMessageBoxHook([&seen](const MessageBoxCall& call) {
        seen.push_back(call);
        return IDRETRY;
    });
    int answer = LumoMessageBox(nullptr, "text", "caption", MB_RETRYCANCEL | MB_ICONWARNING);
    // The hook holds a reference to the local vector, so it must be taken out before this test
    // returns.
    SetMessageBoxHook({});
    EXPECT_EQ(answer, IDRETRY);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text, "text");
    EXPECT_EQ(seen[0].Caption, "caption");
    EXPECT_EQ(seen[0].Type, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING));
}

} // namespace
