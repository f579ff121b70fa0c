// The recordings' files without the OS: the AVI layout read back chunk by chunk, the timeline
// against the clock, the names and which files the retention removes.
#include "app/avi_writer.h"
#include "app/recording_files.h"
#include "tests/display/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A file in memory; failAfter bytes in all, further appends fail as on a full disk.
class MemorySink : public lumo::AviSink {
public:
    std::vector<uint8_t> Bytes;
    size_t FailAfter = SIZE_MAX;
    bool Append(const void* bytes, uint32_t count) override {
        if (Bytes.size() + count > FailAfter)
            return false;
        auto* b = static_cast<const uint8_t*>(bytes);
        Bytes.insert(Bytes.end(), b, b + count);
        return true;
    }
    bool WriteAt(uint64_t offset, const void* bytes, uint32_t count) override {
        if (offset + count > Bytes.size())
            return false;
        std::memcpy(Bytes.data() + offset, bytes, count);
        return true;
    }
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
std::string Tag(const std::vector<uint8_t>& b, size_t at) {
    return std::string(reinterpret_cast<const char*>(&b[at]), 4);
}

// What a reader finds in the file, by walking the RIFF structure as a player does.
struct Parsed {
    uint32_t Fps = 0;
    uint32_t TotalFrames = 0;
    uint32_t Length = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::string Handler;
    std::vector<std::vector<uint8_t>> Chunks; // the movi list's '00dc' chunks in order
    bool Indexed = false;
    std::vector<uint32_t> IndexLengths;
};

Parsed Parse(const std::vector<uint8_t>& b, bool expectIndex) {
    Parsed p;
    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(Tag(b, 8), "AVI ");
    EXPECT_EQ(U32(b, 4), b.size() - 8) << "the RIFF size covers the file";
    EXPECT_EQ(Tag(b, 12), "LIST");
    EXPECT_EQ(Tag(b, 20), "hdrl");
    size_t hdrlEnd = 20 + U32(b, 16);
    EXPECT_EQ(Tag(b, 24), "avih");
    p.TotalFrames = U32(b, 32 + 16);
    p.Width = U32(b, 32 + 32);
    p.Height = U32(b, 32 + 36);
    EXPECT_EQ(U32(b, 32 + 24), 1u) << "one stream";
    EXPECT_EQ(Tag(b, 88), "LIST");
    EXPECT_EQ(Tag(b, 96), "strl");
    EXPECT_EQ(Tag(b, 100), "strh");
    EXPECT_EQ(Tag(b, 108), "vids");
    p.Handler = Tag(b, 112);
    p.Fps = U32(b, 108 + 24) / U32(b, 108 + 20);
    p.Length = U32(b, 108 + 32);
    EXPECT_EQ(Tag(b, 164), "strf");
    EXPECT_EQ(Tag(b, 172 + 16), "MJPG");
    size_t at = hdrlEnd;
    EXPECT_EQ(Tag(b, at), "LIST");
    size_t moviEnd = at + 8 + U32(b, at + 4);
    EXPECT_EQ(Tag(b, at + 8), "movi");
    size_t movi = at + 8;
    EXPECT_EQ(movi, lumo::AVI_MOVI_OFFSET);
    for (at += 12; at < moviEnd;) {
        EXPECT_EQ(Tag(b, at), "00dc");
        uint32_t length = U32(b, at + 4);
        p.Chunks.emplace_back(b.begin() + at + 8, b.begin() + at + 8 + length);
        at += 8 + length + (length & 1);
    }
    EXPECT_EQ(at, moviEnd);
    if (!expectIndex) {
        EXPECT_EQ(at, b.size());
        return p;
    }
    EXPECT_EQ(Tag(b, at), "idx1");
    p.Indexed = (U32(b, 32 + 12) & 0x10) != 0;
    uint32_t entries = U32(b, at + 4) / 16;
    EXPECT_EQ(entries, p.Chunks.size());
    for (uint32_t i = 0; i < entries; ++i) {
        size_t e = at + 8 + i * 16;
        EXPECT_EQ(Tag(b, e), "00dc");
        uint32_t offset = U32(b, e + 8);
        uint32_t length = U32(b, e + 12);
        // The index points at the chunk itself, counted from the 'movi' type.
        EXPECT_EQ(Tag(b, movi + offset), "00dc") << "entry " << i;
        EXPECT_EQ(U32(b, movi + offset + 4), length) << "entry " << i;
        EXPECT_EQ(U32(b, e + 4), length ? 0x10u : 0u) << "pictures are key frames";
        p.IndexLengths.push_back(length);
    }
    EXPECT_EQ(at + 8 + entries * 16, b.size());
    return p;
}

std::vector<uint8_t> Jpeg(int width, int height, uint8_t shade) {
    return fixtures::Encode(fixtures::Flat(width, height, {shade, 40, 200}), {});
}

TEST(AviWriter, PicturesAndHoldsReadBackAsWrittenWithAnIndexThatPointsAtThem) {
    std::vector<uint8_t> one = Jpeg(64, 48, 10);
    std::vector<uint8_t> two = Jpeg(64, 48, 90);
    two.push_back(0); // an odd length takes a pad byte that no reader counts
    MemorySink sink;
    lumo::AviWriter avi(100);
    ASSERT_TRUE(avi.Begin(sink, 64, 48, 10));
    ASSERT_TRUE(avi.AddPicture(one.data(), static_cast<uint32_t>(one.size())));
    ASSERT_TRUE(avi.AddHold());
    ASSERT_TRUE(avi.AddHold());
    ASSERT_TRUE(avi.AddPicture(two.data(), static_cast<uint32_t>(two.size())));

    // Before the end: readable without the index, the counts as far as the last sync.
    ASSERT_TRUE(avi.Sync());
    Parsed growing = Parse(sink.Bytes, false);
    EXPECT_EQ(growing.TotalFrames, 4u);
    EXPECT_EQ(growing.Length, 4u);
    EXPECT_EQ(growing.Chunks.size(), 4u);

    ASSERT_TRUE(avi.Finish());
    Parsed done = Parse(sink.Bytes, true);
    EXPECT_TRUE(done.Indexed);
    EXPECT_EQ(done.Fps, 10u);
    EXPECT_EQ(done.Handler, "MJPG");
    EXPECT_EQ(done.Width, 64u);
    EXPECT_EQ(done.Height, 48u);
    EXPECT_EQ(done.TotalFrames, 4u);
    EXPECT_EQ(done.Length, 4u);
    ASSERT_EQ(done.Chunks.size(), 4u);
    EXPECT_EQ(done.Chunks[0], one) << "the camera's bytes exactly";
    EXPECT_TRUE(done.Chunks[1].empty());
    EXPECT_TRUE(done.Chunks[2].empty());
    EXPECT_EQ(done.Chunks[3], two);
    EXPECT_EQ(avi.Pictures(), 2u);
    EXPECT_EQ(avi.Bytes(), sink.Bytes.size());
}

TEST(AviWriter, StopsAtItsCapacityAndSaysWhenTheSinkFails) {
    std::vector<uint8_t> picture = Jpeg(32, 32, 50);
    auto length = static_cast<uint32_t>(picture.size());
    MemorySink sink;
    lumo::AviWriter avi(3);
    ASSERT_TRUE(avi.Begin(sink, 32, 32, 1));
    EXPECT_TRUE(avi.Fits(length, 2));
    EXPECT_FALSE(avi.Fits(length, 3));
    EXPECT_TRUE(avi.AddPicture(picture.data(), length));
    EXPECT_TRUE(avi.AddHold());
    EXPECT_TRUE(avi.AddPicture(picture.data(), length));
    EXPECT_FALSE(avi.AddHold()) << "a fourth tick has no room in the index";
    ASSERT_TRUE(avi.Finish());
    EXPECT_EQ(Parse(sink.Bytes, true).Chunks.size(), 3u);

    MemorySink full;
    full.FailAfter = 224 + 8 + length / 2;
    lumo::AviWriter cut(10);
    ASSERT_TRUE(cut.Begin(full, 32, 32, 1));
    EXPECT_FALSE(cut.AddPicture(picture.data(), length));
    EXPECT_EQ(cut.Ticks(), 0u) << "a chunk not written whole is not indexed";
}

TEST(AviTimeline, TicksFollowTheClockHoldingGapsAndRunningAtMostOneAhead) {
    struct Step {
        uint64_t Ms;
        int64_t Holds; // -1: dropped
    };
    // 10 ticks a second from 1000 ms on.
    const Step steps[] = {
        {1000, 0},  // tick 0
        {1100, 0},  // tick 1, on time
        {1450, 2},  // tick 4: ticks 2 and 3 hold the picture before
        {1460, 0},  // early: tick 5, one ahead of its due tick 4
        {1470, -1}, // a second early one would run two ahead: dropped
        {1520, 0},  // due 5, taken 5 already: one ahead again, tick 6
        {1700, 0},  // tick 7
        {3000, 12}, // tick 20 after a gap of 12 held ticks
        {900, -1},  // from before the start (a clock step): behind the ticks, dropped
    };
    lumo::AviTimeline timeline;
    timeline.Start(1000, 10);
    for (const Step& step : steps)
        EXPECT_EQ(timeline.Place(step.Ms), step.Holds) << "at " << step.Ms << " ms";
    // The file then lasts until the recording's end: at 3500 ms, ticks 21 to 24 held.
    EXPECT_EQ(timeline.HoldUntil(3500), 4);
    EXPECT_EQ(timeline.HoldUntil(3500), 0);
}

TEST(AviTimeline, RatesFitTheCamerasLimit) {
    EXPECT_EQ(lumo::RecordingFps(10), 10u);
    EXPECT_EQ(lumo::RecordingFps(1), 1u);
    EXPECT_EQ(lumo::RecordingFps(0), 25u) << "no limit";
    EXPECT_EQ(lumo::RecordingFps(-3), 25u);
    EXPECT_EQ(lumo::RecordingFps(1000), 25u);
}

TEST(JpegPictureSize, ReadsTheFrameHeaderAndRefusesWhatHasNone) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> plain = Jpeg(320, 240, 1);
    ASSERT_TRUE(lumo::JpegPictureSize(plain.data(), plain.size(), &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    std::vector<uint8_t> progressive =
        fixtures::Encode(fixtures::Flat(48, 16, {1, 2, 3}), {90, true, false});
    ASSERT_TRUE(lumo::JpegPictureSize(progressive.data(), progressive.size(), &width, &height));
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 16);

    const std::vector<uint8_t> bad[] = {
        {},
        {0xFF, 0xD8},
        {0x00, 0xD8, 0xFF, 0xC0},
        {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08},       // cut inside the frame header
        {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9}, // a scan before any frame header
        {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF},             // a segment longer than the bytes
    };
    for (const std::vector<uint8_t>& bytes : bad)
        EXPECT_FALSE(lumo::JpegPictureSize(bytes.data(), bytes.size(), &width, &height))
            << bytes.size() << " bytes";
    std::vector<uint8_t> cut(plain.begin(), plain.begin() + 20);
    EXPECT_FALSE(lumo::JpegPictureSize(cut.data(), cut.size(), &width, &height));
}

TEST(RecordingFiles, NamesAreMadeAndKnownAgainOnlyWhenTheyAreOurs) {
    SnapshotTime time{2027, 1, 3, 9, 5, 59};
    EXPECT_EQ(lumo::RecordingFileName("Door", time, 1), "Door 2027-01-03 09-05.avi");
    EXPECT_EQ(lumo::RecordingFileName("Door", time, 2), "Door 2027-01-03 09-05 (2).avi");

    struct Case {
        const char* File;
        bool Ours;
    } cases[] = {
        {"Door 2027-01-03 09-05.avi", true},
        {"Door 2027-01-03 09-05 (2).avi", true},
        {"Door 2027-01-03 09-05 (17).avi", true},
        {"Door 2027-01-03 09-05 (1).avi", false},
        {"Door 2027-01-03 09-05 (02).avi", false},
        {"Door 2027-01-03 09-05 ().avi", false},
        {"Door 2027-01-03 09-05 (x).avi", false},
        {"Door 2027-01-03 09-05.avi.txt", false},
        {"Door 2027-01-03 09-05.AVI.avi", false},
        {"Door 2027-13-03 09-05.avi", false},
        {"Door 2027-01-03 24-05.avi", false},
        {"Door 2027-01-3 09-05.avi", false},
        {"Door holiday.avi", false},
        {"Doorbell 2027-01-03 09-05.avi", false},
        {"Yard 2027-01-03 09-05.avi", false},
        {"Door 2027-01-03 09-05-00.jpg", false},
        {"Door 2027-01-03 09-05 copy.avi", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SnapshotTime parsed;
        EXPECT_EQ(lumo::ParseRecordingFileName("Door", c.File, &parsed), c.Ours) << c.File;
    }
    SnapshotTime parsed;
    ASSERT_TRUE(lumo::ParseRecordingFileName("Door", "Door 2027-01-03 09-05 (2).avi", &parsed));
    EXPECT_EQ(lumo::MinutesOf(parsed), lumo::MinutesOf(time));
    EXPECT_EQ(lumo::MinutesOf({1970, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(lumo::MinutesOf({2024, 3, 1, 0, 0, 0}) - lumo::MinutesOf({2024, 2, 28, 0, 0, 0}),
              2 * 24 * 60)
        << "a leap year's February";
}

TEST(RecordingFiles, RetentionRemovesTheOldOnesAndThenTheOldestUntilTheSpaceHolds) {
    const int64_t day = 24 * 60;
    const int64_t now = 100 * day;
    std::vector<lumo::RecordingFile> files = {
        {now - 1 * day, 10},     // 0
        {now - 8 * day, 10},     // 1: older than 7 days
        {now - 2 * day, 10},     // 2
        {now - 7 * day + 1, 10}, // 3: just inside 7 days
        {now - 30 * day, 10},    // 4: oldest
        {now, 10},               // 5: being written
    };
    using Removed = std::vector<size_t>;
    EXPECT_EQ(lumo::FilesToRemove(files, now, 7, 1000), (Removed{4, 1}));
    // 60 bytes in all, at most 30: after the two old ones, the oldest of the rest.
    EXPECT_EQ(lumo::FilesToRemove(files, now, 7, 30), (Removed{4, 1, 3}));
    EXPECT_EQ(lumo::FilesToRemove(files, now, 365, 1000), Removed{});
    EXPECT_EQ(lumo::FilesToRemove({}, now, 7, 0), Removed{});
}

} // namespace
