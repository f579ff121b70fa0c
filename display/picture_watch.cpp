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

int32_t CycleSecondsFrom(int32_t stored) {
    if (stored <= 0)
        return DefaultCycleSeconds;
    return std::clamp(stored, MinCycleSeconds, MaxCycleSeconds);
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
        CameraRecord* c = nth(((at + direction * i) % count + count) % count);
        if (c->Running == 1 && c->Window && c->WindowOpen)
            return c;
    }
    return nth(at);
}

namespace {

int64_t RateInterval(int32_t speed) {
    return speed > 0 ? 1000 / speed : 0;
}

bool Stale(int64_t age, int32_t speed) {
    return age > 3000 && age > 3 * RateInterval(speed);
}

} // namespace

bool PictureWatch::Dropping(int64_t now, int32_t speed) const {
    return LastDropped != None && LastDropped > LastPicture && !Stale(now - LastDropped, speed);
}

StaleMarker PictureWatch::ShownPicture(int64_t now, int32_t speed) const {
    if (LastPicture == None || !Stale(now - LastPicture, speed))
        return {};
    StaleKind kind = Dropping(now, speed) ? StaleKind::CannotBeShown : StaleKind::NoNewPicture;
    return {kind, (now - LastPicture) / 1000};
}

StaleMarker PictureWatch::Tick(int64_t now, const WatchedCamera& camera) {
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
    if (LastPicture != None)
        return ShownPicture(now, camera.Speed);
    int64_t fairChance = RateInterval(camera.Speed) + 1000;
    if (now - VisibleSince < fairChance || now - LoggedInSince < fairChance)
        return {};
    int64_t age = now - LoggedInSince;
    if (!Stale(age, camera.Speed))
        return {};
    StaleKind kind =
        Dropping(now, camera.Speed) ? StaleKind::CannotBeShown : StaleKind::NoPictureYet;
    return {kind, age / 1000};
}

void FormatStaleMarker(const StaleMarker& marker, const char* reason, char* text, size_t size) {
    if (size == 0)
        return;
    if (marker.Kind == StaleKind::CannotBeShown) {
        std::snprintf(text, size, "pictures from this camera cannot be shown: %s",
                      reason && *reason ? reason : "they do not decode");
        return;
    }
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
