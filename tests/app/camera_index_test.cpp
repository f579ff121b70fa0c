// The CameraIndex codec, in both trees.
#include "app/camera_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each call moves pos past one name and its zero byte, and the call that returns false must leave
// pos at the end of the bytes.
std::vector<std::string> Parse(const std::string& bytes) {
    std::vector<std::string> names;
    size_t pos = 0;
    std::string name;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    while (lumo::NextCameraIndexName(data, bytes.size(), &pos, &name)) {
        names.push_back(name);
        // Even input made of zero bytes alone gives one name per byte, so more names than this
        // mean pos is standing still.
        if (names.size() > bytes.size() + 1)
            break; // no progress: fail below instead of looping
    }
    EXPECT_EQ(pos, bytes.size());
    return names;
}

TEST(CameraIndex, ParsesNamesUpToZeroBytesOrTheEnd) {
    struct Case {
        std::string Bytes;
        std::vector<std::string> Names;
    };
    // The lengths are explicit because a plain literal would end at its first zero byte. No bytes
    // mean no names, while a single zero byte is one empty name.
    const Case cases[] = {
        {std::string("Door\0Yard\0Hall\0", 15), {"Door", "Yard", "Hall"}},
        {std::string("Door\0Yard", 9), {"Door", "Yard"}},
        {std::string(), {}},
        {std::string("\0", 1), {""}},
        {std::string("A\0\0B", 4), {"A", "", "B"}},
        {std::string("Caf\xE9 \xFF\x01", 7), {"Caf\xE9 \xFF\x01"}}, // ANSI bytes stay as they are
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.Bytes), c.Names) << c.Bytes.size() << " bytes";
}

TEST(CameraIndex, BuildsEveryNameWithItsZeroByteAndRoundTrips) {
    CameraRecord* list = nullptr;
    // The two leftover bytes show that building replaces the old content instead of appending to
    // it.
    std::vector<uint8_t> index{9, 9};
    ASSERT_TRUE(lumo::BuildCameraIndex(list, &index));
    EXPECT_TRUE(index.empty());

    for (const char* name : {"Door", "Yard", "Hall", ""}) {
        auto* record = new CameraRecord;
        record->Name = name;
        AppendCamera(list, record);
    }
    ASSERT_TRUE(lumo::BuildCameraIndex(list, &index));
    // Three names of five bytes with their zeros, plus one zero byte for the empty name, make 16.
    const std::string expected("Door\0Yard\0Hall\0\0", 16);
    EXPECT_EQ(std::string(index.begin(), index.end()), expected);
    EXPECT_EQ(Parse(expected), (std::vector<std::string>{"Door", "Yard", "Hall", ""}));
    FreeCameras(list);
}

} // namespace
