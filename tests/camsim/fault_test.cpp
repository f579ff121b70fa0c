// camsim's fault modes: each misbehaviour exactly as a client will meet it.
#include <chrono>
#include <functional>

#include "camsim_fixture.h"

using camsim::Event;
using camsim::LoginPacket;
using camsim::RawClient;

namespace {

const std::string kEnd = Bytes({0xFF, 0xD9});

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size check comes first because the subtraction would wrap for a string shorter than
    // tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool ZerosFrom(const std::string& s, size_t from) {
    // Also true when from equals the size, so callers that need at least one zero must check the
    // length themselves.
    return s.find_first_not_of('\0', from) == std::string::npos;
}

TEST_F(CamsimTest, GreetingLoginAndSilentFaults) {
    struct Case {
        const char* args;
        const char* greeting; // what arrives first
        const char* answer;   // to the login; null: none expected
    } cases[] = {
        {"--fault greeting", "0119", "0301"},
        {"--fault greeting:120", "0120", "0301"},
        {"--fault greeting --fault-after 3", "0119", "0301"}, // not a picture fault
        {"--fault login", "0121", "0999"},
        {"--fault login:302", "0121", "0302"},
        {"--fault silent", "", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        ASSERT_TRUE(Start(std::string(k.args) + " --size 160x120"));
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port()));
        // Four bytes end the read early, so 20 s costs nothing when a greeting comes. The silent
        // case has to sit out its timeout and gets only 500 ms.
        EXPECT_EQ(c.Read(4, k.answer ? 20000 : 500), k.greeting);
        if (k.answer) {
            ASSERT_TRUE(c.Send(LoginPacket("admin", "admin")));
            EXPECT_EQ(c.Read(4), k.answer);
        }
        // None of these faults hangs up; the client has to notice the trouble by itself.
        EXPECT_FALSE(c.PeerClosed());
        // Drops the 8 characters of "--fault ", then cuts at a colon or space: "--fault
        // greeting:120" and "--fault greeting --fault-after 3" both give "greeting", as the event
        // names the mode without its value.
        std::string mode = std::string(k.args).substr(8);
        mode = mode.substr(0, mode.find_first_of(": "));
        EXPECT_TRUE(sim.WaitFor(
            [&](const Event& e) { return e.name == "fault" && e.args == std::vector{mode}; },
            20000));
    }
}

// A camera whose listen queue is full: the connection request is never answered, neither
// accepted nor refused.
TEST_F(CamsimTest, UnansweredCameraLeavesTheConnectWaiting) {
    ASSERT_TRUE(Start("--fault unanswered"));
    RawClient c;
    std::string error;
    EXPECT_FALSE(c.Connect(sim.Port(), 1500, &error));
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
    EXPECT_EQ(sim.Count("connect"), 0);
}

TEST_F(CamsimTest, PictureFaultsShapeTheAnswer) {
    // check gets the announced length and the data, read in full.
    struct Case {
        const char* fault;
        const char* code;
        std::function<void(long length, const std::string& data)> check;
    };
    // Cases without a value pin the defaults: too-long announces 100001, one more than the 100000
    // of max-length. A given code is padded to four digits, so 7 arrives as "0007".
    const Case cases[] = {
        {"header-code", "0131", [](long, const std::string& d) { EXPECT_TRUE(EndsWith(d, kEnd)); }},
        {"header-code:7", "0007", [](long, const std::string&) {}},
        {"too-long", "0130", [](long n, const std::string&) { EXPECT_EQ(n, 100001); }},
        {"too-long:150000", "0130", [](long n, const std::string&) { EXPECT_EQ(n, 150000); }},
        {"max-length", "0130",
         [](long n, const std::string& d) {
             EXPECT_EQ(n, 100000);
             // The last end marker is where the picture stops. The padding starts two bytes later,
             // must not be empty and must be all zeros.
             size_t end = d.rfind(kEnd);
             ASSERT_NE(end, std::string::npos);
             EXPECT_LT(end + 2, d.size());
             EXPECT_TRUE(ZerosFrom(d, end + 2));
         }},
        {"trailing-zeros", "0130",
         [](long, const std::string& d) { EXPECT_TRUE(EndsWith(d, kEnd + std::string(3, '\0'))); }},
        {"trailing-zeros:10", "0130",
         [](long, const std::string& d) {
             EXPECT_TRUE(EndsWith(d, kEnd + std::string(10, '\0')));
         }},
        {"bad-start", "0130",
         [](long, const std::string& d) {
             EXPECT_NE(d.substr(0, 2), Bytes({0xFF, 0xD8}));
             EXPECT_TRUE(EndsWith(d, kEnd));
         }},
        {"bad-end", "0130",
         [](long, const std::string& d) { EXPECT_TRUE(EndsWith(d, kEnd + Bytes({0x12}))); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fault);
        ASSERT_TRUE(Start(std::string("--size 160x120 --fault ") + k.fault));
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port()));
        ASSERT_TRUE(c.LogIn());
        std::vector<long> lengths;
        for (int i = 0; i < 2; ++i) { // every answer has the fault, not just the first
            std::string header, data;
            ASSERT_TRUE(c.FetchPicture(&header, &data));
            // The code is the four characters at offset 20 of the header.
            EXPECT_EQ(header.substr(20, 4), k.code);
            // bad-start puts a 0 where the first byte 0xFF belongs; the other modes leave the
            // start of the picture alone.
            EXPECT_EQ(data.substr(0, 1), std::string(k.fault) == "bad-start" ? Bytes({0}) : "\xFF");
            lengths.push_back(camsim::HeaderLength(header));
            k.check(lengths.back(), data);
        }

        std::string mode = std::string(k.fault).substr(0, std::string(k.fault).find(':'));
        // The client can have its data before camsim has logged it, so the events are read only
        // once both pictures are there.
        ASSERT_TRUE(sim.WaitForCount("picture", 2, 20000));
        int faults = 0;
        size_t pictures = 0;
        for (const Event& e : sim.Events()) {
            faults += e.name == "fault" && e.args == std::vector{mode};
            // The logged length must be the one announced in the header, in the order of the
            // requests. The size check keeps the index within lengths.
            if (e.name == "picture" && pictures < lengths.size()) {
                EXPECT_EQ(e.args[1], std::to_string(lengths[pictures++]));
            }
        }
        EXPECT_EQ(faults, 2);
    }
}

TEST_F(CamsimTest, HalfHeaderStallsAndCloseMidOrAfterPictureCloses) {
    {
        SCOPED_TRACE("half-header");
        ASSERT_TRUE(Start("--size 160x120 --fault half-header"));
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port()));
        ASSERT_TRUE(c.LogIn());
        ASSERT_TRUE(c.Send("0110"));
        EXPECT_EQ(c.Read(16, 20000).size(), 16u);
        // ...and nothing more for a while.
        EXPECT_EQ(c.Read(16, 1000), "");
        EXPECT_FALSE(c.PeerClosed());
        EXPECT_TRUE(sim.WaitFor([](const Event& e) { return e.name == "fault"; }, 20000));
        EXPECT_EQ(sim.Count("picture"), 0);
    }
    {
        SCOPED_TRACE("close-mid-picture");
        ASSERT_TRUE(Start("--size 160x120 --fault close-mid-picture"));
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port()));
        ASSERT_TRUE(c.LogIn());
        ASSERT_TRUE(c.Send("0110"));
        std::string header = c.Read(32);
        long length = camsim::HeaderLength(header);
        ASSERT_GT(length, 2);
        std::string data = c.Read(static_cast<size_t>(length), 20000);
        EXPECT_GT(data.size(), 0u);
        EXPECT_LT(data.size(), static_cast<size_t>(length));
        EXPECT_TRUE(c.PeerClosed());
        ASSERT_TRUE(sim.WaitForCount("close", 1, 20000));
        EXPECT_EQ(sim.Count("picture"), 0);
    }
    {
        SCOPED_TRACE("close-after-picture");
        ASSERT_TRUE(Start("--size 160x120 --fault close-after-picture --fault-after 1"));
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port()));
        ASSERT_TRUE(c.LogIn());
        std::string header, data;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(c.FetchPicture(&header, &data)) << i;
            EXPECT_TRUE(EndsWith(data, kEnd)) << i;
        }
        EXPECT_EQ(c.Read(1, 20000), "");
        EXPECT_TRUE(c.PeerClosed());
        ASSERT_TRUE(sim.WaitForCount("close", 1, 20000));
        EXPECT_EQ(sim.Count("picture"), 2);
    }
}

TEST_F(CamsimTest, TrickleSendsOneBytePerPause) {
    ASSERT_TRUE(Start("--size 160x120 --fault trickle:0.05"));
    RawClient c;
    ASSERT_TRUE(c.Connect(sim.Port()));
    ASSERT_TRUE(c.LogIn());
    // Taken before the request is sent, so that no pause can begin before the clock does.
    auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(c.Send("0110"));
    std::string first = c.Read(7, 20000);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - begin)
                  .count();
    EXPECT_EQ(first, "camsim "); // the start of an ordinary header
    // Six pauses of 50 ms before the seventh byte. The upper bound is ten times that: a busy
    // machine stays far below it, pauses of seconds do not.
    EXPECT_GE(ms, 6 * 50 - 10);
    EXPECT_LT(ms, 6 * 50 * 10);
    // Nothing is sent in bulk meanwhile.
    EXPECT_LE(c.Read(1000, 200).size(), 10u);
}

// The count starts afresh with each connection: of four pictures each, 1 and 2 are good while 3
// and 4 carry the fault. That makes 8 pictures and 2 * 2 = 4 faults; a count shared by both
// connections would give 6.
TEST_F(CamsimTest, FaultAfterKeepsTheFirstPicturesOfEachConnectionGood) {
    ASSERT_TRUE(Start("--size 160x120 --fault bad-end --fault-after 2"));
    for (int conn = 0; conn < 2; ++conn) {
        SCOPED_TRACE("connection " + std::to_string(conn + 1));
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port()));
        ASSERT_TRUE(c.LogIn());
        for (int i = 1; i <= 4; ++i) {
            std::string header, data;
            ASSERT_TRUE(c.FetchPicture(&header, &data));
            // bad-end adds 0x12 behind the end marker, so exactly one of the two endings can
            // match. Checking both also catches a picture broken in some other way.
            EXPECT_EQ(EndsWith(data, kEnd), i <= 2) << "picture " << i;
            EXPECT_EQ(EndsWith(data, kEnd + Bytes({0x12})), i > 2) << "picture " << i;
        }
    }
    ASSERT_TRUE(sim.WaitForCount("picture", 8, 20000));
    EXPECT_EQ(sim.Count("fault"), 4);
}

} // namespace
