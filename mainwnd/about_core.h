// The OS-free parts of the about box and its links: the version and build texts, the message
// of a failed open, the command line of the HTML handler and the size of a link fitted to its
// text. No OS types, so they are checked natively too.
#pragma once

#include "framework/box.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumo {

// "1.3 Build 31" for product version 1.3.0.31: the two words of the most significant part and
// the fourth number (the low word of the least significant part).
std::string FormatVersionText(uint32_t productVersionMs, uint32_t productVersionLs);
// The compiler's build date and time, "Mar  5 2024 14:07:09".
std::string FormatBuildText(const char* date, const char* time);

// What the box says when the shell could not open a link, for the shell's result code.
std::string OpenErrorMessage(long long code);

// The HTML handler's command line with its "%1" placeholder replaced by target: cut at the
// quoted placeholder, else at the bare one, then a blank and the target. Empty when the result
// would not fit a command line of limit characters (the terminating zero included): a target
// cut short would open something else.
constexpr size_t HtmCommandLimit = 520;
std::string HtmOpenCommand(std::string_view command, std::string_view target,
                           size_t limit = HtmCommandLimit);

// A static control's rectangle in its parent, shrunk or grown to its text the way the control
// aligns that text.
using TextBox = Box;
enum class TextAlign { Left, Center, Right };
TextBox FitBoxToText(TextBox box, int32_t textWidth, int32_t textHeight, bool centerVertically,
                     TextAlign align);

} // namespace lumo
