/*
 * Runs a single-threaded poll loop that starts one camsim child per accepted argument line and
 * relays its output over TCP. A connection's bytes collect until a newline, then the process forks
 * and executes its own binary with those arguments; what the child prints goes through a pipe into
 * a per-client buffer and out as the socket allows. Signals arrive through a signalfd, so child
 * exits and shutdown are handled in the same loop. Handlers do not erase clients: the sweep at the
 * end of a round does, which keeps the pointers gathered for poll valid.
 */
#include "broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace camsim {

namespace {

constexpr size_t kMaxLine = 16 * 1024;
constexpr int64_t kKillAfterMs = 5000; // SIGTERM ignored this long: SIGKILL

// Steady time, so that setting the system clock cannot shorten or stretch a kill deadline.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One connection and the child it may have started. The socket, the pipe and the process can end
// in different orders, so each has its own state here.
struct Client {
    int ctrl = -1;
    std::string line; // arguments, until the newline arrives
    // Means the line has been dealt with; a refused line sets it too, without a process.
    bool started = false;
    bool ctrlReadClosed = false;
    bool ctrlGone = false; // nothing more can be sent to it
    // Stays -1 when nothing was forked, which turns Terminate into a no-op.
    pid_t pid = -1;
    int pipe = -1; // the child's stdout and stderr
    bool exited = false;
    int code = 0;
    bool exitSent = false;
    // NowMs() time at which SIGKILL is due; 0 when none is pending.
    int64_t killAtMs = 0;
    std::string out;
    size_t outSent = 0;
};

class Broker {
public:
    explicit Broker(const Options& options) : o_(options) {}
    int Run();

private:
    void Accept();
    void OnControl(Client& c, short revents);
    void OnPipe(Client& c);
    void Launch(Client& c);
    void Refuse(Client& c, const std::string& text);
    void Terminate(Client& c);
    void Reap();
    void Send(Client& c);
    bool Finished(const Client& c) const;

    const Options& o_;
    int listen_ = -1;
    // A list, because Run holds pointers to clients while Accept may append new ones.
    std::list<Client> clients_;
    bool running_ = true;
};

int Broker::Run() {
    signal(SIGPIPE, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGCHLD);
    // Blocked signals stay pending for the signalfd to report. Without this SIGINT or SIGTERM
    // would end the broker at once, before it could stop its children.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    int signals = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);

    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(o_.port));
    inet_pton(AF_INET, o_.bind.c_str(), &a.sin_addr);
    socklen_t len = sizeof a;
    if (signals < 0 || listen_ < 0 ||
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listen_, SOMAXCONN) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        std::fprintf(stderr, "camsim: broker cannot listen on %s:%d: %s\n", o_.bind.c_str(),
                     o_.port, std::strerror(errno));
        return 1;
    }
    // The port comes from getsockname, so when port 0 was asked for, this tells the reader which
    // one the system chose.
    std::printf("broker %d\n", ntohs(a.sin_port));
    std::fflush(stdout);

    std::vector<pollfd> fds;
    std::vector<Client*> owners; // per entry of fds; null for the signalfd and listener
    // After a shutdown signal the listener is no longer polled, but the loop goes on until the
    // last client has been erased.
    while (running_ || !clients_.empty()) {
        fds.clear();
        owners.clear();
        fds.push_back({signals, POLLIN, 0});
        owners.push_back(nullptr);
        if (running_) {
            fds.push_back({listen_, POLLIN, 0});
            owners.push_back(nullptr);
        }
        int64_t now = NowMs();
        int timeout = -1;
        for (Client& c : clients_) {
            if (!c.ctrlGone) {
                // End of input stays readable, so POLLIN would make poll return at once forever.
                // With no events asked for, POLLHUP and POLLERR are still reported.
                short events = c.ctrlReadClosed ? 0 : POLLIN;
                if (c.outSent < c.out.size())
                    events |= POLLOUT;
                fds.push_back({c.ctrl, events, 0});
                owners.push_back(&c);
            }
            if (c.pipe >= 0) {
                fds.push_back({c.pipe, POLLIN, 0});
                owners.push_back(&c);
            }
            if (c.killAtMs && !c.exited) {
                // The nearest deadline wins: with kills due in 3000 and 1200 ms poll waits at most
                // 1200, and an overdue one gives 0.
                int wait = static_cast<int>(std::max<int64_t>(0, c.killAtMs - now));
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            std::fprintf(stderr, "camsim: broker poll: %s\n", std::strerror(errno));
            break;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Client* c = owners[i];
            if (fds[i].fd == signals) {
                signalfd_siginfo info;
                while (read(signals, &info, sizeof info) == sizeof info) {
                    if (info.ssi_signo == SIGCHLD)
                        continue;
                    running_ = false;
                    for (Client& each : clients_)
                        Terminate(each);
                }
                Reap();
            } else if (!c) {
                Accept();
            } else if (fds[i].fd == c->pipe) {
                OnPipe(*c);
            } else if (fds[i].fd == c->ctrl) {
                OnControl(*c, fds[i].revents);
            }
        }
        now = NowMs();
        for (auto it = clients_.begin(); it != clients_.end();) {
            Client& c = *it;
            // A child sent SIGTERM at 10000 gets SIGKILL in the first round at or after 15000.
            // Clearing the deadline keeps poll from spinning with a zero timeout until the exit is
            // reaped.
            if (c.killAtMs && !c.exited && now >= c.killAtMs) {
                kill(c.pid, SIGKILL);
                c.killAtMs = 0;
            }
            if (!running_ && !c.started) {
                c.started = true;
                c.exited = true; // nothing was started; just close it
                // Keeps the exit line from being sent and satisfies Finished, so the client goes
                // in this same round.
                c.ctrlGone = true;
            }
            // Both conditions are needed: a reaped child may have left output in the pipe, and a
            // closed pipe does not yet give the exit code.
            if (c.exited && c.pipe < 0 && !c.exitSent) {
                if (!c.out.empty() && c.out.back() != '\n')
                    c.out += '\n';
                c.out += "exit " + std::to_string(c.code) + "\n";
                c.exitSent = true;
                Send(c);
            }
            if (Finished(c)) {
                close(c.ctrl);
                it = clients_.erase(it);
            } else {
                ++it;
            }
        }
    }
    close(listen_);
    close(signals);
    return 0;
}

bool Broker::Finished(const Client& c) const {
    if (!c.started)
        return c.ctrlGone || c.ctrlReadClosed;
    // On shutdown a client that does not read its output is not waited for.
    return c.exitSent && (c.ctrlGone || c.outSent == c.out.size() || !running_);
}

void Broker::Accept() {
    // Takes the whole queue in one go. An aborted connection says nothing about those behind it,
    // so only other errors, such as EAGAIN on an empty queue, end the loop.
    for (;;) {
        int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        clients_.emplace_back().ctrl = fd;
    }
}

void Broker::OnControl(Client& c, short revents) {
    if (revents & POLLOUT)
        Send(c);
    if (c.ctrlReadClosed && (revents & (POLLHUP | POLLERR)))
        c.ctrlGone = true; // or it would be reported again and again
    if (!(revents & (POLLIN | POLLHUP | POLLERR)) || c.ctrlGone || c.ctrlReadClosed)
        return;
    char buf[4096];
    ssize_t n = recv(c.ctrl, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        // Closed or reset: the client is done with this camsim.
        if (n < 0)
            c.ctrlGone = true;
        // Zero bytes may be only a half-close, so ctrlGone stays unset and the child's last output
        // can still be delivered. Before the line is complete there is no child, and the sweep
        // just closes the socket.
        c.ctrlReadClosed = true;
        Terminate(c);
        return;
    }
    if (c.started)
        return; // nothing is expected after the line
    c.line.append(buf, static_cast<size_t>(n));
    if (size_t end = c.line.find('\n'); end != std::string::npos) {
        c.line.resize(end);
        Launch(c);
    } else if (c.line.size() > kMaxLine) {
        Refuse(c,
               "camsim: the argument line is longer than " + std::to_string(kMaxLine) + " bytes\n");
    }
}

// Makes the client look like a child that printed text and exited with 2. With the pipe still -1,
// the sweep adds the exit line and sends both. Launch changes the code to 1 for its own failures.
void Broker::Refuse(Client& c, const std::string& text) {
    c.started = true;
    c.exited = true;
    c.code = 2;
    c.out += text;
}

// Splits the line at blanks without any quoting, so an argument cannot contain a space.
// "--port=8000" becomes "camsim --log - --port=8000", and an empty line "camsim --log - --port 0".
void Broker::Launch(Client& c) {
    std::vector<std::string> args = {"camsim"};
    bool hasPort = false, hasLog = false;
    size_t pos = 0;
    while (pos < c.line.size()) {
        size_t start = c.line.find_first_not_of(" \t\r", pos);
        if (start == std::string::npos)
            break;
        size_t end = c.line.find_first_of(" \t\r", start);
        if (end == std::string::npos)
            end = c.line.size();
        std::string token = c.line.substr(start, end - start);
        hasPort |= token == "--port" || token.starts_with("--port=");
        hasLog |= token == "--log" || token.starts_with("--log=");
        if (token == "--broker" || token.starts_with("--broker=")) {
            Refuse(c, "camsim: --broker: not accepted through the broker\n");
            return;
        }
        args.push_back(std::move(token));
        pos = end;
    }
    // In front, so that a client's last option still misses its value.
    if (!hasPort)
        args.insert(args.begin() + 1, {"--port", "0"});
    if (!hasLog)
        args.insert(args.begin() + 1, {"--log", "-"});
    // These pointers lead into the strings of args, which must not change until execv.
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // Close-on-exec leaves the new program only the copies on 1 and 2, as dup2 clears the flag on
    // those.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        Refuse(c, std::string("camsim: broker cannot make a pipe: ") + std::strerror(errno) + "\n");
        c.code = 1;
        return;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, 0);
        // The signal mask and ignored signals survive exec. Left alone, SIGTERM would start out
        // blocked in the child.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        // A broker that dies without cleaning up still takes its cameras along.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the broker died before prctl took effect, no signal would come; a changed parent pid
        // reveals that.
        if (getppid() != parent)
            _exit(1);
        execv("/proc/self/exe", argv.data());
        const char text[] = "camsim: broker cannot start camsim\n";
        [[maybe_unused]] ssize_t w = write(2, text, sizeof text - 1);
        // _exit skips the stdio buffers copied from the broker, which exit would flush a second
        // time.
        _exit(127);
    }
    // With this copy of the write end open, the pipe would never reach end of file and the client
    // would never finish.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        Refuse(c, std::string("camsim: broker cannot fork: ") + std::strerror(errno) + "\n");
        c.code = 1;
        return;
    }
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    c.started = true;
    c.pid = pid;
    c.pipe = out[0];
    // Signals are handled first in a round, when this client had no pid to signal, so a shutdown
    // has to be applied here.
    if (c.ctrlReadClosed || !running_)
        Terminate(c);
}

void Broker::OnPipe(Client& c) {
    char buf[64 * 1024];
    ssize_t n = read(c.pipe, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        close(c.pipe);
        c.pipe = -1;
        return;
    }
    // Output is still read and dropped, so the child cannot block on a full pipe while it shuts
    // down.
    if (c.ctrlGone)
        return;
    c.out.append(buf, static_cast<size_t>(n));
    Send(c);
}

// Sends what the socket takes now; a remainder makes Run ask for POLLOUT.
void Broker::Send(Client& c) {
    while (!c.ctrlGone && c.outSent < c.out.size()) {
        ssize_t n = send(c.ctrl, c.out.data() + c.outSent, c.out.size() - c.outSent,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                c.ctrlGone = true;
                Terminate(c);
            }
            break;
        }
        c.outSent += static_cast<size_t>(n);
    }
    // Erasing moves the unsent rest to the front, so under a backlog it waits until more than 1
    // MiB has been sent.
    if (c.outSent == c.out.size() || c.outSent > (1u << 20)) {
        c.out.erase(0, c.outSent);
        c.outSent = 0;
    }
}

// Repeated calls, say on disconnect and then on shutdown, do not postpone the deadline. The exited
// check avoids signalling a pid that the system may have reused.
void Broker::Terminate(Client& c) {
    if (c.pid > 0 && !c.exited && !c.killAtMs) {
        kill(c.pid, SIGTERM);
        c.killAtMs = NowMs() + kKillAfterMs;
    }
}

void Broker::Reap() {
    int status = 0;
    // Pending SIGCHLDs merge into one, so a single signal can stand for several children.
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
        for (Client& c : clients_) {
            if (c.pid != pid)
                continue;
            c.exited = true;
            // Death by a signal is reported as shells do: SIGKILL, number 9, gives 137.
            c.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
}

} // namespace

int RunBroker(const Options& options) {
    Broker broker(options);
    return broker.Run();
}

} // namespace camsim
