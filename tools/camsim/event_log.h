// The event log: "<unix-epoch-ms> <port> <conn-id> <event> [args...]", one write per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace camsim {

class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // path "-" is stdout.
    bool Open(const std::string& path, std::string* error);
    bool Enabled() const { return fd_ >= 0; }
    bool ToStdout() const { return fd_ == 1; }

    // conn 0 is a camera-level line, port 0 a process-level one.
    void Write(int port, uint64_t conn, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

private:
    int fd_ = -1;
};

// Makes bytes from a client a single log token: anything outside printable ASCII, the
// backslash and the quote become \xHH, and an empty text becomes "".
std::string LogToken(std::string_view bytes);

} // namespace camsim
