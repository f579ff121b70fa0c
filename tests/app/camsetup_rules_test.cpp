// The camera setup dialog's rules without windows: frame-rate choices and the names the
// registry can hold as camera keys.
#include "app/camsetup_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(FrameRateChoice, ButtonsForTheSpeedsAndUnlimitedForEveryOther) {
    const std::pair<int32_t, int32_t> toChoice[] = {{1, 0}, {2, 1},  {5, 2},        {10, 3},
                                                    {0, 4}, {3, 4},  {-1, 4},       {20, 4},
                                                    {4, 4}, {11, 4}, {INT32_MAX, 4}};
    for (auto [speed, choice] : toChoice)
        EXPECT_EQ(lumo::FrameRateChoice(speed), choice) << speed;
    const std::pair<int32_t, int32_t> toSpeed[] = {{0, 1}, {1, 2},  {2, 5}, {3, 10},
                                                   {4, 0}, {-1, 0}, {5, 0}, {INT32_MIN, 0}};
    for (auto [choice, speed] : toSpeed)
        EXPECT_EQ(lumo::SpeedOfChoice(choice), speed) << choice;
}

TEST(CameraName, RegistryKeysOnlyForNamesItCanHold) {
    // The camera tree's path and the name together stay below MAX_PATH.
    EXPECT_EQ(lumo::MaxCameraName, 220u);
    EXPECT_EQ(lumo::CameraNameProblem(std::string(220, 'x')), "");
    EXPECT_EQ(lumo::CameraNameProblem(std::string(221, 'x')),
              "The camera name is 221 characters long; the settings can keep names of at most "
              "220 characters.");
    EXPECT_EQ(lumo::CameraNameProblem(""), "A camera needs a name.");
    EXPECT_EQ(lumo::CameraNameProblem("Door"), "");
    EXPECT_EQ(lumo::CameraNameProblem("Yard\\East"), ""); // a nested key, which works
    for (const char* edge : {"\\Door", "Door\\", "\\"})
        EXPECT_EQ(lumo::CameraNameProblem(edge),
                  "A camera name cannot begin or end with a backslash (\\).")
            << edge;
    EXPECT_EQ(lumo::CameraNameProblem("Yard\\\\East"),
              "A camera name cannot hold two backslashes (\\\\) in a row.");
}

} // namespace
