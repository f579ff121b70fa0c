/*
 * Checks the text that a format string with percent directives makes from a camera record. The
 * table runs against one camera, of which just the byte count and the suspended flag change from
 * row to row, with a fixed clock passed in. The second test leaves the clock out and compares with
 * the system's local time.
 */
#include "display/statistics.h"

#include "camlink/camera_record.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatStatistics, ExpandsEveryDirective) {
    struct Case {
        const char* Format;
        // Amounts are cut, not rounded, and stay in bytes up to 9999: 10000 gives 10KB and 999999
        // gives 999KB.
        int64_t Bytes;
        int Suspended;
        const char* Expected;
        // 1 when %s or %S ended the expansion: "%n %s %d" gives "Door " and drops what follows.
        int Stopped;
    } cases[] = {
        {"%n: Rate: %f Received: %r", 1234567, 0, "Door: Rate: 3 Received: 1MB", 0},
        {"%n %s %d", 0, 0, "Door ", 1},
        {"100%%", 0, 0, "100%", 0},
        {"a%qb", 0, 0, "ab", 0},
        {"end %", 0, 0, "end ", 0},
        {"%N/%n", 0, 0, "Door/Door", 0},
        {"[%h]", 0, 1, "[(Suspended)]", 0},
        {"[%H]", 0, 0, "[]", 0},
        {"%r", 9999, 0, "9999B", 0},
        {"%r", 10000, 0, "10KB", 0},
        {"%r", 999999, 0, "999KB", 0},
        {"%r", 1000000, 0, "1MB", 0},
        {"%r", 999999999, 0, "999MB", 0},
        {"%r", 5000000000, 0, "5GB", 0},
        {"%r", 0, 0, "0B", 0},
        {"", 0, 0, "", 0},
        {"%t", 0, 0, "14:05:09", 0},
        {"%a:%p #%i %x\t%d\n", 0, 0, "cam.example:8080 #7 57KB\tFront door\n", 0},
        {"%D|%S never", 0, 0, "Front door|", 1},
    };
    CameraRecord camera;
    camera.Name = "Door";
    camera.Description = "Front door";
    camera.IpAddr = "cam.example";
    camera.Port = 8080;
    camera.Number = 7;
    camera.FrameRate = 3;
    camera.KByteRate = 57;
    std::tm now{};
    now.tm_hour = 14;
    now.tm_min = 5;
    now.tm_sec = 9;
    std::string out;
    // Room for the longest row, so that a changed data pointer below would mean the text was built
    // elsewhere or reallocated.
    out.reserve(256);
    const char* storage = out.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        camera.BytesReceived = c.Bytes;
        camera.Suspended = c.Suspended;
        // Appends to what out holds, in the room it already has.
        out = "> ";
        EXPECT_EQ(FormatStatistics(camera, c.Format, out, now), c.Stopped);
        EXPECT_EQ(out, std::string("> ") + c.Expected);
        EXPECT_EQ(out.data(), storage);
    }
}

TEST(FormatStatistics, TimestampIsTheLocalTimeNow) {
    CameraRecord camera;
    auto localNow = [] {
        std::time_t seconds = std::time(nullptr);
        char text[16];
        std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&seconds));
        return std::string(text);
    };
    // The second may turn during the call, so the time is taken on both sides and either one is
    // accepted.
    std::string before = localNow();
    std::string out;
    EXPECT_EQ(FormatStatistics(camera, "%t", out), 0);
    std::string after = localNow();
    EXPECT_TRUE(out == before || out == after) << out << " not " << before << " or " << after;
}

} // namespace
