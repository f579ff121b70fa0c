/*
 * Writes timestamped event lines to a file or to standard output, and escapes arbitrary bytes into
 * single tokens for them. Until Open succeeds, Write does nothing. Lines are built in a fixed
 * buffer, so long ones are cut.
 */
#include "event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace camsim {

EventLog::~EventLog() {
    // Descriptors 0 to 2 are left open, as "-" only borrows standard output.
    if (fd_ > 2)
        close(fd_);
}

bool EventLog::Open(const std::string& path, std::string* error) {
    if (path == "-") {
        fd_ = 1;
        return true;
    }
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        *error = "--log: cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

void EventLog::Write(int port, uint64_t conn, const char* format, ...) {
    if (fd_ < 0)
        return;
    using namespace std::chrono;
    long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    char line[512];
    int n = std::snprintf(line, sizeof line, "%lld %d %llu ", ms, port,
                          static_cast<unsigned long long>(conn));
    va_list args;
    va_start(args, format);
    int m = std::vsnprintf(line + n, sizeof line - n - 1, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, even 600, so the size is capped at 510, the most
    // text that fits; the newline makes 511.
    size_t size = std::min(sizeof line - 2, static_cast<size_t>(n + std::max(m, 0)));
    line[size++] = '\n';
    // One write per line, so a reader sees whole lines as they happen. A reader that went
    // away must not stop the cameras, so failures are dropped.
    for (size_t done = 0; done < size;) {
        ssize_t w = write(fd_, line + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += static_cast<size_t>(w);
    }
}

// Keeps a value free of blanks, so it stays one field: "a b" becomes a\x20b, and an empty value a
// pair of quotes. Escaping backslashes and quotes keeps both forms unambiguous.
std::string LogToken(std::string_view bytes) {
    if (bytes.empty())
        return "\"\"";
    std::string out;
    for (unsigned char c : bytes) {
        if (c > ' ' && c <= '~' && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

} // namespace camsim
