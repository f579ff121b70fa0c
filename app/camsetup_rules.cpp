/*
 * Converts between stored frame rates and radio button choices, and checks camera names before
 * they become registry keys. None of the functions keeps any state.
 */
#include "app/camsetup_rules.h"

namespace lumo {

namespace {

constexpr int32_t Speeds[] = {1, 2, 5, 10};
// One past the last index of Speeds, so it also bounds both lookups.
constexpr int32_t UnlimitedChoice = 4;

} // namespace

int32_t FrameRateChoice(int32_t speed) {
    for (int32_t choice = 0; choice < UnlimitedChoice; ++choice)
        if (Speeds[choice] == speed)
            return choice;
    // Speed 5 gives choice 2 and comes back as 5, but 7 gives choice 4 and comes back as 0.
    return UnlimitedChoice;
}

int32_t SpeedOfChoice(int32_t choice) {
    return choice >= 0 && choice < UnlimitedChoice ? Speeds[choice] : 0;
}

std::string CameraNameProblem(std::string_view name) {
    // Its values would land in the camera tree's own key.
    if (name.empty())
        return "A camera needs a name.";
    // The tree path takes 39 of the 259 characters, which leaves 220 for the name.
    if (name.size() > MaxCameraName)
        return "The camera name is " + std::to_string(name.size()) +
               " characters long; the settings can keep names of at most " +
               std::to_string(MaxCameraName) + " characters.";
    if (!name.empty() && (name.front() == '\\' || name.back() == '\\'))
        return "A camera name cannot begin or end with a backslash (\\).";
    if (name.find("\\\\") != std::string_view::npos)
        return "A camera name cannot hold two backslashes (\\\\) in a row.";
    return "";
}

} // namespace lumo
