/*
 * Compares the camera list with the stopped cameras of the last look and turns the result into the
 * tray tip. Update collects into Scratch, swaps that into Stopped and remakes Names when the
 * cameras differ. FormatTip works from Stopped and Names alone, so it needs no camera records.
 */
#include "app/camera_health.h"

#include "camlink/camera_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool CameraHealth::Update(const CameraRecord* list) {
    Scratch.clear();
    for (const CameraRecord* camera = list; camera; camera = camera->Next) {
        if (!camera->Active || !camera->WindowOpen)
            continue;
        auto known = std::find_if(Stopped.begin(), Stopped.end(), [camera](const Entry& entry) {
            return entry.Number == camera->Number;
        });
        int32_t frames = camera->FrameCount;
        bool failed = !camera->Running;
        // A worker that runs again still counts as stopped while its picture count equals the
        // stored one: stored at 120, a count of 120 keeps the entry and 121 drops it.
        bool restarting = known != Stopped.end() && frames == known->FrameCount;
        if (failed || restarting)
            Scratch.push_back({camera->Number, frames, camera});
    }
    // Numbers alone are compared, in list order, so a new picture count is no change.
    bool changed = !std::equal(Scratch.begin(), Scratch.end(), Stopped.begin(), Stopped.end(),
                               [](const Entry& a, const Entry& b) { return a.Number == b.Number; });
    // The swap comes before the early return because the picture counts must be kept even when the
    // cameras are the same.
    Stopped.swap(Scratch);
    if (!changed)
        return false;
    Names.clear();
    for (const Entry& entry : Stopped)
        Names.push_back(entry.Camera->Name);
    return true;
}

void CameraHealth::FormatTip(const std::string& statistics, char* tip, size_t size) const {
    if (size == 0)
        return;
    std::string text;
    bool statisticsFit = true;
    if (!Stopped.empty()) {
        const size_t limit = size - 1;
        text = std::to_string(Stopped.size()) +
               (Stopped.size() == 1 ? " camera stopped: " : " cameras stopped: ");
        static const char More[] = "...";
        for (size_t i = 0; i < Names.size(); ++i) {
            std::string next = (i > 0 ? ", " : "") + Names[i];
            // The last name needs no room for the ellipsis after it.
            size_t room = i + 1 < Names.size() ? std::strlen(More) + 2 : 0;
            // A name with others after it must leave 5 characters free, for ", " and "...".
            if (text.size() + next.size() + room > limit) {
                text += i > 0 ? ", " : "";
                text += More;
                break;
            }
            text += next;
        }
        // The statistics follow on a line of their own, when there is room for any of them.
        if (statistics.empty() || text.size() + 2 >= limit)
            statisticsFit = false;
        else
            text += "\r\n";
    }
    if (statisticsFit)
        text += statistics;
    size_t length = std::min(text.size(), size - 1);
    std::memcpy(tip, text.data(), length);
    tip[length] = 0;
}
