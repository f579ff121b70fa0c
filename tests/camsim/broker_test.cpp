// The broker: camsim for clients that cannot start processes, robust against odd clients.
#include <cstdlib>
#include <cstring>

#include "camsim_fixture.h"

using camsim::Event;
using camsim::RawClient;

namespace {

// Reads until text has arrived, or the peer closes or stays silent for timeoutMs.
std::string ReadUntil(RawClient& c, const std::string& text, int timeoutMs = 20000) {
    // Each Read asks for a single byte, so whatever follows text is left for the caller's next
    // Read. The timeout applies to every byte anew, not to the whole loop.
    std::string got;
    while (got.find(text) == std::string::npos) {
        std::string more = c.Read(1, timeoutMs);
        if (more.empty())
            break;
        got += more;
    }
    return got;
}

int BrokerPort() {
    std::string error;
    EXPECT_TRUE(camsim::EnsureBroker(&error)) << error;
    const char* address = std::getenv("LUMO_CAMSIM");
    return address ? std::atoi(std::strrchr(address, ':') + 1) : 0;
}

TEST_F(CamsimTest, StopEndsCamsimWithExitCode0) {
    ASSERT_TRUE(Start("--size 160x120"));
    RawClient c;
    ASSERT_TRUE(c.Connect(sim.Port()));
    ASSERT_TRUE(c.LogIn());
    // Stop must meet a client that is already logged in, so the log has to show the login first.
    ASSERT_TRUE(sim.WaitForCount("login", 1, 20000));
    sim.Stop();
    EXPECT_EQ(sim.ExitCode(), 0);
    auto events = sim.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "close");
    EXPECT_EQ(events.back().args, std::vector<std::string>{"server"});
    // An empty read alone could also be a timeout; PeerClosed tells the two apart.
    EXPECT_EQ(c.Read(1, 20000), "");
    EXPECT_TRUE(c.PeerClosed());
}

TEST_F(CamsimTest, BrokerOutlivesIdleAndBrokenControlClients) {
    int broker = BrokerPort();
    ASSERT_GT(broker, 0);
    // Stays connected to the end of the test, so every later step runs beside a silent client.
    RawClient idle; // never sends its line
    ASSERT_TRUE(idle.Connect(broker));
    {
        RawClient partial; // goes away in the middle of its line
        ASSERT_TRUE(partial.Connect(broker));
        ASSERT_TRUE(partial.Send("--count 2"));
    }
    struct Case {
        const char* name;
        // The 20000 bytes carry no newline: the refusal has to come before the line ends.
        std::string line;
    } refused[] = {
        {"nested broker", "--broker\n"},
        {"endless line", std::string(20000, 'a')},
        {"bogus argument", "--count 2 --bogus\n"},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        RawClient c;
        ASSERT_TRUE(c.Connect(broker));
        ASSERT_TRUE(c.Send(k.line));
        std::string out = ReadUntil(c, "exit ");
        // ReadUntil stopped right after "exit ". This picks up the code and, by asking for more
        // than is left, runs on to the close.
        out += c.Read(100, 20000);
        EXPECT_TRUE(c.PeerClosed());
        EXPECT_NE(out.find("\nexit 2\n"), std::string::npos) << out;
    }

    // Closing the control connection ends that camsim, clients and all.
    RawClient control;
    ASSERT_TRUE(control.Connect(broker));
    ASSERT_TRUE(control.Send("--name raw --size 160x120\n"));
    std::string log = ReadUntil(control, " ready 1\n");
    Event listen;
    ASSERT_TRUE(camsim::ParseEvent(log.substr(0, log.find('\n')), &listen)) << log;
    ASSERT_EQ(listen.name, "listen");
    RawClient camera;
    ASSERT_TRUE(camera.Connect(listen.port));
    ASSERT_TRUE(camera.LogIn());
    control.Close();
    EXPECT_EQ(camera.Read(1, 20000), "");
    EXPECT_TRUE(camera.PeerClosed());

    // Start goes through the broker too, which shows that it still serves after all of the above.
    ASSERT_TRUE(Start("--size 160x120"));
    RawClient c;
    ASSERT_TRUE(c.Connect(sim.Port()));
    EXPECT_TRUE(c.LogIn());
}

} // namespace
