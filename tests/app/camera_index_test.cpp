// The CameraIndex codec, in both trees.
#include "app/camera_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The names of the value, and where the reading stopped.
std::vector<std::string> Parse(const std::string& bytes, size_t* end = nullptr) {
    std::vector<std::string> names;
    size_t pos = 0;
    std::string name;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    while (lumo::NextCameraIndexName(data, bytes.size(), &pos, &name)) {
        names.push_back(name);
        if (names.size() > bytes.size() + 1)
            break; // no progress: fail below instead of looping
    }
    if (end)
        *end = pos;
    else
        EXPECT_EQ(pos, bytes.size());
    return names;
}

// A value cut short ends inside a name: that tail is no name, and the reading stops at it.
TEST(CameraIndex, ParsesTheNamesThatEndInAZeroByte) {
    struct Case {
        std::string Bytes;
        std::vector<std::string> Names;
        size_t End; // where the names end: the tail without a zero byte begins there
    };
    const Case cases[] = {
        {std::string("Door\0Yard\0Hall\0", 15), {"Door", "Yard", "Hall"}, 15},
        {std::string("good\0Cam2\0Cam", 13), {"good", "Cam2"}, 10},
        {std::string("g"), {}, 0},
        {std::string(), {}, 0},
        {std::string("\0", 1), {""}, 1},
        {std::string("A\0\0B", 4), {"A", ""}, 3},
        {std::string("Caf\xE9 \xFF\x01\0", 8), {"Caf\xE9 \xFF\x01"}, 8}, // ANSI bytes as they are
    };
    for (const Case& c : cases) {
        size_t end = 0;
        EXPECT_EQ(Parse(c.Bytes, &end), c.Names) << c.Bytes.size() << " bytes";
        EXPECT_EQ(end, c.End) << c.Bytes.size() << " bytes";
    }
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
