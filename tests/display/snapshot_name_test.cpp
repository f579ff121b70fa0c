/*
 * Checks how a camera's name becomes part of a snapshot's file name. SnapshotSafeName runs over a
 * table of awkward names and then at its length limit; SnapshotFileName is given names that need
 * no change and is checked for its time stamp and copy number.
 */
#include "display/snapshot_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SnapshotName, CameraNamesBecomeOnePathComponent) {
    // Unfit characters, and dots or spaces at the end, are replaced one for one, so the length
    // stays. A device name gets an underscore in front instead, in either letter case and also
    // with an extension, while COM10 and NULL are ordinary names.
    struct Case {
        std::string Camera;
        std::string Expected;
    } cases[] = {
        {"Yard", "Yard"},
        {"Front door 2", "Front door 2"},
        {"Garage.cam", "Garage.cam"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"   ", "___"},
        {"..\\..\\Windows", ".._.._Windows"},
        {"../../etc", ".._.._etc"},
        {"C:\\Temp", "C__Temp"},
        {"\\\\server\\share", "__server_share"},
        {"a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
        {std::string("tab\there\nnew\x01", 13), "tab_here_new_"},
        {"Yard.", "Yard_"},
        {"Yard. .", "Yard___"},
        {"CON", "_CON"},
        {"con", "_con"},
        {"Nul.txt", "_Nul.txt"},
        {"AUX .x", "_AUX .x"},
        {"PRN", "_PRN"},
        {"COM1", "_COM1"},
        {"lpt9", "_lpt9"},
        {"CONOUT$", "_CONOUT$"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"NULL", "NULL"},
        {"Caf\xe9", "Caf\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("camera name \"" + c.Camera + "\"");
        EXPECT_EQ(SnapshotSafeName(c.Camera), c.Expected);
    }
}

TEST(SnapshotName, LongNamesAreCutWithoutHalfCharactersOrTrailingDots) {
    // The longest result is one less than SNAPSHOT_NAME_MAX.
    EXPECT_EQ(SnapshotSafeName(std::string(200, 'x')), std::string(SNAPSHOT_NAME_MAX - 1, 'x'));
    // A cut through a two-byte character of a multi-byte code page drops its first byte.
    std::string wide = std::string(SNAPSHOT_NAME_MAX - 2, 'x') + "\x82\xa0\x82\xa0";
    EXPECT_EQ(SnapshotSafeName(wide), std::string(SNAPSHOT_NAME_MAX - 2, 'x'));
    // The cut falls right behind the dot, which becomes the last character and has to be replaced:
    // the check of the ending must come after the cut.
    std::string dotted = std::string(SNAPSHOT_NAME_MAX - 2, 'x') + ". tail";
    EXPECT_EQ(SnapshotSafeName(dotted), std::string(SNAPSHOT_NAME_MAX - 2, 'x') + "_");
    for (const std::string& name : {std::string(500, '.'), std::string(500, '/'), wide})
        EXPECT_LE(SnapshotSafeName(name).size(), SNAPSHOT_NAME_MAX);
}

TEST(SnapshotName, FileNamesCarryTheLocalTimeAndACopyNumber) {
    SnapshotTime time{2026, 3, 7, 9, 5, 4};
    // Copy 1 carries no number; the suffix starts with 2.
    EXPECT_EQ(SnapshotFileName("Yard", time, 1), "Yard 2026-03-07 09-05-04.jpg");
    EXPECT_EQ(SnapshotFileName("Yard", time, 2), "Yard 2026-03-07 09-05-04 (2).jpg");
    EXPECT_EQ(SnapshotFileName("_CON", {2026, 12, 31, 23, 59, 59}, 17),
              "_CON 2026-12-31 23-59-59 (17).jpg");
}

} // namespace
