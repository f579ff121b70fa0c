/*
 * Works out where a picture sits on a monitor, which camera comes next there, and when a picture
 * counts as stale. The first two depend on their arguments alone. The stale rule keeps three times
 * between calls, set by PictureShown and Tick, and FormatStaleMarker turns the resulting marker
 * into text.
 */
#include "display/picture_watch.h"

#include "camlink/camera_record.h"

#include <algorithm>
#include <cstdio>

namespace lumo {

Box Letterbox(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    int32_t w = width;
    int32_t h = HeightForWidth(width);
    if (h > height) {
        h = height;
        w = WidthForHeight(height);
    }
    int32_t left = (width - w) / 2;
    int32_t top = (height - h) / 2;
    return {left, top, left + w, top + h};
}

CameraRecord* StepRunningCamera(CameraRecord* list, const CameraRecord* from, int step) {
    int count = 0;
    int at = -1;
    for (CameraRecord* c = list; c; c = c->Next, ++count)
        if (c == from)
            at = count;
    if (at < 0)
        return nullptr;
    auto nth = [list](int n) {
        CameraRecord* c = list;
        while (n-- > 0)
            c = c->Next;
        return c;
    };
    int direction = step < 0 ? -1 : 1;
    for (int i = 1; i < count; ++i) {
        // % keeps the sign of its left side, so count is added before the second %: from place 0
        // of 4, one step back gives -1, then 3.
        CameraRecord* c = nth(((at + direction * i) % count + count) % count);
        if (c->Running == 1 && c->View && c->WindowOpen)
            return c;
    }
    return nth(at);
}

StaleMarker PictureWatch::Tick(int64_t now, const WatchedCamera& camera) {
    // LastPicture outlives a logout, so after a new login the age still counts from the last
    // picture shown.
    if (!camera.Running || !camera.LoggedIn) {
        LoggedInSince = None;
        return {};
    }
    if (LoggedInSince == None)
        LoggedInSince = now;
    if (!camera.Visible) {
        VisibleSince = None;
        return {};
    }
    if (VisibleSince == None)
        VisibleSince = now;
    int64_t interval = camera.Speed > 0 ? 1000 / camera.Speed : 0;
    int64_t fairChance = interval + 1000;
    // Both waits must be over. At Speed 5 the interval is 200 ms and each wait 1200 ms; after
    // them, a picture 7400 ms old is reported as 7 s.
    if (now - VisibleSince < fairChance || now - LoggedInSince < fairChance)
        return {};
    bool shown = LastPicture != None;
    int64_t age = now - (shown ? LastPicture : LoggedInSince);
    if (age <= 3000 || age <= 3 * interval)
        return {};
    return {shown ? StaleKind::NoNewPicture : StaleKind::NoPictureYet, age / 1000};
}

void FormatStaleMarker(const StaleMarker& marker, char* text, size_t size) {
    // Even the empty text needs one byte for its terminator.
    if (size == 0)
        return;
    const char* words = marker.Kind == StaleKind::NoNewPicture   ? "no new picture for"
                        : marker.Kind == StaleKind::NoPictureYet ? "no picture yet for"
                                                                 : nullptr;
    if (!words) {
        text[0] = '\0';
        return;
    }
    std::snprintf(text, size, "%s %lld s", words, static_cast<long long>(marker.Seconds));
}

} // namespace lumo
