// camsim's command line, its log file and its end on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "camsim_fixture.h"

using camsim::Event;
using camsim::RawClient;

// posix_spawn takes the child's environment explicitly, and POSIX leaves this declaration to the
// program.
extern char** environ;

namespace {

TEST_F(CamsimTest, BadArgumentsGetTheirNameTheUsageAndExitCode2) {
    // With "--port 65535 --count 2" the second camera would need 65535 + 1, so the message has to
    // name 65536, a number that is not on the command line.
    struct Case {
        const char* args;
        const char* named; // must appear in the message
    } cases[] = {
        {"--bogus", "--bogus"},
        {"--count", "--count: missing value"},
        {"--count 0", "--count"},
        {"--count 2x", "--count"},
        {"--port 65536", "--port"},
        {"--port 65535 --count 2", "65536"},
        {"--size 640", "--size"},
        {"--size 8x8", "--size"},
        {"--quality 101", "--quality"},
        {"--fps-cap 0", "--fps-cap"},
        {"--fps-cap fast", "--fps-cap"},
        {"--max-clients -1", "--max-clients"},
        {"--user sixteen-bytes-long", "--user"},
        {"--name abcdefghijklmnopqrstuvwxyz0123456789", "--name"},
        {"--fault nosuch", "nosuch"},
        {"--fault too-long:100000", "too-long"},
        {"--fault bad-end:3", "bad-end"},
        {"--fault greeting:10000", "greeting"},
        {"--fault trickle:0", "trickle"},
        {"--fault-after 2", "--fault-after"},
        {"--count 2 --count 3", "--count"},
        {"--bind 127.0.0.300", "--bind"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        // A session of its own, because the fixture's Start counts a camsim that does not start as
        // a test failure.
        camsim::Session one;
        std::string error;
        ASSERT_FALSE(one.Start(k.args, &error));
        ASSERT_TRUE(one.WaitExit(20000));
        EXPECT_EQ(one.ExitCode(), 2);
        std::string out = one.Output();
        EXPECT_NE(out.find(k.named), std::string::npos) << out;
        EXPECT_NE(out.find("usage: camsim"), std::string::npos) << out;
        // The usage has to reach the caller of Start as well as the collected output.
        EXPECT_NE(error.find("usage: camsim"), std::string::npos) << error;
    }
}

TEST_F(CamsimTest, HelpPrintsTheUsageAndExits0) {
    std::string error;
    // Start is false here although the exit code is 0: camsim ends without ever getting ready.
    // Calling sim directly leaves started_ false, so TearDown has nothing to stop.
    ASSERT_FALSE(sim.Start("--help", &error));
    ASSERT_TRUE(sim.WaitExit(20000));
    EXPECT_EQ(sim.ExitCode(), 0);
    EXPECT_NE(sim.Output().find("--fault-after"), std::string::npos);
}

TEST_F(CamsimTest, ABusyPortIsAnErrorNamingIt) {
    ASSERT_TRUE(Start("--count 2"));
    camsim::Session second;
    std::string error;
    // Port counts cameras from 0, so this is the second camera's port. Exit code 1 keeps a failed
    // bind apart from the 2 of bad arguments.
    std::string port = std::to_string(sim.Port(1));
    ASSERT_FALSE(second.Start("--port " + port, &error));
    ASSERT_TRUE(second.WaitExit(20000));
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_NE(second.Output().find("127.0.0.1:" + port), std::string::npos) << second.Output();
}

// camsim run directly (not through the broker) with its log in a file.
class DirectCamsim {
public:
    explicit DirectCamsim(const std::string& logPath) : logPath_(logPath) {
        std::vector<std::string> args = {"camsim", "--port",     "0",       "--count",
                                         "2",      "--password", "hunter2", "--log",
                                         logPath,  "--name",     "direct"};
        // posix_spawn wants a null-terminated array of mutable pointers. They point into the
        // strings of args, which must stay unchanged until the spawn is done.
        std::vector<char*> argv;
        for (std::string& s : args)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 goes to /dev/null, so the tests can learn about camsim from the log file
        // only; stderr stays that of the test.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // pid_ is -1 when nothing was spawned, and the destructor then sends no signal.
        if (posix_spawn(&pid_, LUMO_CAMSIM_EXE, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Covers tests that return early on a failed ASSERT. After Terminate pid_ is -1, so this does
    // nothing.
    ~DirectCamsim() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The lines in the file now; camsim writes each line as it happens.
    std::vector<std::string> Lines() const {
        // Opened anew on each call, so the result is the whole file so far; a file not yet created
        // gives no lines.
        std::ifstream in(logPath_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Polls every 10 ms and counts only the sleeps, so 20000 means up to 2000 looks at the file
    // and somewhat more than 20 s in real time.
    bool WaitForLine(const std::string& part, int timeoutMs) const {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            for (const std::string& line : Lines())
                if (line.find(part) != std::string::npos)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Sends SIGTERM; returns the exit code, -1 for anything but a normal exit.
    int Terminate() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        // The process is reaped and its id may be reused, so the destructor must not signal it.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string logPath_;
    pid_t pid_ = -1;
};

TEST(CamsimLog, FileLinesFollowTheGrammarAndCamsimEndsOnSigterm) {
    // The process id keeps test processes running at the same time from sharing a log.
    std::string path = testing::TempDir() + "camsim_log_" + std::to_string(getpid()) + ".txt";
    DirectCamsim camsim(path);
    ASSERT_TRUE(camsim.WaitForLine(" ready 2", 20000));
    int port = 0;
    for (const std::string& line : camsim.Lines()) {
        Event e;
        // Only the first listen line counts; the second camera is expected on port + 1.
        if (camsim::ParseEvent(line, &e) && e.name == "listen" && !port)
            port = e.port;
    }
    ASSERT_GT(port, 0);
    {
        RawClient c;
        ASSERT_TRUE(c.Connect(port));
        ASSERT_TRUE(c.LogIn("admin", "hunter2"));
        std::string header, data;
        ASSERT_TRUE(c.FetchPicture(&header, &data));
        // Each line is in the file as it happens, not at exit.
        EXPECT_TRUE(camsim.WaitForLine(" picture 1 ", 20000));
    }
    // The first connection's close must be logged before the second connects, or the order
    // expected below would not be fixed.
    ASSERT_TRUE(camsim.WaitForLine(" close client", 20000));
    RawClient open;
    ASSERT_TRUE(open.Connect(port + 1));
    ASSERT_EQ(open.Read(4), "0121");
    // Without this wait SIGTERM could arrive before the greeting is logged, and the list below
    // would be one event short.
    ASSERT_TRUE(camsim.WaitForLine(" 2 greeting", 20000));
    EXPECT_EQ(camsim.Terminate(), 0);

    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    std::vector<Event> events;
    for (const std::string& line : camsim.Lines()) {
        Event e;
        ASSERT_TRUE(camsim::ParseEvent(line, &e)) << line;
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        if (!events.empty()) {
            EXPECT_GE(e.ms, events.back().ms) << line;
        }
        // e.ms is wall-clock time in milliseconds since the epoch; a minute of slack covers a slow
        // run.
        EXPECT_LE(std::abs(now - e.ms), 60000) << line;
        events.push_back(e);
    }
    // Three lines from the start, six from the first connection, three from the second, whose
    // close comes from SIGTERM.
    std::vector<std::string> expected = {"listen",   "listen",  "ready",    "connect",
                                         "greeting", "login",   "request",  "picture",
                                         "close",    "connect", "greeting", "close"};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        EXPECT_EQ(e.name, expected[i]) << i;
        bool cameraLine = e.name == "listen" || e.name == "ready";
        // Indexes 0 to 2 belong to no connection and carry 0, 3 to 8 are connection 1, and 9 to 11
        // are connection 2.
        EXPECT_EQ(e.conn, cameraLine ? 0 : i < 9 ? 1 : 2) << i;
        // ready concerns no single camera and has port 0. The second camera's port appears at
        // index 1, its listen line, and from 9 on.
        EXPECT_EQ(e.port, e.name == "ready" ? 0 : i == 1 || i > 8 ? port + 1 : port) << i;
    }
    EXPECT_EQ(events[0].args, std::vector<std::string>{"direct-1"});
    EXPECT_EQ(events[1].args, std::vector<std::string>{"direct-2"});
    // rfind from position 0 is a prefix test; the client's own port after the colon varies.
    EXPECT_EQ(events[3].args[0].rfind("127.0.0.1:", 0), 0u);
    EXPECT_EQ(events[8].args, std::vector<std::string>{"client"});
    EXPECT_EQ(events[11].args, std::vector<std::string>{"server"});
    std::remove(path.c_str());
}

} // namespace
