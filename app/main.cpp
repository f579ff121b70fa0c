// lumo.exe: the application object does everything; the entry point only runs it.
#include "app/lumo_app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    theApp.m_nCmdShow = showCommand;
    if (!theApp.InitInstance())
        return 0;
    return theApp.Run();
}
