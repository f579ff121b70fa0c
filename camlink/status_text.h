// The texts a camera view shows in place of the picture. A text posted with WM_CAMERA_STATUS is
// either one of the constants below or a report made by NewReportText, which then belongs to
// the receiving view: it frees it when a newer status replaces it or when it is destroyed.
#pragma once

#include <memory>
#include <string>

extern const char StatusStarting[];
extern const char StatusStopping[];

// True for a text made by NewReportText, false for the constants and null.
bool IsReportText(const char* text);
// Frees a report text; constants and null are ignored.
void FreeStatusText(const char* text);
// Report texts made and not yet freed, process-wide.
int LiveReportTexts();

struct StatusTextFree {
    void operator()(const char* text) const { FreeStatusText(text); }
};
// A status text on its way to a view: freed unless it is handed on. A constant may be held too;
// freeing it does nothing.
using OwnedStatusText = std::unique_ptr<const char, StatusTextFree>;

// "Camera \"<name>\" stopped:\n<reason>\n", allocated for the view to own.
OwnedStatusText NewReportText(const std::string& name, const char* reason);
