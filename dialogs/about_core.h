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
// One block of a version resource (VS_VERSIONINFO and the blocks inside it): a 16-bit length of
// the whole block, a 16-bit value length (bytes for a binary value, characters for a text), a
// 16-bit type, the key in UTF-16 with its zero, the value and the child blocks, each of these
// two at a 32-bit boundary. Every length is checked against the bytes at hand.
struct VersionBlock {
    std::string Key; // its UTF-16 characters, each cut to 8 bits
    const uint8_t* Value = nullptr;
    size_t ValueBytes = 0;
    const uint8_t* Children = nullptr;
    size_t ChildrenBytes = 0;
    size_t Bytes = 0; // the whole block: the next one begins at the 32-bit boundary after it
};
// Reads the block at data; false when it does not fit in size bytes or is malformed.
bool ReadVersionBlock(const uint8_t* data, size_t size, VersionBlock* block);
// The product version of a version resource's fixed file information (the root block's value),
// as its most and least significant 32 bits; false when the resource holds none.
bool ReadProductVersion(const uint8_t* data, size_t size, uint32_t* productVersionMs,
                        uint32_t* productVersionLs);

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
