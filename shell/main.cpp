// lumo.exe: the application object does everything; the entry point only runs it.
#include "shell/lumo_app.h"
#include "display/frame_counters.h"

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // Before any DLL is loaded by name (the rich edit library, those the system's own DLLs
    // load): from the system folder only, never from the program's folder or the current one,
    // where someone may have put a DLL of the same name.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    theApp.m_nCmdShow = showCommand;
    // The benchmarks watch what the camera views do through this file; nothing else reads it.
    if (const char* path = std::getenv("LUMO_FRAME_COUNTERS"))
        PublishFrameCounters(path);
    if (!theApp.InitInstance())
        return 0;
    return theApp.Run();
}
