// A DLL that someone put beside lumo.exe under the name of a system DLL: loaded, it leaves a file
// named after itself with ".loaded" appended, and refuses to load.
#include <windows.h>

#include <cstring>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char path[MAX_PATH + 8] = "";
    DWORD length = ::GetModuleFileNameA(self, path, MAX_PATH);
    std::strcpy(path + length, ".loaded");
    HANDLE marker = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (marker != INVALID_HANDLE_VALUE)
        ::CloseHandle(marker);
    return FALSE;
}
