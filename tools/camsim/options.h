// Command line of camsim.
#pragma once

#include <string>

namespace camsim {

enum class FaultMode {
    None,
    Greeting,
    Login,
    HeaderCode,
    TooLong,
    MaxLength,
    TrailingZeros,
    BadStart,
    BadEnd,
    HalfHeader,
    CloseMidPicture,
    CloseAfterPicture,
    Trickle,
    Silent,
    Unanswered,
};

struct Fault {
    FaultMode mode = FaultMode::None;
    long long value = 0; // message code or byte count, per mode
    double seconds = 0;  // trickle: pause between bytes
    int after = 0;       // good pictures on a connection before picture faults begin
};

struct Options {
    bool broker = false;
    std::string bind = "127.0.0.1";
    int port = 5001;
    int count = 1;
    std::string name = "camsim";
    std::string user = "admin";
    std::string password = "admin";
    int width = 640;
    int height = 480;
    int quality = 75;
    double fpsCap = 0;    // 0: as fast as asked
    int delayMs = 0;      // time a camera takes to answer each request
    long maxClients = -1; // per camera; -1: unlimited
    Fault fault;
    std::string logPath; // empty: no log; "-": stdout
};

enum class ParseResult { Run, Help, Error };

// Fills *options from argv; on Error, *error names the argument at fault.
ParseResult ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

const char* FaultName(FaultMode mode);

// Faults that act on image answers (and so honour --fault-after).
bool IsPictureFault(FaultMode mode);

const char* UsageText();

} // namespace camsim
