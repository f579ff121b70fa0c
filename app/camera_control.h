// Camera control: starting and stopping the cameras' workers and windows, and the one-second
// tick that turns their counters into rates and restarts cameras that failed.
#pragma once

#include <cstdint>

class CLumoServices;

class CCameraControl {
public:
    // The services whose camera list, settings, main window and tray it works with.
    explicit CCameraControl(CLumoServices& services) : Services(services) {}

    // Start or stop one camera by number, or every active one for 0.
    void StartCameras(int number);
    void StopCameras(int number);
    void StartTimer();
    void StopTimer();
    // One tick of the camera timer on the main window.
    void TimerTick();
    // A line for the status bar that the next statistics lines leave there for a few ticks.
    void ShowNotice(const char* text);
    // While a stop runs (its hang report's box has a message loop of its own, with the timer and
    // the menus in it) no camera starts and the camera list stays as it is.
    bool StopRunning() const { return StopsUnderWay > 0; }

    uintptr_t TimerId = 0;
    // How many 100 ms polls a stop waits for a worker before it counts as hung; tests shorten it.
    int StopPollLimit = 600;

private:
    CLumoServices& Services;
    // The main window's status bar line, when there is a main window.
    void SetStatusText(const char* text);
    int StopsUnderWay = 0;
    // Timer ticks left before the statistics line may replace a notice in the status bar.
    int NoticeTicks = 0;
};
