// camsim: simulated network cameras for Lumo's demo and tests.
#include <cstdio>
#include <string>

#include "broker.h"
#include "options.h"
#include "server.h"

// Bad arguments give exit status 2 with the usage on stderr, while help that was asked for goes to
// stdout with status 0. Otherwise the status is what the chosen run function returns.
int main(int argc, char** argv) {
    camsim::Options options;
    std::string error;
    switch (camsim::ParseOptions(argc, argv, &options, &error)) {
    case camsim::ParseResult::Help:
        std::fputs(camsim::UsageText(), stdout);
        return 0;
    case camsim::ParseResult::Error:
        std::fprintf(stderr, "camsim: %s\n\n%s", error.c_str(), camsim::UsageText());
        return 2;
    case camsim::ParseResult::Run:
        break;
    }
    return options.broker ? camsim::RunBroker(options) : camsim::RunCameras(options);
}
