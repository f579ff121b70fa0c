#include "camlink/status_text.h"

#include <atomic>
#include <cstdio>
#include <cstring>

const char StatusStarting[] = "Starting...";
const char StatusStopping[] = "Stopping...";

namespace {

std::atomic<int> LiveReports{0};

const char ReportFormat[] = "Camera \"%s\" stopped:\n%s\n";

} // namespace

OwnedStatusText NewReportText(const std::string& name, const char* reason) {
    int length = std::snprintf(nullptr, 0, ReportFormat, name.c_str(), reason);
    if (length < 0)
        length = 0;
    char* text = new char[static_cast<size_t>(length) + 1];
    std::snprintf(text, static_cast<size_t>(length) + 1, ReportFormat, name.c_str(), reason);
    LiveReports.fetch_add(1, std::memory_order_relaxed);
    return OwnedStatusText(text);
}

bool IsReportText(const char* text) {
    return text && text != StatusStarting && text != StatusStopping;
}

void FreeStatusText(const char* text) {
    if (!IsReportText(text))
        return;
    // Relaxed order is enough, since the counter guards no other data.
    LiveReports.fetch_sub(1, std::memory_order_relaxed);
    delete[] text;
}

int LiveReportTexts() {
    return LiveReports.load(std::memory_order_relaxed);
}
