// Test access to camsim from both trees: a Session runs one camsim through the broker named
// by LUMO_CAMSIM ("127.0.0.1:PORT") and reads its event log; a RawClient speaks the image
// protocol byte by byte. Kept free of platform headers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace camsim {

// One line of camsim's log: "<unix-epoch-ms> <port> <conn-id> <event> [args...]".
struct Event {
    int64_t ms = 0;
    int port = 0;
    int conn = 0;
    std::string name;
    std::vector<std::string> args;
};

// False for lines that do not follow the log grammar.
bool ParseEvent(const std::string& line, Event* event);

// Native tree: starts "camsim --broker" once per process (ended at exit) and sets
// LUMO_CAMSIM, unless it is set already. Under Windows the test launcher does that; there it
// only reports that LUMO_CAMSIM is missing.
bool EnsureBroker(std::string* error);

class Session {
public:
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts camsim with args (space-separated, as on its command line) and waits up to
    // 20 s for its "ready" line. On failure *error says why, with camsim's output.
    bool Start(const std::string& args, std::string* error);

    // The port of camera index (0-based), from the "listen" lines; 0 when there is none.
    int Port(int index = 0) const;

    // Everything logged so far, reading what has arrived without waiting.
    std::vector<Event> Events();
    int Count(const std::string& event);

    // Waits until some event, logged before or during the wait, satisfies pred.
    bool WaitFor(const std::function<bool(const Event&)>& pred, int timeoutMs);
    // Waits until at least n events of that name have been logged.
    bool WaitForCount(const std::string& event, int n, int timeoutMs);

    // camsim's other output (usage and error text, one line each) and, once it ended, its
    // exit code (-1 before).
    std::string Output();
    bool WaitExit(int timeoutMs);
    int ExitCode() const { return exitCode_; }

    // Asks camsim to end (SIGTERM) and waits up to 5 s for its exit code.
    void Stop();

private:
    // Reads what arrives within timeoutMs (at least what is there already); false once the
    // control connection has closed.
    bool Pump(int timeoutMs);
    void TakeLine(const std::string& line);
    void Close();

    std::uintptr_t sock_ = ~std::uintptr_t{0};
    std::string partial_;
    std::vector<Event> events_;
    std::string output_;
    std::vector<int> ports_;
    int exitCode_ = -1;
};

// A bare protocol connection to 127.0.0.1.
class RawClient {
public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connect(int port, int timeoutMs = 20000, std::string* error = nullptr);
    bool Send(const std::string& bytes);
    // Reads n bytes unless the peer closes, fails or sends nothing more within timeoutMs (for
    // the whole read); returns what arrived.
    std::string Read(size_t n, int timeoutMs = 20000);
    // True once a read has seen the peer close (or reset) the connection.
    bool PeerClosed() const { return peerClosed_; }
    void Close();

    // Greeting "0121", login, answer "0301".
    bool LogIn(const std::string& user = "admin", const std::string& password = "admin");
    // Sends "0110", then reads the 32-byte header and the data it announces.
    bool FetchPicture(std::string* header, std::string* data, int timeoutMs = 20000);

private:
    std::uintptr_t sock_ = ~std::uintptr_t{0};
    bool peerClosed_ = false;
};

// The 48-byte login: "0300", zeros, then user and password NUL-terminated in 16 bytes each.
std::string LoginPacket(const std::string& user, const std::string& password);

// The length announced by an image header: its 8 digits at offset 24; -1 if not digits.
long HeaderLength(const std::string& header);

} // namespace camsim
