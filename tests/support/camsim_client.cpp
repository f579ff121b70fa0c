/*
 * Starts a camsim through a broker over TCP, follows its log, and talks to its cameras as a bare
 * client. EnsureBroker settles the broker's address in LUMO_CAMSIM; Session::Start connects there,
 * sends one line of arguments and reads until "ready" is logged. Everything a Session knows
 * arrives through Pump, which cuts the stream into lines for TakeLine to sort into events, ports,
 * output or exit code. RawClient has a socket of its own and goes directly to a port such as
 * Session::Port returns. Neither class takes a lock, so use each object from one thread.
 */
#include "camsim_client.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace camsim {

namespace {

#ifdef _WIN32
using Sock = SOCKET;
constexpr int kSendFlags = 0;
void CloseSocket(Sock s) {
    closesocket(s);
}
constexpr int kShutSend = SD_SEND;
#else
using Sock = int;
// Without this flag, sending to a peer that has closed would raise SIGPIPE and end the test
// process; with it, send just returns an error.
constexpr int kSendFlags = MSG_NOSIGNAL;
void CloseSocket(Sock s) {
    close(s);
}
constexpr int kShutSend = SHUT_WR;
#endif

// All bits set equals INVALID_SOCKET on Windows and turns into -1 as an int, so one stored value
// means "no socket" on both platforms.
constexpr std::uintptr_t kNoSocket = ~std::uintptr_t{0};

Sock ToSock(std::uintptr_t s) {
    return static_cast<Sock>(s);
}

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever". A deadline already passed
// thus becomes a quick look.
int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

bool NetInit() {
#ifdef _WIN32
    // Never cleaned up: a test's own WSACleanup must not pull sockets from under a Session.
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
#else
    return true;
#endif
}

// Call it right after the failing call, since later system calls may replace the code. Passed as
// an argument to fail, it is evaluated before fail closes the socket.
std::string LastError() {
#ifdef _WIN32
    return "Windows Sockets error " + std::to_string(WSAGetLastError());
#else
    return std::strerror(errno);
#endif
}

// 1 readable (or closed), 0 timed out, -1 failed.
int WaitReadable(Sock s, int timeoutMs) {
#ifdef _WIN32
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // Whole seconds and the rest in microseconds: 1500 ms becomes {1, 500000}.
    timeval tv = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    int r = select(0, &set, nullptr, nullptr, &tv);
    return r < 0 ? -1 : r > 0;
#else
    pollfd p = {s, POLLIN, 0};
    for (;;) {
        int r = poll(&p, 1, timeoutMs);
        // A signal interrupts poll without saying anything about the socket, so the wait starts
        // again with the full timeout.
        if (r < 0 && errno == EINTR)
            continue;
        return r < 0 ? -1 : r > 0;
    }
#endif
}

void SetBlocking(Sock s, bool blocking) {
#ifdef _WIN32
    u_long nonBlocking = blocking ? 0 : 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
#else
    int flags = fcntl(s, F_GETFL);
    fcntl(s, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
#endif
}

// Connects without blocking so that timeoutMs can bound the attempt, then hands back a blocking
// socket that the caller owns. On failure it closes what it opened, fills error if given, and
// returns kNoSocket cast to Sock.
Sock ConnectTo(const std::string& host, int port, int timeoutMs, std::string* error) {
    auto fail = [&](const std::string& what, Sock s) {
        if (error)
            *error = "connecting to " + host + ":" + std::to_string(port) + ": " + what;
        if (s != ToSock(kNoSocket))
            CloseSocket(s);
        return ToSock(kNoSocket);
    };
    if (!NetInit())
        return fail("WSAStartup failed", ToSock(kNoSocket));
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    // Only dotted addresses are accepted and no name is looked up, so "localhost" fails here.
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1)
        return fail("not an IPv4 address", ToSock(kNoSocket));
#ifdef _WIN32
    Sock s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#else
    // Close-on-exec, so the broker and its cameras, started later, hold no copy of it.
    Sock s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
#endif
    if (s == ToSock(kNoSocket))
        return fail(LastError(), s);
    int one = 1;
    // Sends small packets at once instead of holding them back to be merged with later ones.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    SetBlocking(s, false);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
#ifdef _WIN32
        bool pending = WSAGetLastError() == WSAEWOULDBLOCK;
#else
        bool pending = errno == EINPROGRESS;
#endif
        if (!pending)
            return fail(LastError(), s);
#ifndef _WIN32
        // fd_set holds descriptors below FD_SETSIZE only; poll has no such limit.
        pollfd p = {s, POLLOUT, 0};
        int r = poll(&p, 1, timeoutMs);
#else
        // Windows reports a refused connection in the exception set, not the writable one. Without
        // the second set, select would sit out the whole timeout.
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        int r = select(0, nullptr, &writable, &failed, &tv);
#endif
        if (r == 0)
            return fail("timed out", s);
        // Being ready does not mean connected, since a failed attempt also wakes the wait.
        // SO_ERROR holds the actual outcome, with 0 for success.
        int soError = 0;
        socklen_t len = sizeof soError;
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
        if (r < 0 || soError != 0) {
#ifdef _WIN32
            return fail("Windows Sockets error " + std::to_string(soError), s);
#else
            return fail(std::strerror(soError), s);
#endif
        }
    }
    // SendAll takes any result of 0 or less as failure, so on a non-blocking socket a merely full
    // send buffer would look like an error.
    SetBlocking(s, true);
    return s;
}

// send may accept only part of the data, so the loop advances by what was taken. Pieces of at most
// 1 MiB keep the length within an int. False can mean that part of the data has already gone out.
bool SendAll(Sock s, const char* data, size_t size) {
    while (size > 0) {
        int n = send(s, data, static_cast<int>(std::min<size_t>(size, 1 << 20)), kSendFlags);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Rejects the empty string and signs, so text that passes can go to the number conversions without
// throwing for its form.
bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Splits "1234 5000 1 connect" into ms 1234, port 5000, conn 1 and name "connect"; further tokens
// become args. The event is written only once all checks have passed, so false leaves it
// untouched.
bool ParseEvent(const std::string& line, Event* event) {
    std::vector<std::string> tokens;
    for (size_t pos = 0; pos < line.size();) {
        size_t end = line.find(' ', pos);
        if (end == std::string::npos)
            end = line.size();
        if (end == pos)
            return false; // one space between tokens, none at either end
        tokens.push_back(line.substr(pos, end - pos));
        pos = end + 1;
        // A space at the very end would otherwise go unnoticed, because the loop stops before it
        // sees the empty token behind it.
        if (end + 1 == line.size())
            return false;
    }
    // The digit limits keep the conversions below in range: 15 digits fit a long long, and 5 and 9
    // digits fit an int, so none of them can throw.
    if (tokens.size() < 4 || !AllDigits(tokens[0]) || !AllDigits(tokens[1]) ||
        !AllDigits(tokens[2]) || tokens[0].size() > 15 || tokens[1].size() > 5 ||
        tokens[2].size() > 9)
        return false;
    for (char c : tokens[3])
        if (!(c >= 'a' && c <= 'z') && c != '-')
            return false;
    event->ms = std::stoll(tokens[0]);
    event->port = std::stoi(tokens[1]);
    event->conn = std::stoi(tokens[2]);
    event->name = tokens[3];
    event->args.assign(tokens.begin() + 4, tokens.end());
    return true;
}

#ifdef _WIN32

bool EnsureBroker(std::string* error) {
    if (std::getenv("LUMO_CAMSIM"))
        return true;
    *error = "LUMO_CAMSIM is not set: the Windows tests reach camsim through a broker that "
             "their launcher (scripts/wine-run.sh) starts";
    return false;
}

#else

namespace {

// Set only for a broker that this process started and that reported its port. A broker found
// through LUMO_CAMSIM is left running.
pid_t brokerPid = -1;

void StopBroker() {
    if (brokerPid <= 0)
        return;
    kill(brokerPid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        // 0 means still running. A pid means it has ended and been collected, and -1 that there is
        // no such child; both finish the job. 500 rounds of 10 ms allow about 5 seconds before
        // SIGKILL.
        if (waitpid(brokerPid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(brokerPid, SIGKILL);
    waitpid(brokerPid, nullptr, 0);
}

} // namespace

// LUMO_CAMSIM is both the input and the result: the first call starts the broker and sets the
// variable, and later calls return at the check. The mutex keeps two threads from starting one
// each.
bool EnsureBroker(std::string* error) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (std::getenv("LUMO_CAMSIM"))
        return true;
#ifndef LUMO_CAMSIM_EXE
    *error = "LUMO_CAMSIM is not set and this build knows no camsim to start";
    return false;
#else
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe for the camsim broker: ") + std::strerror(errno);
        return false;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // The copy made by dup2 lacks the close-on-exec flag, so the broker keeps the pipe as its
        // standard output while both original ends close.
        dup2(out[1], 1);
        // Ends with the test process, even when it dies without running its exit handlers.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between fork and prctl, no death signal would ever come; a changed
        // parent pid reveals that.
        if (getppid() != parent)
            _exit(1);
        execl(LUMO_CAMSIM_EXE, "camsim", "--broker", "--port", "0", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and the buffered output
        // that the child inherited from the test process.
        _exit(127);
    }
    // While this process held a write end, a broker that died early would not produce end of file,
    // and the loop below would wait out its 20 seconds.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        *error = std::string("cannot start the camsim broker: ") + std::strerror(errno);
        return false;
    }
    std::string line;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    // The report may come in pieces, so reading goes on until a newline, the end of the pipe or
    // the deadline.
    while (line.find('\n') == std::string::npos && WaitReadable(out[0], MsLeft(deadline)) > 0) {
        char buf[64];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int port = 0;
    // "broker 4711" gives 4711. With anything else the child is killed and collected here, because
    // StopBroker does not know it yet.
    if (std::sscanf(line.c_str(), "broker %d", &port) != 1 || port <= 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        *error = "the camsim broker (" LUMO_CAMSIM_EXE ") did not report its port; it said '" +
                 line + "'";
        return false;
    }
    brokerPid = pid;
    std::atexit(StopBroker);
    setenv("LUMO_CAMSIM", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    return true;
#endif
}

#endif

Session::~Session() {
    Stop();
}

bool Session::Start(const std::string& args, std::string* error) {
    // Comes before the clearing, since Stop still reads the old session's last lines into these
    // same fields.
    Stop();
    partial_.clear();
    events_.clear();
    output_.clear();
    ports_.clear();
    // -1 means that no exit code has arrived; WaitExit relies on it being negative.
    exitCode_ = -1;
    if (!EnsureBroker(error))
        return false;
    std::string address = std::getenv("LUMO_CAMSIM");
    size_t colon = address.rfind(':');
    int port = colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
    if (port <= 0) {
        *error = "LUMO_CAMSIM is '" + address + "', not HOST:PORT";
        return false;
    }
    Sock s = ConnectTo(address.substr(0, colon), port, 20000, error);
    if (s == ToSock(kNoSocket)) {
        *error = "camsim broker: " + *error;
        return false;
    }
    // Stored before anything is sent, so that from here on Close and the destructor release the
    // socket.
    sock_ = static_cast<std::uintptr_t>(s);
    // The newline ends the request, so args must be a single line.
    std::string line = args + "\n";
    if (!SendAll(s, line.data(), line.size())) {
        *error = "camsim broker: cannot send the arguments: " + LastError();
        Close();
        return false;
    }
    auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        for (const Event& e : events_)
            if (e.name == "ready")
                return true;
        bool open = Pump(MsLeft(deadline));
        if (!open || Clock::now() >= deadline) {
            // Looks once more because the last Pump may have brought "ready" together with the end
            // of the connection or the deadline.
            for (const Event& e : events_)
                if (e.name == "ready")
                    return true;
            *error =
                open ? "camsim logged no 'ready' within 20 s"
                     : "camsim ended before it was ready (exit " + std::to_string(exitCode_) + ")";
            if (!output_.empty())
                *error += ":\n" + output_;
            return false;
        }
    }
}

// Ports are in the order in which the "listen" events were read, and an index outside them gives
// 0. Unlike Events and Count, it does not read the socket first.
int Session::Port(int index) const {
    return index >= 0 && index < static_cast<int>(ports_.size()) ? ports_[index] : 0;
}

std::vector<Event> Session::Events() {
    Pump(0);
    return events_;
}

int Session::Count(const std::string& event) {
    Pump(0);
    return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                          [&](const Event& e) { return e.name == event; }));
}

// Begins with the first event of the session, so one that came before the call also satisfies it.
// The position kept in checked shows each event to pred once per call, which lets a predicate
// count.
bool Session::WaitFor(const std::function<bool(const Event&)>& pred, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t checked = 0;
    bool open = true;
    for (;;) {
        for (; checked < events_.size(); ++checked)
            if (pred(events_[checked]))
                return true;
        // Tested after the scan, so events from the final Pump are examined before giving up.
        if (!open || Clock::now() >= deadline)
            return false;
        open = Pump(MsLeft(deadline));
    }
}

// The counter rises only on a matching name, and earlier events count: with two "connect" events
// already logged, n = 2 returns at once.
bool Session::WaitForCount(const std::string& event, int n, int timeoutMs) {
    int seen = 0;
    return n <= 0 ||
           WaitFor([&](const Event& e) { return e.name == event && ++seen >= n; }, timeoutMs);
}

std::string Session::Output() {
    Pump(0);
    return output_;
}

bool Session::WaitExit(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // An exit code can arrive in the same Pump that finds the connection closed, so the result
    // depends on exitCode_ and not on why the loop ended.
    while (exitCode_ < 0 && Pump(MsLeft(deadline)) && Clock::now() < deadline) {
    }
    return exitCode_ >= 0;
}

void Session::Stop() {
    if (sock_ == kNoSocket)
        return;
    // Shutting down our side makes the broker end camsim and send the rest, then its code.
    shutdown(ToSock(sock_), kShutSend);
    WaitExit(5000);
    Close();
}

void Session::Close() {
    if (sock_ != kNoSocket)
        CloseSocket(ToSock(sock_));
    sock_ = kNoSocket;
}

// Waits up to timeoutMs for the first data, then takes whatever else is there. True means the
// connection is still open, even if nothing came; false means it has ended and is closed.
bool Session::Pump(int timeoutMs) {
    if (sock_ == kNoSocket)
        return false;
    Sock s = ToSock(sock_);
    int wait = timeoutMs;
    for (;;) {
        int r = WaitReadable(s, wait);
        if (r == 0)
            return true;
        char buf[64 * 1024];
        int n = r < 0 ? -1 : recv(s, buf, sizeof buf, 0);
        if (n <= 0) {
            // A last line without a newline is still handled, so the end of the output is not
            // lost.
            if (!partial_.empty())
                TakeLine(partial_);
            partial_.clear();
            Close();
            return false;
        }
        partial_.append(buf, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
            TakeLine(partial_.substr(start, end - start));
        // Drops the lines already taken and keeps the unfinished rest: after "a\nb" the buffer
        // holds "b" until more arrives.
        partial_.erase(0, start);
        wait = 0; // take the rest of what is there, without waiting again
    }
}

void Session::TakeLine(const std::string& raw) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    Event e;
    // Tested before ParseEvent, as "exit 3" is the broker's own message and not a log event. A
    // line that fits neither form is kept as output, which Start quotes in its error text.
    if (line.starts_with("exit ") && AllDigits(line.substr(5))) {
        exitCode_ = std::atoi(line.c_str() + 5);
    } else if (ParseEvent(line, &e)) {
        if (e.name == "listen")
            ports_.push_back(e.port);
        // Moves the event away, so its name and port must be used before this.
        events_.push_back(std::move(e));
    } else {
        output_ += line + "\n";
    }
}

RawClient::~RawClient() {
    Close();
}

bool RawClient::Connect(int port, int timeoutMs, std::string* error) {
    Close();
    peerClosed_ = false;
    Sock s = ConnectTo("127.0.0.1", port, timeoutMs, error);
    sock_ = static_cast<std::uintptr_t>(s);
    return s != ToSock(kNoSocket);
}

bool RawClient::Send(const std::string& bytes) {
    return sock_ != kNoSocket && SendAll(ToSock(sock_), bytes.data(), bytes.size());
}

// Returns fewer than n bytes on a timeout, a closed connection or an error, so callers check the
// size or the content. peerClosed_ tells the last two from a timeout.
std::string RawClient::Read(size_t n, int timeoutMs) {
    std::string got;
    if (sock_ == kNoSocket)
        return got;
    got.resize(n);
    size_t have = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (have < n && WaitReadable(ToSock(sock_), MsLeft(deadline)) > 0) {
        int k = recv(ToSock(sock_), &got[have],
                     static_cast<int>(std::min<size_t>(n - have, 1 << 20)), 0);
        if (k <= 0) {
            peerClosed_ = true;
            break;
        }
        have += static_cast<size_t>(k);
    }
    // The string was sized for n bytes to receive into; this cuts off the part that was never
    // filled.
    got.resize(have);
    return got;
}

void RawClient::Close() {
    if (sock_ != kNoSocket)
        CloseSocket(ToSock(sock_));
    sock_ = kNoSocket;
}

bool RawClient::LogIn(const std::string& user, const std::string& password) {
    // The steps run strictly in order and stop at the first that fails: greeting, login packet,
    // then the reply. The greeting must be unread, so call this first after Connect.
    return Read(4) == "0121" && Send(LoginPacket(user, password)) && Read(4) == "0301";
}

bool RawClient::FetchPicture(std::string* header, std::string* data, int timeoutMs) {
    if (!Send("0110"))
        return false;
    *header = Read(32, timeoutMs);
    // -1 covers a header that came short as well as one without a numeric length. A length of 0 is
    // valid and succeeds with empty data.
    long length = HeaderLength(*header);
    if (length < 0)
        return false;
    *data = Read(static_cast<size_t>(length), timeoutMs);
    return data->size() == static_cast<size_t>(length);
}

std::string LoginPacket(const std::string& user, const std::string& password) {
    // Zero bytes fill what is not written: "0300" is at 0, the user at 16 and the password at 32.
    // The user "bob" takes bytes 16 to 18, and 19 to 31 stay zero.
    std::string packet(48, '\0');
    packet.replace(0, 4, "0300");
    // Cut at the 16-byte field: a test may fill one without its terminator.
    packet.replace(16, std::min<size_t>(user.size(), 16), user, 0, 16);
    // Replaces as many bytes as it inserts, at most 16, so the packet stays 48 bytes long.
    packet.replace(32, std::min<size_t>(password.size(), 16), password, 0, 16);
    return packet;
}

long HeaderLength(const std::string& header) {
    if (header.size() < 32)
        return -1;
    // The last 8 of the 32 bytes are decimal digits: "00001234" gives 1234, while padding with
    // spaces gives -1. Eight digits fit even a 32-bit long.
    std::string digits = header.substr(24, 8);
    return AllDigits(digits) ? std::atol(digits.c_str()) : -1;
}

} // namespace camsim
