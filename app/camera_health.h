// Which started cameras have stopped against the user's will, for the marked icons and the tray
// tip. OS-free: the record list in, the names and the tip out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CameraRecord;

// A camera that the user should hear of: it stopped, or it shows pictures again.
struct CameraAlert {
    enum class Kind { Stopped, Running };
    Kind What = Kind::Stopped;
    int32_t Number = 0;
    // Valid until the list changes: the camera's record, for its name and its report.
    const CameraRecord* Camera = nullptr;
};

// An alert's balloon title and text, each cut to fit its buffer (size characters with the
// terminating zero): "Camera stopped" with the camera's report on one line ("Camera "Yard"
// stopped: User authentication failed"), or "Camera runs again" with "Camera "Yard" shows
// pictures again.".
void FormatAlert(const CameraAlert& alert, char* title, size_t titleSize, char* text,
                 size_t textSize);

class CameraHealth {
public:
    // Looks at the list again; true when the stopped cameras are others than at the last look.
    // A camera has stopped while its window is open and its worker has failed, and it stays
    // stopped through its restarts until a new picture comes. Allocates only on a change.
    // With due, the alerts that came due since the last look are appended to it: once a stopped
    // camera's report is shown (its reason), and once more when it leaves the stopped ones with
    // its window still open; a camera the user stops or removes leaves without one, and one
    // that fails again and again is told of once.
    bool Update(const CameraRecord* list, std::vector<CameraAlert>* due = nullptr);

    bool AllWell() const { return Stopped.empty(); }
    size_t StoppedCount() const { return Stopped.size(); }

    // The tray tip into a buffer of size characters (with its terminating zero): while cameras
    // have stopped, "2 cameras stopped: Yard, Garage" on the first line (names that do not fit
    // end in "..."), then the statistics; else the statistics alone. Cut to fit.
    void FormatTip(const std::string& statistics, char* tip, size_t size) const;

private:
    struct Entry {
        int32_t Number = 0;
        // The camera's picture count when it was seen stopped: a newer picture means it runs.
        int32_t FrameCount = 0;
        // Only for the look that found it: the record may be gone by the next one.
        const CameraRecord* Camera = nullptr;
        // Whether its stop has been told (its alert made).
        bool Told = false;
    };
    std::vector<Entry> Stopped;
    std::vector<Entry> Scratch;
    // The stopped cameras' names, in list order, made again on every change.
    std::vector<std::string> Names;
};
