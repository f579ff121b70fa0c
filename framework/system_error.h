// The system's own sentence for a Win32 error code.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// FormatMessage's text for the error, in the default language, into text (always terminated);
// false when the system has no text for it or the text does not fit.
bool SystemErrorText(DWORD error, char* text, size_t size);

// The same as one line for a report: without the line break the system ends it with, or
// "error N" when the system has no text.
std::string SystemErrorLine(DWORD error);
