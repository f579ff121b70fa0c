// The layout commands of the Window menu: camera windows tiled, arranged in rows and fitted into
// the main window, and the main window put into a corner of its monitor. A camera takes part
// while it is active and its window is open; cameras are taken in list order. The geometry is
// lumo's (arrange_geometry.h); this is the part that reads and moves the windows.
#pragma once

#include "mainwnd/arrange_geometry.h"

#include <windows.h>

class CMainFrame;

void TileHorizontal(CMainFrame& main);
void TileVertical(CMainFrame& main);
void ArrangeCameras(CMainFrame& main);
// Closes the layout up at the origin, gives every camera window its stored picture size and
// sizes the main window around them. A framed main window takes two passes: the first pass's
// new camera window sizes change the box the second one fits.
void FitMainWindow(CMainFrame& main);
void ArrangeAndFit(CMainFrame& main);
// Keeps the main window's size and moves it into the corner of its monitor's work area.
void MoveMainToCorner(HWND mainWindow, lumo::Corner corner);
