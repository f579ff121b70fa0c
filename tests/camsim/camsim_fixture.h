// A camsim per test, started through the broker, and helpers to read its log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/camsim_client.h"

class CamsimTest : public testing::Test {
protected:
    // Fails the test (with camsim's own words) when camsim does not start. A camsim started
    // before is stopped first and must have ended cleanly.
    bool Start(const std::string& args) {
        EndCleanly();
        std::string error;
        started_ = sim.Start(args, &error);
        args_ = args;
        EXPECT_TRUE(started_) << "camsim " << args << ": " << error;
        return started_;
    }

    // Stops camsim: exit code 0 and no sanitizer report, or the test fails.
    void EndCleanly() {
        if (!started_)
            return;
        started_ = false;
        sim.Stop();
        EXPECT_EQ(sim.ExitCode(), 0) << "camsim " << args_ << " ended badly:\n" << sim.Output();
    }

    void TearDown() override { EndCleanly(); }

    // The events of one name, of one connection when conn > 0.
    std::vector<camsim::Event> Named(const std::string& name, int conn = 0) {
        std::vector<camsim::Event> out;
        for (const camsim::Event& e : sim.Events())
            if (e.name == name && (conn <= 0 || e.conn == conn))
                out.push_back(e);
        return out;
    }

    // The id camsim gave the connection that came n-th (1-based).
    int ConnId(int n) {
        auto connects = Named("connect");
        return n >= 1 && n <= static_cast<int>(connects.size()) ? connects[n - 1].conn : -1;
    }

    camsim::Session sim;

private:
    bool started_ = false;
    std::string args_;
};

inline std::string Bytes(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}
