/*
 * Builds the about dialog's version line, a link handler's command line and the message for a
 * failed open from plain values, with no state kept between calls.
 */
#include "mainwnd/about_text.h"

namespace lumo {

std::string VersionText(uint32_t productVersionMs, uint32_t productVersionLs) {
    // The high word goes before the dot and the low word after it: 0x00010003 with 0x0000001F
    // gives 1.3 Build 31.
    return std::to_string(productVersionMs >> 16) + "." +
           std::to_string(productVersionMs & 0xFFFF) + " Build " +
           std::to_string(productVersionLs & 0xFFFF);
}

bool LinkCommandLine(std::string_view command, std::string_view target, std::string* line) {
    size_t cut = command.find("\"%1\"");
    if (cut == std::string_view::npos)
        cut = command.find("%1");
    // If neither placeholder is found, cut is npos and the whole command is kept. The quoted form
    // is looked for first, since a cut at the bare one would leave its opening quote behind.
    std::string_view kept = command.substr(0, cut);
    // The 1 is the blank. A line of 519 characters passes and leaves room for the terminating
    // zero; for a longer one *line is left unchanged.
    if (kept.size() + 1 + target.size() > MaxLinkCommandLine)
        return false;
    *line = std::string(kept) + " " + std::string(target);
    return true;
}

std::string OpenErrorText(long long code) {
    struct Reason {
        long long Code;
        const char* Text;
    };
    static constexpr Reason Reasons[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
             "being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
    };
    std::string text = "Unable to open hyperlink:\n\n";
    // A code that is not in the table, such as 1, falls through to the numbered text.
    for (const Reason& reason : Reasons)
        if (reason.Code == code)
            return text + reason.Text;
    return text + "Unknown Error (" + std::to_string(code) + ") occurred.";
}

} // namespace lumo
