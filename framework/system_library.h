// DLLs of the system that Windows does not always take from its own folder (they are not among
// its known DLLs), loaded from that folder only: a DLL of the same name beside the program, in a
// Downloads folder say, is never loaded in their place.
#pragma once

#include <windows.h>

// The DLL from the system folder, kept loaded for the process's life; null when it is missing.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A function of a DLL from the system folder, as the type of its declaration
// (decltype(&::Function)); null when the DLL or the function is missing.
template <class Function> Function SystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = LoadSystemLibrary(library);
    FARPROC found = module ? ::GetProcAddress(module, name) : nullptr;
    // Through the one function type that converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}
