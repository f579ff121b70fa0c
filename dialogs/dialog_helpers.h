// Pieces the camera setup and the preferences dialogs share: the system's colour dialog with a
// dialog class's own custom colours, the colour swatches, and the help on statistics formats.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <utility>

// The colour dialog owned by owner, fully open, starting at start, with the 16 custom colours of
// the calling dialog class (which the colour dialog may change); true with *chosen on OK.
bool PickColor(HWND owner, COLORREF start, COLORREF (&customColors)[16], COLORREF* chosen);

// A dialog's colour request: the text of every control is drawn on a transparent background;
// a swatch (a disabled edit box, which asks as a static control does) of the list gets its
// brush. Null for every other request, which takes the dialog's default.
HBRUSH SwatchBrush(HDC dc, HWND control, UINT ctlColor,
                   std::initializer_list<std::pair<int, HBRUSH>> swatches);

// The directives of a statistics format, in a box owned by the dialog.
void ShowFormatHelp(HWND owner);

// Repaints the dialog with all its controls (a swatch shows its new colour).
void RepaintAll(HWND dialog);
