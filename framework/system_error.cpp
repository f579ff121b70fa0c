#include "framework/system_error.h"

bool SystemErrorText(DWORD error, char* text, size_t size) {
    if (size == 0)
        return false;
    text[0] = 0;
    // Without IGNORE_INSERTS a system text with %1 placeholders would read arguments we never
    // pass. A text longer than the buffer fails.
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                                    static_cast<DWORD>(size), nullptr);
    text[size - 1] = 0;
    return length > 0;
}
