#include "framework/system_error.h"

#include <cstdio>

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

std::string SystemErrorLine(DWORD error) {
    char text[256];
    if (!SystemErrorText(error, text, sizeof text))
        std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(error));
    std::string line = text;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}
