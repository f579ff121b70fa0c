// One camera alone on the whole monitor its window is on, in a borderless top-level window over
// the taskbar. The camera window stays where it is, as it is; the camera's view paints into the
// full screen in its place. The arrow keys step through the running cameras; a double click, as
// in media players, ends it.
#pragma once

#include <windows.h>

class CLumoView;

// Shows the view's camera full screen, ending a full screen already shown; false when the view
// has no camera.
bool BeginFullScreen(CLumoView& view);
// Back to the camera window; nothing when no full screen is shown.
void EndFullScreen();
// The view shown full screen, or null.
CLumoView* FullScreenView();
// The previous (-1) or next (+1) running camera in the list, full screen in its turn.
void StepFullScreen(int step);

// Whether the full screen steps to the next running camera by itself, every CycleSeconds of the
// display settings (counted afresh from each step). A choice for the run, also made while no
// full screen is shown: it then cycles from its start.
bool FullScreenCycling();
void SetFullScreenCycling(bool cycling);

// A line shown over the full screen's picture for a moment, since the status bar is out of sight:
// the camera's name as it comes, a snapshot's fate. Empty when none is shown.
const char* FullScreenNotice();
// Shows text there for the given time, in place of the line before; nothing without a full
// screen.
void ShowFullScreenNotice(const char* text, UINT milliseconds);
// Draws the line, if one is shown, into dc over the picture area of the full screen.
void DrawFullScreenNotice(HDC dc, RECT picture);
