// The DPI a window is shown at, and the frames and fonts that go with it. Under per-monitor DPI
// awareness every window has the DPI of its monitor, while the system's plain metrics are those
// of the DPI the program started at. The per-DPI functions of newer Windows are looked up at run
// time, so the program still starts where they are missing, with the system's DPI throughout.
#pragma once

#include <windows.h>

// The window's DPI; the system's for no window, and 96 when the system says nothing.
UINT WindowDpi(HWND window);

// AdjustWindowRectEx for a window shown at dpi.
BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, BOOL menu, DWORD exStyle, UINT dpi);

// The system's status bar font at dpi.
BOOL StatusFontForDpi(UINT dpi, LOGFONTA* font);
// The system's message font at dpi, the one its message boxes use.
BOOL MessageFontForDpi(UINT dpi, LOGFONTA* font);
