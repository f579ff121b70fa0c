// One camera alone on the whole monitor its window is on, in a borderless top-level window over
// the taskbar. The camera window stays where it is, as it is; the camera's view paints into the
// full screen in its place. The arrow keys step through the running cameras.
#pragma once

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
