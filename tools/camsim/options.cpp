#include "options.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string_view>

#include "protocol.h"

namespace camsim {

namespace {

// too-long goes past what clients accept; lengths travel as 8 decimal digits.
constexpr long long kTooLong = static_cast<long long>(kMaxImageLength) + 1;
constexpr long long kMaxAnnounced = 99999999;

// One row per fault mode: its spelling, the kind of argument that may follow the colon, and the
// value used without one. Seconds has its limits in ParseFault, so its min and max stay 0.
struct FaultInfo {
    FaultMode mode;
    const char* name;
    enum { NoArg, Code, Count, Seconds } arg;
    long long defaultValue;
    long long min, max; // for Code and Count
};

constexpr FaultInfo kFaults[] = {
    {FaultMode::Greeting, "greeting", FaultInfo::Code, 119, 0, 9999},
    {FaultMode::Login, "login", FaultInfo::Code, 999, 0, 9999},
    {FaultMode::HeaderCode, "header-code", FaultInfo::Code, 131, 0, 9999},
    {FaultMode::TooLong, "too-long", FaultInfo::Count, kTooLong, kTooLong, kMaxAnnounced},
    {FaultMode::MaxLength, "max-length", FaultInfo::NoArg, 0, 0, 0},
    {FaultMode::TrailingZeros, "trailing-zeros", FaultInfo::Count, 3, 1, 10000000},
    {FaultMode::BadStart, "bad-start", FaultInfo::NoArg, 0, 0, 0},
    {FaultMode::BadEnd, "bad-end", FaultInfo::NoArg, 0, 0, 0},
    {FaultMode::HalfHeader, "half-header", FaultInfo::NoArg, 0, 0, 0},
    {FaultMode::CloseMidPicture, "close-mid-picture", FaultInfo::NoArg, 0, 0, 0},
    {FaultMode::CloseAfterPicture, "close-after-picture", FaultInfo::NoArg, 0, 0, 0},
    {FaultMode::Trickle, "trickle", FaultInfo::Seconds, 3, 0, 0},
    {FaultMode::Silent, "silent", FaultInfo::NoArg, 0, 0, 0},
    {FaultMode::Unanswered, "unanswered", FaultInfo::NoArg, 0, 0, 0},
};

// The number must fill the whole text: from_chars takes no leading blank or plus sign, the end
// check refuses "12x", and an empty text or a number too big for long long sets ec. *out is left
// alone on failure.
bool ParseInt(std::string_view text, long long min, long long max, long long* out) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
        return false;
    *out = v;
    return true;
}

bool ParseDouble(std::string_view text, double min, double max, double* out) {
    // strtod wants a terminated string; reject what it would skip (leading blanks) first.
    std::string s(text);
    if (s.empty() || s[0] == ' ' || s[0] == '\t')
        return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also accepts "inf" and "nan". A NaN compares false with both limits and would pass
    // the range test, so isfinite is needed.
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v < min || v > max)
        return false;
    *out = v;
    return true;
}

std::string IntRange(long long min, long long max) {
    return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// Accepts the bytes from '!' to '~'. An empty text passes too: --name tests for that itself, while
// --user and --password allow it.
bool IsPlainText(std::string_view s) {
    for (unsigned char c : s)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

// Splits at the first colon, so "login:998" gives the mode "login" and the argument "998", while
// "login:" has an empty argument and fails the number check. fault->after is not touched, which
// lets --fault-after stand before or after --fault.
bool ParseFault(std::string_view text, Fault* fault, std::string* error) {
    // Without a colon find returns npos and substr takes the whole text, so the sizes match and
    // hasArg is false.
    std::string_view mode = text.substr(0, text.find(':'));
    bool hasArg = mode.size() < text.size();
    std::string_view arg = hasArg ? text.substr(mode.size() + 1) : std::string_view();
    for (const FaultInfo& f : kFaults) {
        if (mode != f.name)
            continue;
        // The defaults go in first; an argument then replaces just the field that its kind uses.
        fault->mode = f.mode;
        fault->value = f.defaultValue;
        fault->seconds = static_cast<double>(f.defaultValue);
        if (!hasArg)
            return true;
        switch (f.arg) {
        case FaultInfo::NoArg:
            *error = std::string("--fault: mode '") + f.name + "' takes no argument";
            return false;
        case FaultInfo::Code:
        case FaultInfo::Count:
            if (ParseInt(arg, f.min, f.max, &fault->value))
                return true;
            *error = std::string("--fault ") + f.name + ": expected " +
                     (f.arg == FaultInfo::Code ? "a message code, " : "a byte count, ") +
                     IntRange(f.min, f.max) + ", got '" + std::string(arg) + "'";
            return false;
        case FaultInfo::Seconds:
            if (ParseDouble(arg, 0.001, 3600, &fault->seconds))
                return true;
            *error = std::string("--fault ") + f.name +
                     ": expected seconds from 0.001 to 3600, got '" + std::string(arg) + "'";
            return false;
        }
    }
    *error = "--fault: unknown mode '" + std::string(mode) + "'";
    return false;
}

} // namespace

// None is not in the table and falls through to "none".
const char* FaultName(FaultMode mode) {
    for (const FaultInfo& f : kFaults)
        if (f.mode == mode)
            return f.name;
    return "none";
}

bool IsPictureFault(FaultMode mode) {
    return mode != FaultMode::None && mode != FaultMode::Greeting && mode != FaultMode::Login &&
           mode != FaultMode::Silent && mode != FaultMode::Unanswered;
}

const char* UsageText() {
    return R"(usage: camsim [options]
       camsim --broker [--port P] [--bind ADDR]

Simulated network cameras that serve live JPEG pictures over the camera image protocol.

  --bind ADDR        IPv4 address to listen on (default 127.0.0.1)
  --port P           port of the first camera; 0 picks free consecutive ports below 32768,
                     the highest a camera can have (default 5001)
  --count N          cameras on ports P..P+N-1, 1 to 1000 (default 1)
  --name NAME        camera name, NAME-1..NAME-N when N > 1 (default camsim)
  --user U           user id the cameras accept, at most 15 bytes (default admin)
  --password PW      password the cameras accept, at most 15 bytes (default admin)
  --size WxH         picture size, 16 to 4096 each (default 640x480)
  --quality Q        JPEG quality 1 to 100 (default 75)
  --fps-cap F        at most F pictures per second per connection (default: no cap)
  --delay MS         answer each request MS milliseconds after it arrives: a slow camera
  --max-clients M    clients per camera; more are greeted with 0120 (default: no limit)
  --fault MODE[:ARG] misbehave in one way:
                       greeting[:CODE]     greet with another code (default 119)
                       login[:CODE]        answer the login with another code (default 999)
                       header-code[:CODE]  image header with another code (default 131)
                       too-long[:N]        announce and send N > 100000 bytes (default 100001)
                       max-length          announce 100000 bytes, zero-padded picture
                       trailing-zeros[:N]  N zero bytes after the picture (default 3)
                       bad-start           picture not starting FF D8
                       bad-end             byte 12 after the picture's FF D9
                       half-header         16 of the 32 header bytes, then silence
                       close-mid-picture   header and half the picture, then close
                       close-after-picture the whole picture, then close
                       trickle[:SECONDS]   answer one byte every SECONDS (default 3)
                       silent              accept, never greet
                       unanswered          a listen queue kept full: connection requests
                                           are dropped unanswered, as by a host that is gone
  --fault-after K    picture faults begin after K good pictures per connection (default 0)
  --log FILE         event log, one line per event, - for stdout:
                       <epoch-ms> <port> <conn-id> <event> [args...]
                     events: listen, ready, connect, greeting, login, request, picture,
                     fault, unexpected, close
  --broker           run camsim for clients of a control port (for tests): prints
                     'broker <port>', then each client sends one line of arguments;
                     --port defaults to 0 (any free port) here
  --help             this text
)";
}

// Stops at the first help or error, so "--port x --help" complains about the port while "--help
// --port x" shows the help. *o must come in with its defaults, as an absent argument leaves its
// field alone, except for the port of a broker.
ParseResult ParseOptions(int argc, const char* const* argv, Options* o, std::string* error) {
    std::set<std::string> seen;
    bool sawFaultAfter = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasValue = false;
        // Splits at the first '=', so "--password=a=b" gives the value "a=b". A text without the
        // leading dashes stays whole and ends as an unknown argument.
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        std::string name(arg);
        if (name == "--help" || name == "-h")
            return ParseResult::Help;
        // A repeated name is an error rather than the last one winning. The set also tells the
        // checks after the loop which arguments were typed.
        if (!seen.insert(name).second) {
            *error = name + ": given more than once";
            return ParseResult::Error;
        }
        if (name == "--broker") {
            if (hasValue) {
                *error = "--broker: takes no value";
                return ParseResult::Error;
            }
            o->broker = true;
            continue;
        }
        // Each name here needs a branch in the chain below; one without a branch would be accepted
        // and have no effect.
        static const std::set<std::string> kWithValue = {
            "--bind",        "--port",  "--count",       "--name",    "--user",
            "--password",    "--size",  "--quality",     "--fps-cap", "--delay",
            "--max-clients", "--fault", "--fault-after", "--log"};
        if (!kWithValue.count(name)) {
            *error = "unknown argument '" + name + "'";
            return ParseResult::Error;
        }
        if (!hasValue) {
            // The next argument is taken whatever it looks like: "--log -" works, and "--name
            // --port" names the camera "--port".
            if (i + 1 >= argc) {
                *error = name + ": missing value";
                return ParseResult::Error;
            }
            value = argv[++i];
        }
        std::string v(value);
        long long n = 0;
        // Returns the error result, so a branch can set the message and leave in one statement.
        auto bad = [&](const std::string& expected) {
            *error = name + ": expected " + expected + ", got '" + v + "'";
            return ParseResult::Error;
        };
        if (name == "--bind") {
            // The parsed address is thrown away. The text is what is kept, and Listen parses it
            // again.
            in_addr addr{};
            if (inet_pton(AF_INET, v.c_str(), &addr) != 1)
                return bad("an IPv4 address such as 127.0.0.1");
            o->bind = v;
        } else if (name == "--port") {
            if (!ParseInt(v, 0, 65535, &n))
                return bad(IntRange(0, 65535));
            o->port = static_cast<int>(n);
        } else if (name == "--count") {
            if (!ParseInt(v, 1, 1000, &n))
                return bad(IntRange(1, 1000));
            o->count = static_cast<int>(n);
        } else if (name == "--name") {
            if (v.empty() || v.size() > 32 || !IsPlainText(v))
                return bad("1 to 32 printable characters without spaces");
            o->name = v;
        } else if (name == "--user" || name == "--password") {
            // Each travels NUL-terminated in a 16-byte field of the login.
            if (v.size() > 15 || !IsPlainText(v))
                return bad("at most 15 printable characters without spaces");
            (name == "--user" ? o->user : o->password) = v;
        } else if (name == "--size") {
            // "640x480" splits at index 3 into 640 and 480. A second x would land in the height
            // and fail there.
            size_t x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos ||
                !ParseInt(std::string_view(v).substr(0, x), 16, 4096, &w) ||
                !ParseInt(std::string_view(v).substr(x + 1), 16, 4096, &h))
                return bad("WIDTHxHEIGHT, each from 16 to 4096");
            o->width = static_cast<int>(w);
            o->height = static_cast<int>(h);
        } else if (name == "--quality") {
            if (!ParseInt(v, 1, 100, &n))
                return bad(IntRange(1, 100));
            o->quality = static_cast<int>(n);
        } else if (name == "--fps-cap") {
            // 0 is refused here because it stands for no cap. The upper limit keeps the interval
            // that Server::Prepare computes at 10 microseconds or more, as 1e6 / 100000 is 10.
            if (!ParseDouble(v, 0.01, 100000, &o->fpsCap))
                return bad("pictures per second from 0.01 to 100000");
        } else if (name == "--delay") {
            if (!ParseInt(v, 0, 600000, &n))
                return bad(IntRange(0, 600000));
            o->delayMs = static_cast<int>(n);
        } else if (name == "--max-clients") {
            // 0 is a real limit that turns each client away. No limit is -1, the default, which
            // cannot be typed.
            if (!ParseInt(v, 0, 1000000, &n))
                return bad(IntRange(0, 1000000));
            o->maxClients = static_cast<long>(n);
        } else if (name == "--fault") {
            if (!ParseFault(v, &o->fault, error))
                return ParseResult::Error;
        } else if (name == "--fault-after") {
            if (!ParseInt(v, 0, 1000000000, &n))
                return bad(IntRange(0, 1000000000));
            o->fault.after = static_cast<int>(n);
            sawFaultAfter = true;
        } else if (name == "--log") {
            if (v.empty())
                return bad("a file name or -");
            o->logPath = v;
        }
    }
    // Checked here because --fault may follow --fault-after on the command line.
    if (sawFaultAfter && o->fault.mode == FaultMode::None) {
        *error = "--fault-after: needs --fault";
        return ParseResult::Error;
    }
    // For cameras the last port is port + count - 1, so port 65535 with a count of 2 fails. Port 0
    // is exempt, as OpenListeners picks the ports itself.
    if (o->broker) {
        // The field's default of 5001 is meant for cameras, and the field alone would not show
        // whether 5001 was typed.
        if (!seen.count("--port"))
            o->port = 0; // it prints the port it got
        // The set is sorted, so of several misplaced arguments the message names the first in sort
        // order, not the first typed.
        for (const std::string& s : seen)
            if (s != "--broker" && s != "--port" && s != "--bind") {
                *error = s + ": not a broker argument (the broker takes --port and --bind)";
                return ParseResult::Error;
            }
    } else if (o->port != 0 && o->port + o->count - 1 > 65535) {
        *error = "--count: ports " + std::to_string(o->port) + ".." +
                 std::to_string(o->port + o->count - 1) + " go past 65535";
        return ParseResult::Error;
    }
    return ParseResult::Run;
}

} // namespace camsim
