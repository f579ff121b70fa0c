// The texts of the about dialog and its links, without windows: the version line from the
// version resource's numbers, the command line of the HTML handler that opens a link the shell
// could not open, and the message for a failed open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumo {

// "major.minor Build build" from the product version's two halves: 1.3.0.31 gives "1.3 Build 31".
std::string VersionText(uint32_t productVersionMs, uint32_t productVersionLs);

// The handler's command line with its placeholder ("%1" in quotes, or bare) cut off and the
// target appended after a blank. False when the line would not fit the 520 characters a
// command line may have here.
bool LinkCommandLine(std::string_view command, std::string_view target, std::string* line);
inline constexpr size_t MaxLinkCommandLine = 519;

// "Unable to open hyperlink:" and what the shell's result code means.
std::string OpenErrorText(long long code);

} // namespace lumo
