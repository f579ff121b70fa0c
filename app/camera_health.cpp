#include "app/camera_health.h"

#include "camlink/camera_record.h"
#include "camlink/status_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool CameraHealth::Update(const CameraRecord* list, std::vector<CameraAlert>* due) {
    Scratch.clear();
    for (const CameraRecord* camera = list; camera; camera = camera->Next) {
        if (!camera->Active || !camera->WindowOpen)
            continue;
        auto known = std::find_if(Stopped.begin(), Stopped.end(), [camera](const Entry& entry) {
            return entry.Number == camera->Number;
        });
        int32_t frames = camera->FrameCount;
        bool failed = !camera->Running;
        bool restarting = known != Stopped.end() && frames == known->FrameCount;
        if (!failed && !restarting)
            continue;
        bool told = known != Stopped.end() && known->Told;
        // The worker posts its report before it ends: the report, not the end alone, is the
        // moment the user can see why.
        if (due && !told && !camera->Running && IsReportText(camera->StatusText)) {
            told = true;
            due->push_back({CameraAlert::Kind::Stopped, camera->Number, camera});
        }
        Scratch.push_back({camera->Number, frames, camera, told});
    }
    if (due)
        for (const Entry& was : Stopped) {
            if (!was.Told || std::any_of(Scratch.begin(), Scratch.end(), [&was](const Entry& now) {
                    return now.Number == was.Number;
                }))
                continue;
            // Gone from the stopped ones: by a new picture, or by the user's stop or removal.
            for (const CameraRecord* camera = list; camera; camera = camera->Next)
                if (camera->Number == was.Number && camera->Active && camera->WindowOpen)
                    due->push_back({CameraAlert::Kind::Running, camera->Number, camera});
        }
    bool changed = !std::equal(Scratch.begin(), Scratch.end(), Stopped.begin(), Stopped.end(),
                               [](const Entry& a, const Entry& b) { return a.Number == b.Number; });
    Stopped.swap(Scratch);
    if (!changed)
        return false;
    Names.clear();
    for (const Entry& entry : Stopped)
        Names.push_back(entry.Camera->Name);
    return true;
}

void FormatAlert(const CameraAlert& alert, char* title, size_t titleSize, char* text,
                 size_t textSize) {
    const bool stopped = alert.What == CameraAlert::Kind::Stopped;
    if (titleSize > 0)
        std::snprintf(title, titleSize, "%s", stopped ? "Camera stopped" : "Camera runs again");
    if (textSize == 0)
        return;
    std::string line;
    if (!alert.Camera) {
        // Nothing to name.
    } else if (!stopped) {
        line = "Camera \"" + alert.Camera->Name + "\" shows pictures again.";
    } else if (const char* report = alert.Camera->StatusText) {
        // The report's lines joined by spaces, without the break at its end.
        for (const char* c = report; *c; ++c) {
            bool lineBreak = *c == '\n' || *c == '\r';
            if (!lineBreak)
                line += *c;
            else if (!line.empty() && line.back() != ' ')
                line += ' ';
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
    }
    std::snprintf(text, textSize, "%s", line.c_str());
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
