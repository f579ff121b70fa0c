// camsim's camera side of the image protocol, seen from a raw client over loopback.
#include <chrono>
#include <set>
#include <thread>

#include "camsim_fixture.h"
#include "decode_jpeg.h"

using camsim::Event;
using camsim::LoginPacket;
using camsim::RawClient;

namespace {

// The limits are wide because JPEG is lossy: red need not come back as 255, 0, 0, but the first
// byte must stay well above the other two.
bool IsMarkRed(const uint8_t* p) {
    return p[0] > 180 && p[1] < 90 && p[2] < 90;
}

// Checks the same three pictures twice: first as bytes and pixels on the client's side, then
// against the simulator's event log, whose counts and sizes must agree with what the client
// received.
TEST_F(CamsimTest, ServesLivePicturesOfTheConfiguredSize) {
    ASSERT_TRUE(Start("--size 320x240 --quality 60 --name door"));
    RawClient c;
    ASSERT_TRUE(c.Connect(sim.Port()));
    ASSERT_TRUE(c.LogIn());
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i) {
        std::string header, data;
        ASSERT_TRUE(c.FetchPicture(&header, &data)) << "picture " << i + 1;
        EXPECT_EQ(header.substr(20, 4), "0130");
        ASSERT_EQ(camsim::HeaderLength(header), static_cast<long>(data.size()));
        // Guards the two substr calls below: with fewer than 2 bytes, size() - 2 would wrap round
        // and substr would throw. Four bytes also keep the start and end markers from overlapping.
        ASSERT_GE(data.size(), 4u);
        // FF D8 opens a JPEG and FF D9 closes it, so a picture cut short or run into the next one
        // fails here, before any decoding.
        EXPECT_EQ(data.substr(0, 2), Bytes({0xFF, 0xD8}));
        EXPECT_EQ(data.substr(data.size() - 2), Bytes({0xFF, 0xD9}));
        pictures.push_back(data);
    }
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(pictures.back(), &picture, &error)) << error;
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 240);
    // Only the top-left corner is red: a mirrored or flipped picture shows.
    EXPECT_TRUE(IsMarkRed(picture.At(5, 5)));
    // These three points are the mirror images of (5, 5): 319 - 5 = 314 across and 239 - 5 = 234
    // down.
    EXPECT_FALSE(IsMarkRed(picture.At(314, 5)));
    EXPECT_FALSE(IsMarkRed(picture.At(5, 234)));
    EXPECT_FALSE(IsMarkRed(picture.At(314, 234)));

    // The client can hold the last picture before its event has been read from the log, so wait
    // for the third one before counting anything.
    ASSERT_TRUE(sim.WaitForCount("picture", 3, 20000));
    auto listen = Named("listen");
    ASSERT_EQ(listen.size(), 1u);
    // A single camera keeps the plain name; with --count 3 the names get the suffixes -1 to -3.
    EXPECT_EQ(listen[0].args, std::vector<std::string>{"door"});
    auto greeting = Named("greeting");
    ASSERT_EQ(greeting.size(), 1u);
    EXPECT_EQ(greeting[0].args[0], "0121");
    auto login = Named("login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].args, (std::vector<std::string>{"admin", "ok"}));
    auto requests = Named("request");
    auto sent = Named("picture");
    ASSERT_EQ(requests.size(), 3u);
    ASSERT_EQ(sent.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].args[0], std::to_string(i + 1));
        ASSERT_EQ(sent[i].args.size(), 3u);
        EXPECT_EQ(sent[i].args[0], std::to_string(i + 1));
        EXPECT_EQ(sent[i].args[1], std::to_string(pictures[i].size()));
    }
}

// Thirty requests without a pause must reuse at least one encoded picture, and one more after a
// pause must get a newer one. The third argument of a picture event is the frame number that shows
// which was sent.
TEST_F(CamsimTest, FastRequestsSharePicturesAndTheCounterAdvances) {
    ASSERT_TRUE(Start("--size 160x120"));
    RawClient c;
    ASSERT_TRUE(c.Connect(sim.Port()));
    ASSERT_TRUE(c.LogIn());
    std::string header, first, data;
    constexpr int kFast = 30;
    for (int i = 0; i < kFast; ++i)
        ASSERT_TRUE(c.FetchPicture(&header, i == 0 ? &first : &data));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(c.FetchPicture(&header, &data));
    EXPECT_NE(data, first);

    ASSERT_TRUE(sim.WaitForCount("picture", kFast + 1, 20000));
    auto sent = Named("picture");
    std::set<long long> frames;
    long long previous = 0;
    for (int i = 0; i < kFast; ++i) {
        long long frame = std::stoll(sent[i].args[2]);
        // Equal numbers are allowed, since neighbouring requests may share a picture; going back
        // to an older one is not.
        EXPECT_GE(frame, previous);
        previous = frame;
        frames.insert(frame);
    }
    // Back-to-back requests are answered from the same encoded pictures.
    EXPECT_LT(frames.size(), static_cast<size_t>(kFast));
    // sent[30] is the request made after the pause, and previous still holds the frame of the
    // thirtieth fast one.
    EXPECT_GT(std::stoll(sent[kFast].args[2]), previous);
}

TEST_F(CamsimTest, RefusesWrongCredentialsWith0302AndCloses) {
    ASSERT_TRUE(Start("--user cam --password s3cret"));
    // The cases cover a password one byte short and one byte long, another user, empty fields, a
    // change of case, and names with bytes the log must escape, such as a quote written as \x22.
    struct Case {
        const char* user;
        const char* password;
        const char* logged; // the user as the log shows it
    } cases[] = {
        {"cam", "s3cre", "cam"},
        {"cam", "s3cret!", "cam"},
        {"admin", "admin", "admin"},
        {"", "", "\"\""},
        {"CAM", "s3cret", "CAM"},
        {"cam\x01", "s3cret", "cam\\x01"},
        {"c\"a\\m", "s3cret", "c\\x22a\\x5Cm"},
        {"camcamcamcamcamc", "s3cret", "camcamcamcamcamc"}, // 16 bytes, no terminator
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("user '") + k.user + "' password '" + k.password + "'");
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port()));
        // The greeting is read by hand because the login that follows is meant to fail.
        ASSERT_EQ(c.Read(4), "0121");
        ASSERT_TRUE(c.Send(LoginPacket(k.user, k.password)));
        EXPECT_EQ(c.Read(4), "0302");
        // Nothing may follow the refusal code, and the connection must then be closed from the
        // simulator's end.
        EXPECT_EQ(c.Read(1, 20000), "");
        EXPECT_TRUE(c.PeerClosed());
        ++n;
        // One simulator serves the whole table, so its log keeps growing. Waiting for the nth
        // close makes sure that the last login and close events belong to this case.
        ASSERT_TRUE(sim.WaitForCount("close", n, 20000));
        auto login = Named("login").back();
        EXPECT_EQ(login.args, (std::vector<std::string>{k.logged, "refused"}));
        EXPECT_EQ(Named("close").back().args[0], "server");
    }
    RawClient good;
    ASSERT_TRUE(good.Connect(sim.Port()));
    EXPECT_TRUE(good.LogIn("cam", "s3cret"));
    ASSERT_TRUE(sim.WaitForCount("login", n + 1, 20000));
    EXPECT_EQ(Named("login").back().args[1], "ok");
    // Searching for the substring also catches the attempt with "s3cret!", which contains the real
    // password.
    for (const Event& e : sim.Events())
        for (const std::string& arg : e.args)
            EXPECT_EQ(arg.find("s3cret"), std::string::npos) << "the log shows the password";
}

TEST_F(CamsimTest, ClosesOnUnexpectedClientBytes) {
    struct Case {
        const char* name;
        bool logIn;
        // A std::string, because the first case carries 44 zero bytes that a C string would lose
        // at the first one.
        std::string send;
        const char* what; // the unexpected event's arguments
        const char* bytes;
    } cases[] = {
        {"request before login", false, "0110" + std::string(44, '\0'), "login-code", "0110"},
        {"other request code", true, "0111", "request-code", "0111"},
        {"text instead of a request", true, "ab d", "request-code", "ab\\x20d"},
        // The first request waits for its --fps-cap slot; a second one must not come yet.
        {"second request before the answer", true, "01100110", "early-data", "0"},
    };
    // A cap of 0.5 pictures a second leaves 2 seconds between pictures. After one picture has been
    // fetched, the next request stays unanswered long enough for the second one, sent along with
    // it, to count as early.
    ASSERT_TRUE(Start("--fps-cap 0.5"));
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port()));
        if (k.logIn) {
            ASSERT_TRUE(c.LogIn());
            // Comparing with a std::string compares the text; two const char pointers would
            // compare addresses.
            if (k.what == std::string("early-data")) {
                std::string header, data;
                ASSERT_TRUE(c.FetchPicture(&header, &data)); // uses up the slot
            }
        } else {
            ASSERT_EQ(c.Read(4), "0121");
        }
        ASSERT_TRUE(c.Send(k.send));
        EXPECT_EQ(c.Read(32, 20000), "");
        EXPECT_TRUE(c.PeerClosed());
        ++n;
        ASSERT_TRUE(sim.WaitForCount("close", n, 20000));
        auto unexpected = Named("unexpected");
        // Exactly one unexpected event for each connection so far: bytes left over after the first
        // fault must not be reported again.
        ASSERT_EQ(unexpected.size(), static_cast<size_t>(n));
        EXPECT_EQ(unexpected.back().args, (std::vector<std::string>{k.what, k.bytes}));
        EXPECT_EQ(Named("close").back().args[0], "error");
    }
}

// Each camera is asked for one picture before the next is contacted, so the picture events come in
// port order and sent[i] can be matched with camera i.
TEST_F(CamsimTest, CountServesConsecutivePortsEachWithItsName) {
    ASSERT_TRUE(Start("--count 3 --name door --size 160x120"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("camera " + std::to_string(i + 1));
        ASSERT_EQ(sim.Port(i), sim.Port(0) + i);
        RawClient c;
        ASSERT_TRUE(c.Connect(sim.Port(i)));
        ASSERT_TRUE(c.LogIn());
        std::string header, data;
        ASSERT_TRUE(c.FetchPicture(&header, &data));
        DecodedPicture picture;
        std::string error;
        EXPECT_TRUE(DecodeJpeg(data, &picture, &error)) << error;
    }
    ASSERT_TRUE(sim.WaitForCount("picture", 3, 20000));
    auto listen = Named("listen");
    ASSERT_EQ(listen.size(), 3u);
    auto sent = Named("picture");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(listen[i].port, sim.Port(i));
        EXPECT_EQ(listen[i].args[0], "door-" + std::to_string(i + 1));
        EXPECT_EQ(sent[i].port, sim.Port(i));
    }
    EXPECT_EQ(Named("ready").at(0).args[0], "3");
}

TEST_F(CamsimTest, MaxClientsGreetsTheNextClientWith0120) {
    ASSERT_TRUE(Start("--max-clients 1"));
    // Held by pointer so that the client can be destroyed in the middle of the test, which gives
    // up its place.
    auto first = std::make_unique<RawClient>();
    ASSERT_TRUE(first->Connect(sim.Port()));
    ASSERT_TRUE(first->LogIn());
    RawClient second;
    ASSERT_TRUE(second.Connect(sim.Port()));
    EXPECT_EQ(second.Read(4), "0120");
    EXPECT_EQ(second.Read(1, 20000), "");
    EXPECT_TRUE(second.PeerClosed());

    first.reset();
    // Waits for connection 1 by number, because the turned-away second client has a close event
    // too and a plain count could be met by that one. A third client arriving before the place is
    // free would be greeted with 0120.
    ASSERT_TRUE(
        sim.WaitFor([](const Event& e) { return e.name == "close" && e.conn == 1; }, 20000));
    RawClient third;
    ASSERT_TRUE(third.Connect(sim.Port()));
    EXPECT_TRUE(third.LogIn());

    ASSERT_TRUE(sim.WaitForCount("greeting", 3, 20000));
    auto greetings = Named("greeting");
    EXPECT_EQ(greetings[0].args[0], "0121");
    EXPECT_EQ(greetings[1].args[0], "0120");
    EXPECT_EQ(greetings[2].args[0], "0121");
}

// Twenty pictures a second means 50 ms between them, checked both by the client's clock over the
// whole run and by the log's time stamps for each pair.
TEST_F(CamsimTest, FpsCapSpacesThePicturesOfAConnection) {
    ASSERT_TRUE(Start("--fps-cap 20 --size 160x120"));
    RawClient c;
    ASSERT_TRUE(c.Connect(sim.Port()));
    ASSERT_TRUE(c.LogIn());
    constexpr int kPictures = 6;
    // The clock starts after the login, so that only the fetches are timed. The first picture may
    // come at once, which leaves five gaps for six pictures.
    auto begin = std::chrono::steady_clock::now();
    std::string header, data;
    for (int i = 0; i < kPictures; ++i)
        ASSERT_TRUE(c.FetchPicture(&header, &data));
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - begin)
                       .count();
    // Five gaps of 50 ms: late answers are fine, early ones are the fault. The upper bound is ten
    // times that: a busy machine stays far below it, a cap of seconds does not.
    EXPECT_GE(elapsed, 5 * 50 - 10);
    EXPECT_LT(elapsed, 5 * 50 * 10);
    ASSERT_TRUE(sim.WaitForCount("picture", kPictures, 20000));
    auto sent = Named("picture");
    // Starts at 1 because each picture is compared with the one before it; 40 ms is the 50 ms gap
    // less 10 ms of tolerance.
    for (int i = 1; i < kPictures; ++i)
        EXPECT_GE(sent[i].ms - sent[i - 1].ms, 40) << "between pictures " << i << " and " << i + 1;
}

} // namespace
