// A camera's window, made with its camera: the MDI child frame in the main window and the
// camera view inside it, each handed the camera's record as its creation parameter. The view
// holds its record; the record keeps no more than the view's window handle.
#pragma once

#include <windows.h>

class CLumoView;
class CWnd;
struct CameraRecord;

// Opens the camera's window in the main frame's camera area and returns its view, or null when it
// could not be made. A camera stored maximised starts so, as the active window. Any other comes
// on top of the camera windows, as the active one, or with activate false as one that is not:
// a caller that opens several at once activates the last itself.
CLumoView* OpenCameraWindow(CameraRecord& camera, CWnd* mainFrame, bool activate = true);
// Closes it, if it is open: frame, view and the view's buffer pool go, and the status text that
// the view kept. WindowOpen is clear before the window's last messages are handled.
void CloseCameraWindow(CameraRecord& camera);
// The view of the camera's open window, or null.
CLumoView* CameraView(const CameraRecord& camera);
// The camera that a camera view shows, or null for any other window.
CameraRecord* CameraOfWindow(HWND view);
