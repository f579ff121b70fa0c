// Camera control (starting and stopping workers and their windows, the one-second tick) lands
// with its own change. Until then these calls change nothing: Start and Stop in the menus, the
// autostart at start-up, the stop before Quit and the timer tick are already wired to them.
#include "app/lumo_app.h"

void CLumoApp::StartCameras(int) {}

void CLumoApp::StopCameras(int) {}

void CLumoApp::TimerTick() {}
