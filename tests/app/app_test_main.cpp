// The tests' entry point. Run as "--child=NAME ARG" the program is a child that some test
// started to watch a path which ends the process; otherwise it runs the tests.
#include "shell/lumo_app.h"
#include "app_test_support.h"
#include "framework/msgbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Destroyed by the standard process exit; its box shows that static objects still go.
struct ExitWitness {
    ~ExitWitness() { LumoMessageBox(nullptr, "static objects destroyed", "exit", MB_OK); }
};

int RunChild(const std::string& name, const char* arg) {
    theApp.SetRegistryKey("Orvanta");
    if (name == "load") {
        theApp.Store.LoadSettings();
        return 0;
    }
    if (name == "save") {
        // Saves what the registry holds; arg: the profile write that fails (none when absent).
        theApp.Store.LoadSettings();
        theApp.FailProfileWrite(arg ? std::atoi(arg) : 0);
        theApp.SaveSettings(TRUE);
        return 0;
    }
    if (name == "save-by-turns") {
        // Saves the two turns' lists one after the other until it is ended; the event named by
        // arg is set when the first save begins.
        HANDLE begun = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, arg ? arg : "");
        if (!begun)
            return 4;
        for (int turn = 2;; turn = 3 - turn) {
            apptest::MakeSaveTurn(turn, &theApp.CameraList);
            ::SetEvent(begun);
            theApp.Store.SaveCameras();
        }
    }
    if (name == "fatal-exit") {
        static ExitWitness witness;
        (void)witness;
        CLumoApp::FatalError(109, "Another instance is running but could not be found", TRUE);
        return 0;
    }
    if (name == "fatal-on-screen") {
        // The box is shown for real, above a window that is always on top.
        _putenv_s("LUMO_MSGBOX_LOG", "");
        HWND top =
            ::CreateWindowExA(WS_EX_TOPMOST, "STATIC", "always on top", WS_POPUP | WS_VISIBLE, 0, 0,
                              400, 300, nullptr, nullptr, nullptr, nullptr);
        if (!top)
            return 4;
        CLumoApp::FatalError(109, "Another instance is running but could not be found", TRUE);
        return 0;
    }
    if (name == "fatal-system-exit") {
        CLumoApp::FatalSystemError(442, TRUE, ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    const char prefix[] = "--child=";
    if (argc >= 2 && std::strncmp(argv[1], prefix, sizeof prefix - 1) == 0)
        return RunChild(argv[1] + sizeof prefix - 1, argc >= 3 ? argv[2] : nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
