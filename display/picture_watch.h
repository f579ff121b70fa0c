// The rules of a camera window beyond its stored picture area, with no OS types so they are
// tested natively: where the picture goes on a whole monitor, which camera an arrow key steps
// to there, and when a picture has stopped changing for long enough to say so on it.
#pragma once

#include "display/frame_geometry.h"

#include <cstddef>
#include <cstdint>

struct CameraRecord;

namespace lumo {

// The largest 4:3 area centred in a width x height screen; the rest is left to the background.
Box Letterbox(int32_t width, int32_t height);

// The running camera with a window step places (+1 next, -1 previous) from the given one in list
// order, wrapping round; the given one itself when no other runs, null when it is not in the list.
CameraRecord* StepRunningCamera(CameraRecord* list, const CameraRecord* from, int step);

// Cycling in full screen: the seconds between two steps, as the settings hold them.
constexpr int32_t DefaultCycleSeconds = 10;
constexpr int32_t MinCycleSeconds = 3;
constexpr int32_t MaxCycleSeconds = 600;
// A stored interval brought into range: none at all (0 or below) is the default, one too short
// or too long the nearest bound.
int32_t CycleSecondsFrom(int32_t stored);

// What a camera's view sees at a tick, once a second.
struct WatchedCamera {
    bool Running = false;  // the worker runs
    bool LoggedIn = false; // past the login: pictures are being asked for
    bool Visible = false;  // neither its window nor the main window is minimised or covered
    int32_t Speed = 0;     // the rate limit, frames a second; 0 or less for none
};

enum class StaleKind { None, NoNewPicture, NoPictureYet, CannotBeShown };

struct StaleMarker {
    StaleKind Kind = StaleKind::None;
    int64_t Seconds = 0;
    bool operator==(const StaleMarker&) const = default;
};

// Tells when a camera's newest picture is too old to pass for live. Times are milliseconds of
// one steady clock.
class PictureWatch {
public:
    // A picture has been shown.
    void PictureShown(int64_t now) { LastPicture = now; }
    // A picture came and could not be shown.
    void PictureDropped(int64_t now) { LastDropped = now; }
    // The marker to show now. A camera is stale once its newest picture (or its login, before
    // the first) is older than 3 s and than three intervals of its rate limit. Before the first
    // picture, a window that comes back into sight, or a camera that has just logged in again,
    // gives the camera a rate interval and a second first: the worker asks slowly while nothing
    // can be seen. A picture once shown gets no such grace: its age counts from its arrival,
    // across restarts, so an old picture never passes for live.
    StaleMarker Tick(int64_t now, const WatchedCamera& camera);
    // The marker that the picture shown must carry at this moment, whenever it is painted: none
    // while it is young (or none has been shown), else its age in seconds. Pictures that keep
    // coming and cannot be shown are said to be the reason.
    StaleMarker ShownPicture(int64_t now, int32_t speed) const;

private:
    static constexpr int64_t None = INT64_MIN;
    int64_t LastPicture = None;
    int64_t LastDropped = None;
    int64_t LoggedInSince = None;
    int64_t VisibleSince = None;

    // Pictures came since the one shown (or since the start), the newest of them young enough
    // to count as the camera still sending.
    bool Dropping(int64_t now, int32_t speed) const;
};

// The marker's words ("no new picture for 7 s"), truncated to size; an empty text for none.
// reason is why the pictures cannot be shown ("65500 x 65500 is larger than 640 x 480"), for
// that kind of marker.
void FormatStaleMarker(const StaleMarker& marker, const char* reason, char* text, size_t size);

} // namespace lumo
