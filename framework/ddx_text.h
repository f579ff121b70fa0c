// The text side of the dialog data exchange: reading a number from what the user typed and the
// standard messages of the checks. No window calls, so the reading runs under the sanitizers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ddx {

inline constexpr char ParseIntMessage[] = "Please enter an integer.";
inline constexpr char RangeIntPattern[] = "Please enter an integer between %1 and %2.";
inline constexpr char MaxCharsPattern[] = "Please enter no more than %1 characters.";

// The whole text as a decimal integer within min..max: blanks before and after and one sign are
// allowed. False, with *value untouched, for no digits, any other character or a number outside
// the bounds (however many digits it has).
bool ParseInteger(std::string_view text, long long min, long long max, long long* value);

// The pattern with %1 to %9 replaced by the arguments; a placeholder without its argument stays.
std::string FormatPlaceholders(std::string_view pattern,
                               std::initializer_list<std::string_view> args);

// RangeIntPattern and MaxCharsPattern with their numbers put in.
std::string RangeMessage(long long min, long long max);
std::string MaxCharsMessage(long long count);

} // namespace ddx
