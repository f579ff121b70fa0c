#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "encoder_pool.h"
#include "event_log.h"
#include "picture.h"
#include "protocol.h"
#include "renderer.h"

namespace camsim {

namespace {

// A picture younger than this is sent again, so fast clients share pictures and the
// encoders stay idle; past kPrefetchUs the next one is started while the current one is sent.
constexpr int64_t kFreshUs = 40000;
constexpr int64_t kPrefetchUs = 30000;

// Stands in for chunks without data; Flush points at it again for longer runs.
const uint8_t kZeros[64 * 1024] = {};

// The steady clock, so setting the wall clock disturbs neither timers nor picture ages.
int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// epoll keys: the kind in the top byte, a camera index or connection id below.
enum Kind : uint64_t { kListener = 1, kConnection = 2, kWake = 3, kSignal = 4 };
constexpr int kKindShift = 56;
// Key(kConnection, 5) has 2 in the top byte and 5 below. Values must stay under 2^56 to keep out
// of the kind.
uint64_t Key(Kind kind, uint64_t value) {
    return (static_cast<uint64_t>(kind) << kKindShift) | value;
}

// Connections point to their camera and the pool is given the address of its name, so cameras_
// must not be resized once clients are served.
struct Camera {
    int index = 0;
    int port = 0;
    int fd = -1;
    std::string name;
    long active = 0; // greeted connections, for --max-clients
    // Replaced whole by OnEncoded. Connections still sending the old picture keep it alive through
    // their own pointer.
    std::shared_ptr<const Picture> latest;
    bool encoding = false;
    uint64_t frames = 0;
    // Ids rather than pointers, as a client may leave while it waits.
    std::vector<uint64_t> waiters; // connections waiting for the picture being encoded
};

// Login and Idle collect a message; in the other states a byte from the client is unexpected.
// Delayed waits for its answer time, Waiting for an encode, Sending for room in the socket and
// Trickling for the next tick. Silent and Stalled send nothing more and last until the connection
// closes.
enum class State { Silent, Login, Idle, Delayed, Waiting, Sending, Trickling, Stalled };

// A piece of an answer; no data means that many zero bytes.
struct Chunk {
    const uint8_t* data;
    size_t size;
};

struct Connection {
    uint64_t id = 0;
    int fd = -1;
    Camera* camera = nullptr;
    bool counted = false;
    State state = State::Login;
    uint8_t in[kLoginSize] = {};
    // Bytes of the current message received so far, since TCP may deliver it in pieces.
    size_t have = 0;
    uint64_t requests = 0;
    uint64_t pictures = 0;
    int64_t nextAnswerUs = 0; // --fps-cap
    // Due time of the one valid timer, 0 for none. A queued entry with another time is stale.
    int64_t timerUs = 0;
    bool output = false; // EPOLLOUT wanted

    // The answer in flight. It points into the shared picture, held here until sent.
    std::shared_ptr<const Picture> picture;
    uint8_t header[kHeaderSize] = {};
    // Codes and the odd bytes of faults live here because a chunk may still be unsent after the
    // function that made it returns.
    uint8_t small[kCodeSize] = {};
    Chunk chunks[4] = {};
    int chunkCount = 0;
    int chunk = 0;
    size_t offset = 0;
    bool isPicture = false;
    uint64_t announced = 0;
    uint64_t frame = 0;
    // The state to enter once the last chunk is out, unless closeAfter ends the connection.
    State next = State::Idle;
    bool closeAfter = false;
};

class Server {
public:
    // Keeps a reference, so the options must outlive the server.
    explicit Server(const Options& options) : o_(options), renderer_(o_.width, o_.height) {}
    ~Server();
    int Run();

private:
    bool OpenListeners(std::string* error);
    void FillListenQueues();
    void OnAccept(Camera& camera);
    void OnConnection(Connection& c, uint32_t events);
    void OnInput(Connection& c);
    void OnLogin(Connection& c);
    void OnRequest(Connection& c);
    void Prepare(Connection& c, int64_t now);
    void Answer(Connection& c);
    void SendCode(Connection& c, int code, State next, bool closeAfter);
    void Flush(Connection& c, size_t limit);
    void Sent(Connection& c);
    void Unexpected(Connection& c, const char* what, const uint8_t* bytes, size_t size);
    void Close(Connection& c, const char* why);
    void SetOutput(Connection& c, bool on);
    void Encode(Camera& camera);
    void OnEncoded();
    void SetTimer(Connection& c, int64_t atUs);
    void RunTimers();
    int TimeoutMs() const;
    Connection* Find(uint64_t id);

    const Options& o_;
    EventLog log_;
    Renderer renderer_;
    std::vector<Camera> cameras_;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> conns_;
    // Closed during the current event; freed once nothing on the stack refers to them.
    std::vector<std::unique_ptr<Connection>> closed_;
    uint64_t nextId_ = 1;
    int epoll_ = -1;
    int wake_ = -1;
    int signal_ = -1;
    int spare_ = -1;          // given up when out of descriptors, to accept and drop a connection
    std::vector<int> queued_; // our own connections that keep an unanswered camera's queue full
    std::unique_ptr<EncoderPool> pool_;
    // Scratch lists of OnEncoded, empty between its calls.
    std::vector<Encoded> encoded_;
    std::vector<uint64_t> waiting_;

    struct Timer {
        int64_t at;
        uint64_t id;
        bool operator>(const Timer& t) const { return at > t.at; }
    };
    // greater<> puts the earliest timer on top. Entries cannot be taken from the middle, so
    // RunTimers skips stale ones when they come up.
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
};

Server::~Server() {
    pool_.reset();
    for (Camera& cam : cameras_)
        if (cam.fd >= 0)
            close(cam.fd);
    for (int fd : {epoll_, wake_, signal_, spare_})
        if (fd >= 0)
            close(fd);
    for (int fd : queued_)
        close(fd);
}

// Binds and listens; returns 0 or the errno of the failure.
int Listen(const std::string& address, int port, int backlog, int* fd, int* bound) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return errno;
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, backlog) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        int e = errno;
        close(s);
        return e;
    }
    *fd = s;
    *bound = ntohs(a.sin_port);
    return 0;
}

// Connects to each listener, never accepting, until a connection no longer completes: the
// queue is full, and the system drops every further request without an answer, so a client's
// connect waits until its own time-out.
void Server::FillListenQueues() {
    for (Camera& cam : cameras_) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(cam.port));
        inet_pton(AF_INET, o_.bind.c_str(), &a.sin_addr);
        for (int i = 0; i < 8; ++i) {
            int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (s < 0)
                break;
            connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            pollfd p{s, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            bool completed = poll(&p, 1, 500) == 1 &&
                             getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
            if (!completed) {
                close(s);
                break;
            }
            queued_.push_back(s);
        }
    }
}

bool Server::OpenListeners(std::string* error) {
    cameras_.resize(o_.count);
    for (int i = 0; i < o_.count; ++i) {
        cameras_[i].index = i;
        cameras_[i].name = o_.count > 1 ? o_.name + "-" + std::to_string(i + 1) : o_.name;
    }
    // Room for one waiting connection only, which camsim takes itself.
    const int backlog = o_.fault.mode == FaultMode::Unanswered ? 0 : SOMAXCONN;
    auto closeAll = [this] {
        for (Camera& cam : cameras_)
            if (cam.fd >= 0) {
                close(cam.fd);
                cam.fd = -1;
            }
    };
    auto fail = [&](int port, int e) {
        closeAll();
        *error =
            "cannot listen on " + o_.bind + ":" + std::to_string(port) + ": " + std::strerror(e);
        return false;
    };
    if (o_.port != 0) {
        for (Camera& cam : cameras_)
            if (int e = Listen(o_.bind, o_.port + cam.index, backlog, &cam.fd, &cam.port))
                return fail(o_.port + cam.index, e);
        return true;
    }
    // Free consecutive ports, all below 32768: the viewer keeps a camera's port as a 16-bit
    // signed number, so the system's ephemeral ports (32768 and up) would not do. Another
    // process may take one of them meanwhile, so start over elsewhere on a collision.
    std::minstd_rand pick(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(NowUs()));
    const int low = 10000, high = 32767 - o_.count + 1;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int first = low + static_cast<int>(pick() % static_cast<unsigned>(high - low + 1));
        bool ok = true;
        for (int i = 0; ok && i < o_.count; ++i) {
            int e = Listen(o_.bind, first + i, backlog, &cameras_[i].fd, &cameras_[i].port);
            if (e == EADDRINUSE)
                ok = false;
            else if (e)
                return fail(first + i, e);
        }
        if (ok)
            return true;
        closeAll();
    }
    *error = "found no " + std::to_string(o_.count) + " free consecutive ports on " + o_.bind;
    return false;
}

int Server::Run() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    signal(SIGPIPE, SIG_IGN);
    // Blocked before the encoder threads start, so only the signalfd sees them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::string error;
    if (!o_.logPath.empty() && !log_.Open(o_.logPath, &error)) {
        std::fprintf(stderr, "camsim: %s\n", error.c_str());
        return 2;
    }
    if (!OpenListeners(&error)) {
        std::fprintf(stderr, "camsim: %s\n", error.c_str());
        return 1;
    }
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    signal_ = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
    spare_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (epoll_ < 0 || wake_ < 0 || signal_ < 0) {
        std::fprintf(stderr, "camsim: cannot set up the event loop: %s\n", std::strerror(errno));
        return 1;
    }
    auto watch = [this](int fd, uint64_t key) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = key;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    };
    if (o_.fault.mode == FaultMode::Unanswered)
        FillListenQueues();
    else
        for (Camera& cam : cameras_)
            watch(cam.fd, Key(kListener, cam.index));
    watch(wake_, Key(kWake, 0));
    watch(signal_, Key(kSignal, 0));

    int threads = static_cast<int>(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    pool_ =
        std::make_unique<EncoderPool>(renderer_, o_.quality, std::min(threads, o_.count), wake_);

    for (Camera& cam : cameras_)
        log_.Write(cam.port, 0, "listen %s", cam.name.c_str());
    log_.Write(0, 0, "ready %d", o_.count);
    if (!log_.ToStdout()) {
        for (Camera& cam : cameras_)
            std::printf("camsim: camera %s on %s:%d\n", cam.name.c_str(), o_.bind.c_str(),
                        cam.port);
        std::fflush(stdout);
    }

    bool running = true;
    epoll_event events[256];
    while (running) {
        int n = epoll_wait(epoll_, events, 256, TimeoutMs());
        if (n < 0 && errno != EINTR) {
            std::fprintf(stderr, "camsim: epoll_wait: %s\n", std::strerror(errno));
            return 1;
        }
        for (int i = 0; i < n; ++i) {
            uint64_t key = events[i].data.u64;
            uint64_t value = key & ((uint64_t{1} << kKindShift) - 1);
            switch (key >> kKindShift) {
            case kListener:
                OnAccept(cameras_[value]);
                break;
            case kConnection:
                if (Connection* c = Find(value))
                    OnConnection(*c, events[i].events);
                break;
            case kWake:
                OnEncoded();
                break;
            case kSignal:
                running = false;
                break;
            }
            closed_.clear();
        }
        RunTimers();
    }

    std::vector<uint64_t> open;
    for (auto& [id, c] : conns_)
        open.push_back(id);
    std::sort(open.begin(), open.end());
    for (uint64_t id : open)
        Close(*conns_[id], "server");
    closed_.clear();
    return 0;
}

// Takes queued connections until accept4 has no more. For each one the silent fault comes first,
// then the client limit, then the ordinary greeting, so a silent connection is neither greeted nor
// counted.
void Server::OnAccept(Camera& cam) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd =
            accept4(cam.fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // ECONNABORTED means that this client left while queued; others may be waiting behind
            // it.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
                // Take the connection off the queue, or the listener stays readable forever.
                close(spare_);
                int dropped = accept(cam.fd, nullptr, nullptr);
                if (dropped >= 0)
                    close(dropped);
                spare_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
                std::fprintf(stderr,
                             "camsim: out of file descriptors, dropped a client of port %d\n",
                             cam.port);
                continue;
            }
            return;
        }
        int one = 1;
        // Without this, Nagle's algorithm could hold back small codes and trickled bytes until
        // earlier data is acknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto owned = std::make_unique<Connection>();
        Connection& c = *owned;
        // Descriptor numbers are reused by the kernel but ids are not, so a late event cannot
        // reach a newer connection. 0 is left for camera-level log lines.
        c.id = nextId_++;
        c.fd = fd;
        c.camera = &cam;
        conns_.emplace(c.id, std::move(owned));
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = Key(kConnection, c.id);
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);

        char ip[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
        log_.Write(cam.port, c.id, "connect %s:%d", ip, ntohs(peer.sin_port));

        if (o_.fault.mode == FaultMode::Silent) {
            log_.Write(cam.port, c.id, "fault silent");
            c.state = State::Silent;
            continue;
        }
        if (o_.maxClients >= 0 && cam.active >= o_.maxClients) {
            log_.Write(cam.port, c.id, "greeting %04d", kCodeMaxClients);
            SendCode(c, kCodeMaxClients, State::Idle, true);
            continue;
        }
        // Counted before SendCode, which may close the connection and give the slot back.
        c.counted = true;
        ++cam.active;
        int code = kCodeAuthRequired;
        if (o_.fault.mode == FaultMode::Greeting) {
            log_.Write(cam.port, c.id, "fault greeting");
            code = static_cast<int>(o_.fault.value);
        }
        log_.Write(cam.port, c.id, "greeting %04d", code);
        SendCode(c, code, State::Login, false);
    }
}

// Hang-ups and errors also go through OnInput, where recv tells the reason. It may close the
// connection, hence the fd test before the output.
void Server::OnConnection(Connection& c, uint32_t events) {
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR))
        OnInput(c);
    if (c.fd >= 0 && (events & EPOLLOUT) && c.state == State::Sending)
        Flush(c, SIZE_MAX);
}

// Reads no more than the current message lacks: with 30 bytes of a login present it asks for 18.
// Bytes behind it stay in the socket, and epoll reports them again. If they are read before the
// answer is out, they count as early data and end the connection.
void Server::OnInput(Connection& c) {
    uint8_t probe[kCodeSize];
    uint8_t* into = probe;
    size_t want = 1; // in other states any byte is unexpected; read one to tell it from EOF
    if (c.state == State::Login || c.state == State::Idle) {
        into = c.in + c.have;
        want = (c.state == State::Login ? kLoginSize : kCodeSize) - c.have;
    }
    ssize_t n = recv(c.fd, into, want, 0);
    // want is at least 1, as a complete message resets have, so 0 can just mean that the client
    // closed its side.
    if (n == 0) {
        Close(c, "client");
        return;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return;
        Close(c, errno == ECONNRESET ? "client" : "error");
        return;
    }
    if (into == probe) {
        Unexpected(c, "early-data", probe, static_cast<size_t>(n));
        return;
    }
    c.have += static_cast<size_t>(n);
    if (c.state == State::Login && c.have == kLoginSize)
        OnLogin(c);
    else if (c.state == State::Idle && c.have == kCodeSize)
        OnRequest(c);
}

// A refused login is answered with its code and then closed. The login fault changes the code
// alone: whether the connection stays open still depends on the user and password.
void Server::OnLogin(Connection& c) {
    c.have = 0;
    uint8_t expected[kCodeSize];
    FormatCode(kCodeAuthRequest, expected);
    if (std::memcmp(c.in, expected, kCodeSize) != 0) {
        Unexpected(c, "login-code", c.in, kCodeSize);
        return;
    }
    auto field = [&](size_t offset) {
        const char* p = reinterpret_cast<const char*>(c.in + offset);
        // A field without a NUL ends after its 16 bytes instead of running into the next one.
        return std::string(p, strnlen(p, kLoginFieldSize));
    };
    std::string user = field(kLoginUserOffset);
    bool ok = user == o_.user && field(kLoginPasswordOffset) == o_.password;
    log_.Write(c.camera->port, c.id, "login %s %s", LogToken(user).c_str(), ok ? "ok" : "refused");
    int code = ok ? kCodeAuthOk : kCodeAuthFailed;
    if (o_.fault.mode == FaultMode::Login) {
        log_.Write(c.camera->port, c.id, "fault login");
        code = static_cast<int>(o_.fault.value);
    }
    SendCode(c, code, State::Idle, !ok);
}

void Server::OnRequest(Connection& c) {
    c.have = 0;
    uint8_t expected[kCodeSize];
    FormatCode(kCodeImageRequest, expected);
    if (std::memcmp(c.in, expected, kCodeSize) != 0) {
        Unexpected(c, "request-code", c.in, kCodeSize);
        return;
    }
    ++c.requests;
    log_.Write(c.camera->port, c.id, "request %llu", static_cast<unsigned long long>(c.requests));
    int64_t now = NowUs();
    // The later of delay and cap wins: with a delay of 100 ms and a next slot 250 ms away, the
    // answer waits 250 ms.
    int64_t answerAt = now + static_cast<int64_t>(o_.delayMs) * 1000;
    if (o_.fpsCap > 0 && answerAt < c.nextAnswerUs)
        answerAt = c.nextAnswerUs;
    if (answerAt > now) {
        c.state = State::Delayed;
        SetTimer(c, answerAt);
        return;
    }
    Prepare(c, now);
}

// Chooses the picture by age. Under 30 ms the latest is sent as it is; from 30 ms it is sent while
// a new one is started; from 40 ms the connection waits for the new one. A camera without a
// picture counts as 40 ms old.
void Server::Prepare(Connection& c, int64_t now) {
    if (o_.fpsCap > 0) {
        // Spaced from the previous slot when answering on time, so timer lateness does not
        // add up and lower the rate.
        int64_t interval = static_cast<int64_t>(1e6 / o_.fpsCap);
        // At 10 pictures per second the interval is 100000. A slot at 500000 answered at 501000
        // puts the next at 600000, but answered at 503000 it is 2000 or more late and the next is
        // 603000.
        int64_t base = (c.nextAnswerUs && now < c.nextAnswerUs + 2000) ? c.nextAnswerUs : now;
        c.nextAnswerUs = base + interval;
    }
    Camera& cam = *c.camera;
    int64_t age = cam.latest ? now - cam.latest->madeUs : kFreshUs;
    if (age >= kFreshUs) {
        Encode(cam);
        c.state = State::Waiting;
        // Joining after Encode loses nothing, because OnEncoded runs on this same thread and
        // cannot come in between.
        cam.waiters.push_back(c.id);
        return;
    }
    if (age >= kPrefetchUs)
        Encode(cam);
    Answer(c);
}

void Server::Answer(Connection& c) {
    c.picture = c.camera->latest;
    const Picture& p = *c.picture;
    const uint8_t* jpeg = p.Jpeg();
    size_t size = p.JpegSize();
    const Fault& f = o_.fault;
    FaultMode mode = IsPictureFault(f.mode) && c.pictures >= static_cast<uint64_t>(f.after)
                         ? f.mode
                         : FaultMode::None;

    c.chunkCount = 0;
    c.chunk = 0;
    c.offset = 0;
    c.isPicture = true;
    c.announced = size;
    c.frame = p.frame;
    c.next = State::Idle;
    c.closeAfter = false;
    auto add = [&c](const uint8_t* data, size_t n) { c.chunks[c.chunkCount++] = {data, n}; };
    auto header = [&](int code, uint64_t length) {
        WriteHeader(c.header, code, length, p.frame);
        add(c.header, kHeaderSize);
        c.announced = length;
    };
    switch (mode) {
    case FaultMode::None:
    case FaultMode::Trickle:
        add(p.bytes.data(), p.bytes.size());
        break;
    case FaultMode::CloseAfterPicture:
        add(p.bytes.data(), p.bytes.size());
        c.closeAfter = true;
        break;
    case FaultMode::HeaderCode:
        header(static_cast<int>(f.value), size);
        add(jpeg, size);
        break;
    case FaultMode::TooLong: {
        uint64_t length = static_cast<uint64_t>(f.value);
        size_t part = std::min<uint64_t>(size, length);
        header(kCodeImageOk, length);
        add(jpeg, part);
        add(nullptr, length - part);
        break;
    }
    case FaultMode::MaxLength:
        header(kCodeImageOk, kMaxImageLength);
        if (size <= kMaxImageLength) {
            add(jpeg, size);
            add(nullptr, kMaxImageLength - size);
        } else {
            // Still a picture that ends properly, cut to fit.
            add(jpeg, kMaxImageLength - 2);
            c.small[0] = 0xFF;
            c.small[1] = 0xD9;
            add(c.small, 2);
        }
        break;
    case FaultMode::TrailingZeros:
        header(kCodeImageOk, size + static_cast<uint64_t>(f.value));
        add(jpeg, size);
        add(nullptr, static_cast<size_t>(f.value));
        break;
    case FaultMode::BadStart:
        header(kCodeImageOk, size);
        c.small[0] = 0x00;
        add(c.small, 1);
        add(jpeg + 1, size - 1);
        break;
    case FaultMode::BadEnd:
        header(kCodeImageOk, size + 1);
        add(jpeg, size);
        c.small[0] = 0x12;
        add(c.small, 1);
        break;
    case FaultMode::HalfHeader:
        add(p.bytes.data(), kHeaderSize / 2);
        c.isPicture = false;
        c.next = State::Stalled;
        break;
    case FaultMode::CloseMidPicture:
        add(p.bytes.data(), kHeaderSize + size / 2);
        c.isPicture = false;
        c.closeAfter = true;
        break;
    case FaultMode::Greeting:
    case FaultMode::Login:
    case FaultMode::Silent:
    case FaultMode::Unanswered:
        break;
    }
    if (mode != FaultMode::None)
        log_.Write(c.camera->port, c.id, "fault %s", FaultName(mode));
    if (mode == FaultMode::Trickle) {
        c.state = State::Trickling;
        Flush(c, 1);
        if (c.fd >= 0 && c.state == State::Trickling)
            SetTimer(c, NowUs() + static_cast<int64_t>(f.seconds * 1e6));
        return;
    }
    c.state = State::Sending;
    Flush(c, SIZE_MAX);
}

// Sends a 4-byte code by the same path as a picture. The next state takes effect in Sent, before
// this returns if the socket takes all bytes, else after a later Flush.
void Server::SendCode(Connection& c, int code, State next, bool closeAfter) {
    FormatCode(code, c.small);
    c.chunks[0] = {c.small, kCodeSize};
    c.chunkCount = 1;
    c.chunk = 0;
    c.offset = 0;
    c.isPicture = false;
    c.next = next;
    c.closeAfter = closeAfter;
    c.state = State::Sending;
    Flush(c, SIZE_MAX);
}

// Sends up to limit bytes from the current position and calls Sent after the last chunk. A full
// socket ends it with the position kept, and EPOLLOUT or the next trickle tick resumes there. It
// may close the connection, so callers must check fd before they go on.
void Server::Flush(Connection& c, size_t limit) {
    while (c.chunk < c.chunkCount) {
        iovec iov[4];
        int n = 0;
        // budget plans one sendmsg, while limit falls just by what was really sent.
        size_t budget = limit;
        for (int i = c.chunk; i < c.chunkCount && n < 4 && budget > 0; ++i) {
            const Chunk& k = c.chunks[i];
            size_t skip = i == c.chunk ? c.offset : 0;
            size_t len = std::min(k.size - skip, budget);
            // A run of 150000 zeros goes out as 65536, 65536 and 18928 bytes when the socket takes
            // each piece whole.
            if (!k.data)
                len = std::min(len, sizeof kZeros);
            iov[n].iov_base = const_cast<uint8_t*>(k.data ? k.data + skip : kZeros);
            iov[n].iov_len = len;
            ++n;
            budget -= len;
            if (!k.data)
                break; // zeros come last and in pieces
        }
        msghdr m{};
        m.msg_iov = iov;
        m.msg_iovlen = static_cast<size_t>(n);
        ssize_t sent = sendmsg(c.fd, &m, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A trickle retries on its next tick.
                if (c.state == State::Sending)
                    SetOutput(c, true);
                return;
            }
            Close(c, errno == EPIPE || errno == ECONNRESET ? "client" : "error");
            return;
        }
        size_t left = static_cast<size_t>(sent);
        limit -= left;
        while (c.chunk < c.chunkCount) {
            // Moves the position past what was sent: with chunks of 32 and 1000 bytes and 532
            // sent, the first is done and the offset in the second is 500.
            size_t room = c.chunks[c.chunk].size - c.offset;
            if (left < room) {
                c.offset += left;
                break;
            }
            left -= room;
            ++c.chunk;
            c.offset = 0;
        }
        // The pause of a trickle. If the allowance covered the last byte, the loop ends and Sent
        // still runs.
        if (limit == 0 && c.chunk < c.chunkCount)
            return;
    }
    // Must come before Sent, which may close the socket.
    SetOutput(c, false);
    Sent(c);
}

void Server::Sent(Connection& c) {
    // Lets go of the picture now, so an idle connection does not keep an old one in memory.
    c.picture.reset();
    if (c.isPicture) {
        ++c.pictures;
        log_.Write(c.camera->port, c.id, "picture %llu %llu %llu",
                   static_cast<unsigned long long>(c.pictures),
                   static_cast<unsigned long long>(c.announced),
                   static_cast<unsigned long long>(c.frame));
        c.isPicture = false;
    }
    if (c.closeAfter) {
        Close(c, "server");
        return;
    }
    c.state = c.next;
}

void Server::Unexpected(Connection& c, const char* what, const uint8_t* bytes, size_t size) {
    log_.Write(c.camera->port, c.id, "unexpected %s %s", what,
               LogToken(std::string_view(reinterpret_cast<const char*>(bytes), size)).c_str());
    Close(c, "error");
}

// A second call does nothing, as fd is -1 by then. Moving the object to closed_ hides it from Find
// at once while references held by callers stay valid. Closing the descriptor also takes it out of
// epoll.
void Server::Close(Connection& c, const char* why) {
    if (c.fd < 0)
        return;
    log_.Write(c.camera->port, c.id, "close %s", why);
    close(c.fd);
    c.fd = -1;
    if (c.counted)
        --c.camera->active;
    c.picture.reset();
    auto it = conns_.find(c.id);
    closed_.push_back(std::move(it->second));
    conns_.erase(it);
}

// A socket with room would report EPOLLOUT on each wait, so it is asked for just while Flush is
// held up.
void Server::SetOutput(Connection& c, bool on) {
    if (c.output == on)
        return;
    c.output = on;
    epoll_event ev{};
    ev.events = EPOLLIN | (on ? EPOLLOUT : 0u);
    ev.data.u64 = Key(kConnection, c.id);
    epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
}

// Does nothing while an encode is under way, so clients asking at the same time share its result.
// The first frame has number 1.
void Server::Encode(Camera& cam) {
    if (cam.encoding)
        return;
    cam.encoding = true;
    pool_->Submit({cam.index, ++cam.frames, cam.index * 37, &cam.name});
}

void Server::OnEncoded() {
    uint64_t count = 0;
    // Resets the eventfd before the results are taken, so a wake-up arriving in between stays for
    // the next round.
    [[maybe_unused]] ssize_t r = read(wake_, &count, sizeof count);
    pool_->TakeFinished(&encoded_);
    for (Encoded& e : encoded_) {
        Camera& cam = cameras_[e.camera];
        cam.latest = std::move(e.picture);
        cam.encoding = false;
        // Takes the list out whole, leaving waiters empty for the next encode. Clients that left
        // meanwhile are skipped by Find.
        waiting_.swap(cam.waiters);
        for (uint64_t id : waiting_)
            if (Connection* c = Find(id); c && c->state == State::Waiting)
                Answer(*c);
        waiting_.clear();
    }
    encoded_.clear();
}

// Replaces an earlier timer: its entry stays queued but no longer matches timerUs.
void Server::SetTimer(Connection& c, int64_t atUs) {
    c.timerUs = atUs;
    timers_.push({atUs, c.id});
}

void Server::RunTimers() {
    // Read once for the whole loop. Timers set inside it lie after this time, so they wait for the
    // next round and the loop ends.
    int64_t now = NowUs();
    while (!timers_.empty() && timers_.top().at <= now) {
        Timer t = timers_.top();
        timers_.pop();
        Connection* c = Find(t.id);
        if (!c || c->timerUs != t.at)
            continue;
        c->timerUs = 0;
        if (c->state == State::Delayed) {
            Prepare(*c, now);
        } else if (c->state == State::Trickling) {
            Flush(*c, 1);
            if (c->fd >= 0 && c->state == State::Trickling)
                SetTimer(*c, now + static_cast<int64_t>(o_.fault.seconds * 1e6));
        }
        closed_.clear();
    }
}

// -1 blocks until an event comes. The wait is rounded up, so 1 microsecond left gives 1 ms;
// rounded down it would be 0 and the loop would spin until the timer is due.
int Server::TimeoutMs() const {
    if (timers_.empty())
        return -1;
    int64_t wait = timers_.top().at - NowUs();
    return wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000);
}

Connection* Server::Find(uint64_t id) {
    auto it = conns_.find(id);
    return it == conns_.end() ? nullptr : it->second.get();
}

} // namespace

int RunCameras(const Options& options) {
    Server server(options);
    return server.Run();
}

} // namespace camsim
