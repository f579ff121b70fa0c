// The tests' entry point. Run as "--child=NAME" the program is a copy of lumo.exe that a test
// drives from outside; otherwise it runs the tests.
#include "shell/lumo_app.h"
#include "framework/msgbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Made before the application object and so destroyed after it, at the very end of the process:
// says whether the tray icon the program showed outlived it.
struct TrayWitness {
    NOTIFYICONDATAA Icon = {};
    bool Armed = false;
    ~TrayWitness() {
        if (Armed)
            LumoMessageBox(nullptr,
                           ::Shell_NotifyIconA(NIM_MODIFY, &Icon) ? "tray icon left"
                                                                  : "tray icon gone",
                           "exit", MB_OK);
    }
};
TrayWitness trayWitness __attribute__((init_priority(1000)));

int RunChild(const std::string& name) {
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    if (name == "second") // a second copy: the test holds the mutex and may show a window
        return theApp.InitInstance() ? 10 : 0;
    if (name == "run") {
        // Other test programs hold the mutex too; this child is the first copy.
        theApp.MutexError = 0;
        if (!theApp.InitInstance())
            return 20;
        if (theApp.Minimize > 0) {
            trayWitness.Icon = theApp.TrayIconData;
            trayWitness.Armed = true;
        }
        return theApp.Run();
    }
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    const char prefix[] = "--child=";
    if (argc >= 2 && std::strncmp(argv[1], prefix, sizeof prefix - 1) == 0)
        return RunChild(argv[1] + sizeof prefix - 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
