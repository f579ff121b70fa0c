// Runs real camera workers against real camera views owned by the test thread, which pumps
// their messages and notes what arrived before the view handles it.
#pragma once

#include "camlink/buffer_pool.h"
#include "camlink/camera_record.h"
#include "display/lumo_view.h"
#include "tests/support/camsim_client.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

int64_t NowMs(); // Unix epoch milliseconds, the clock of camsim's log

class CameraRig {
public:
    explicit CameraRig(const std::string& name = "cam");
    ~CameraRig();
    CameraRig(const CameraRig&) = delete;
    CameraRig& operator=(const CameraRig&) = delete;

    CameraRecord Record;
    CLumoView View;
    // The main window's hidden flag as the controller hands it to the worker.
    std::atomic<int32_t> MainWindowHidden{0};
    HANDLE Thread = nullptr;

    // What the view was sent, noted before the view handled it.
    std::vector<int> FrameLengths;
    std::vector<FrameBuffer*> FrameBuffers;
    std::vector<std::string> Statuses;

    void Configure(int port, const std::string& user = "admin",
                   const std::string& password = "admin", const std::string& host = "127.0.0.1");
    // Starts the worker by the controller's own start. WindowOpen is 1 while the view has a
    // window, unless windowOpen says otherwise.
    void Start(bool windowOpen = true);
    // Handles the view's queued messages; returns how many.
    int Pump();
    // Pumps until the worker has ended; false on timeout. exitCode gets the thread's code.
    bool WaitEnd(int timeoutMs = 20000, DWORD* exitCode = nullptr);
    // Pumps for a while: for what must not happen meanwhile.
    void PumpFor(int ms);
    // Asks the worker to stop and waits for it.
    DWORD Stop(int timeoutMs = 20000);
    bool Ended() const;
    std::string StatusText() const { return Record.StatusText ? Record.StatusText : ""; }
    // Notes a message for the view, before the view handles it.
    void Note(const MSG& msg);
};

// Handles this thread's messages, every rig noting what its view gets, until condition holds
// or timeoutMs has passed; whether it held.
bool PumpRigsUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// Pumps all rigs until every worker has ended or the time is up.
bool WaitAllEnded(const std::vector<CameraRig*>& rigs, int timeoutMs = 20000);

std::string Report(const std::string& name, const std::string& reason);

// One camsim with the given arguments, and what its log says.
struct SimCamera {
    explicit SimCamera(const std::string& args);
    camsim::Session Session;
    int Port() const { return Session.Port(0); }
    std::vector<int64_t> Requests();
    std::vector<int64_t> RequestsAfter(int64_t ms);
    int Count(const std::string& event) { return Session.Count(event); }
};
