// lumo.exe: the application object does everything; the entry point only runs it.
#include "app/lumo_app.h"
#include "display/frame_counters.h"

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    theApp.m_nCmdShow = showCommand;
    // The benchmarks watch what the camera views do through this file; nothing else reads it.
    if (const char* path = std::getenv("LUMO_FRAME_COUNTERS"))
        PublishFrameCounters(path);
    if (!theApp.InitInstance())
        return 0;
    return theApp.Run();
}
