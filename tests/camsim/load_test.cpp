// camsim holds as many connections as Lumo has cameras.
#include <sys/resource.h>

#include <memory>

#include "camsim_fixture.h"

using camsim::RawClient;

namespace {

TEST_F(CamsimTest, Holds998ClientsAtOnce) {
    constexpr int kClients = 998;
    // Every client needs a descriptor in this process, and the usual soft limit can be too low.
    // Raising it as far as the hard limit needs no privileges.
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = files.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    // The 64 extra leave room for the log, the broker connection and whatever else the test
    // process has open.
    ASSERT_GE(files.rlim_cur, static_cast<rlim_t>(kClients + 64));

    ASSERT_TRUE(Start("--count 2 --size 320x240"));
    // Each step for every client before the next step, so all are open and mid-protocol at
    // the same time.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        std::string error;
        // Alternates between the two cameras, 499 clients each.
        ASSERT_TRUE(clients.back()->Connect(sim.Port(i % 2), 20000, &error)) << i << ": " << error;
    }
    for (auto& c : clients)
        ASSERT_EQ(c->Read(4), "0121");
    for (auto& c : clients)
        ASSERT_TRUE(c->Send(camsim::LoginPacket("admin", "admin")));
    for (auto& c : clients)
        ASSERT_EQ(c->Read(4), "0301");
    for (auto& c : clients)
        ASSERT_TRUE(c->Send("0110"));
    for (auto& c : clients) {
        std::string header = c->Read(32);
        long length = camsim::HeaderLength(header);
        ASSERT_GT(length, 0);
        ASSERT_EQ(c->Read(static_cast<size_t>(length)).size(), static_cast<size_t>(length));
    }
    ASSERT_TRUE(sim.WaitForCount("picture", kClients, 10000));
    // No close so far proves that all 998 connections were open together.
    EXPECT_EQ(sim.Count("close"), 0);
    // Destroying the clients closes their connections, and camsim must notice every one.
    clients.clear();
    EXPECT_TRUE(sim.WaitForCount("close", kClients, 10000));
}

} // namespace
