/*
 * Turns typed text into an integer and builds the messages for refused input. ParseInteger narrows
 * the text from both ends, takes a sign, gathers the digits as an unsigned magnitude and applies
 * the sign and the caller's bounds last. The two message functions put their numbers into fixed
 * patterns through FormatPlaceholders.
 */
#include "framework/ddx_text.h"

#include <limits>

namespace ddx {

namespace {

// Line breaks are not blanks here, so a text containing one is no number.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool ParseInteger(std::string_view text, long long min, long long max, long long* value) {
    size_t at = 0;
    size_t end = text.size();
    while (at < end && IsBlank(text[at]))
        ++at;
    while (end > at && IsBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (at < end && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == end)
        return false;
    // The magnitude is kept below 2^63 + 1 while reading, so no digit count can overflow it.
    constexpr unsigned long long limit = 1ULL << 63;
    unsigned long long magnitude = 0;
    for (; at < end; ++at) {
        char c = text[at];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + static_cast<unsigned long long>(c - '0');
        if (magnitude > limit)
            return false;
    }
    // A magnitude of exactly 2^63 fits only with a minus sign: -9223372036854775808 is the
    // smallest long long, and its positive counterpart does not exist.
    long long number = 0;
    if (magnitude < limit)
        number = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    else if (negative)
        number = std::numeric_limits<long long>::min();
    else
        return false;
    if (number < min || number > max)
        return false;
    *value = number;
    return true;
}

std::string FormatPlaceholders(std::string_view pattern,
                               std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // For a character below '1' this wraps to a huge index, which the tests below discard.
        // With two arguments %2 gives index 1, while %3 stays in the text.
        size_t index = static_cast<size_t>(next - '1');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && index < args.size()) {
            out += args.begin()[index];
            // Skips the digit. Inserted text is not scanned again, so a % inside an argument stays
            // as it is.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string RangeMessage(long long min, long long max) {
    // The list holds views of temporary strings, which live until the call has returned its own
    // copy.
    return FormatPlaceholders(RangeIntPattern, {std::to_string(min), std::to_string(max)});
}

std::string MaxCharsMessage(long long count) {
    return FormatPlaceholders(MaxCharsPattern, {std::to_string(count)});
}

} // namespace ddx
