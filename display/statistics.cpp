/*
 * Expands a user's format text for one camera in a single pass from left to right, appending to
 * the caller's string. Both public overloads lead to Expand and differ only in where %t gets its
 * time. Small helpers append the numbers straight to the output, so no temporary strings are built
 * for them. The camera record is only read, its byte total and suspended flag by atomic loads.
 */
#include "display/statistics.h"

#include "camlink/camera_record.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace {

void AppendNumber(std::string& out, int64_t value) {
    char digits[24];
    // to_chars writes no terminator, so the returned end bounds the append; 24 bytes are enough
    // for the 20 characters of the lowest int64_t.
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendTwoDigits(std::string& out, int value) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

// Decimal units, no blank before the unit: 9999B, 10KB, 1MB, 5GB.
void AppendByteTotal(std::string& out, int64_t bytes) {
    // Bytes stay exact up to 9999; beyond that the division drops the remainder, so 10000 gives
    // 10KB and 1999999 gives 1MB.
    if (bytes < 10000) {
        AppendNumber(out, bytes);
        out.push_back('B');
    } else if (bytes < 1000000) {
        AppendNumber(out, bytes / 1000);
        out.append("KB");
    } else if (bytes < 1000000000) {
        AppendNumber(out, bytes / 1000000);
        out.append("MB");
    } else {
        AppendNumber(out, bytes / 1000000000);
        out.append("GB");
    }
}

std::tm LocalTimeNow() {
    std::time_t seconds = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two platforms' functions take their arguments in opposite order; both fill the caller's
    // struct rather than a shared static one.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

// now is null when %t shows the local time at the moment of expansion.
int Expand(const CameraRecord& camera, const char* format, std::string& out, const std::tm* now) {
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        // Steps onto the directive letter; the loop's own ++p then passes it. At the terminator
        // the loop must end here, or that ++p would run past the text.
        char letter = *++p;
        if (!letter)
            break; // a lone % at the end yields nothing
        // Either case works. The cast matters because tolower is undefined for a negative char
        // other than EOF.
        switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'n':
            out.append(camera.Name);
            break;
        case 'd':
            out.append(camera.Description);
            break;
        case 'a':
            out.append(camera.IpAddr);
            break;
        case 'p':
            AppendNumber(out, camera.Port);
            break;
        case 'f':
            AppendNumber(out, camera.FrameRate);
            break;
        case 'x':
            AppendNumber(out, camera.KByteRate);
            out.append("KB");
            break;
        case 'r':
            AppendByteTotal(out, camera.BytesReceived.load(std::memory_order_relaxed));
            break;
        case 'i':
            AppendNumber(out, camera.Number);
            break;
        case 't': {
            // One reading serves all three fields, so hour, minute and second belong to the same
            // moment.
            std::tm local = now ? *now : LocalTimeNow();
            AppendTwoDigits(out, local.tm_hour);
            out.push_back(':');
            AppendTwoDigits(out, local.tm_min);
            out.push_back(':');
            AppendTwoDigits(out, local.tm_sec);
            break;
        }
        case 's':
            // The rest of the format is dropped, while the text already appended stays in out.
            return 1;
        case 'h':
            if (camera.Suspended.load(std::memory_order_relaxed))
                out.append("(Suspended)");
            break;
        case '%':
            out.push_back('%');
            break;
        default:
            break; // no such directive: both characters disappear
        }
    }
    return 0;
}

} // namespace

int FormatStatistics(const CameraRecord& camera, const char* format, std::string& out) {
    return Expand(camera, format, out, nullptr);
}

int FormatStatistics(const CameraRecord& camera, const char* format, std::string& out,
                     const std::tm& now) {
    return Expand(camera, format, out, &now);
}
