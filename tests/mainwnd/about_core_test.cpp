// The OS-free parts of the about box and its links, in both trees.
#include "mainwnd/about_core.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The high and low words of Ms become the numbers around the dot and the low word of Ls the build:
// 0x00010003 splits into 1 and 3, and 0x1F is 31. The row of all ones pins the words as unsigned,
// since a signed reading would print -1.
TEST(AboutText, VersionFromTheProductVersionWords) {
    struct Case {
        uint32_t Ms, Ls;
        const char* Want;
    } cases[] = {
        {0x00010003, 0x0000001F, "1.3 Build 31"},
        {0x00020000, 0x00000007, "2.0 Build 7"},
        // The third number is not shown.
        {0x00010000, 0x00090000, "1.0 Build 0"},
        {0xFFFFFFFF, 0xFFFFFFFF, "65535.65535 Build 65535"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumo::FormatVersionText(c.Ms, c.Ls), c.Want);
}

// The compiler's date pads a one-digit day with a blank, so both blanks before the 5 must survive
// the joining.
TEST(AboutText, BuildDateAndTime) {
    EXPECT_EQ(lumo::FormatBuildText("Mar  5 2024", "14:07:09"), "Mar  5 2024 14:07:09");
}

// Texts are compared exactly, line breaks and the blank that ends the text for 26 included. Codes
// without a text of their own, such as 1, 4, 33 and -1, are named by their number instead.
TEST(AboutText, OpenErrorMessagesByCode) {
    const std::string head = "Unable to open hyperlink:\n\n";
    struct Case {
        long long Code;
        const char* Text;
    } cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
             "being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {4, "Unknown Error (4) occurred."},
        {33, "Unknown Error (33) occurred."},
        {-1, "Unknown Error (-1) occurred."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumo::OpenErrorMessage(c.Code), head + c.Text) << c.Code;
}

TEST(AboutText, HtmHandlerCommandLine) {
    const std::string url = "https://example.org/a b";
    struct Case {
        const char* Command;
        std::string Want;
    } cases[] = {
        // Cut at the quoted placeholder, which keeps the blank in front of it.
        {"\"C:\\Browser\\b.exe\" \"%1\"", "\"C:\\Browser\\b.exe\"  " + url},
        {"\"C:\\Browser\\b.exe\" -url \"%1\" -new", "\"C:\\Browser\\b.exe\" -url  " + url},
        {"b.exe %1", "b.exe  " + url},
        {"b.exe -nohome", "b.exe -nohome " + url},
        {"", " " + url},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumo::HtmOpenCommand(c.Command, url), c.Want) << c.Command;
}

// A command line one character beyond the buffer is not run cut short.
TEST(AboutText, HtmCommandLineThatDoesNotFitIsRefused) {
    // 5 characters of command, 1 blank and HtmCommandLimit - 7 of target make HtmCommandLimit - 1,
    // the longest line accepted; one more x yields the empty string.
    std::string command = "b.exe";
    std::string target(lumo::HtmCommandLimit - command.size() - 2, 'x');
    EXPECT_EQ(lumo::HtmOpenCommand(command, target).size(), lumo::HtmCommandLimit - 1);
    EXPECT_EQ(lumo::HtmOpenCommand(command, target + "x"), "");
    // The limit also holds after a cut at the placeholder: 6 + 1 + 4000 characters are refused.
    EXPECT_EQ(lumo::HtmOpenCommand("b.exe \"%1\"", std::string(4000, 'y')), "");
}

// The alignment decides which edge stays put: Left keeps 10, Right keeps 110, and Center moves
// both. Without vertical centring the top stays at 20 and the bottom follows the text.
TEST(LinkGeometry, FitsTheBoxToItsTextByAlignment) {
    using lumo::TextAlign;
    const lumo::TextBox box = {10, 20, 110, 40}; // 100 x 20
    // Worked for 41 x 9 centred: the differences 59 and 11 halve to 29 and 5, giving 39..81 and
    // 25..35, one unit larger than the text each way. For 140 the difference is -40, so each side
    // moves out by 20 and the left edge becomes -10, not clamped to zero.
    struct Case {
        int Width, Height;
        bool CenterVertically;
        TextAlign Align;
        lumo::TextBox Want;
    } cases[] = {
        {40, 8, false, TextAlign::Left, {10, 20, 50, 28}},
        {40, 8, false, TextAlign::Right, {70, 20, 110, 28}},
        {40, 8, false, TextAlign::Center, {40, 20, 80, 28}},
        {40, 8, true, TextAlign::Left, {10, 26, 50, 34}},
        // Odd differences: half of it, rounded down, comes off each side.
        {41, 9, true, TextAlign::Center, {39, 25, 81, 35}},
        // A text larger than the box grows it the same ways.
        {140, 30, false, TextAlign::Left, {10, 20, 150, 50}},
        {140, 30, true, TextAlign::Center, {-10, 15, 130, 45}},
        {140, 8, false, TextAlign::Right, {-30, 20, 110, 28}},
    };
    for (const Case& c : cases) {
        lumo::TextBox got = lumo::FitBoxToText(box, c.Width, c.Height, c.CenterVertically, c.Align);
        // The four edge checks don't say which row they belong to, so the trace adds the text size
        // to a failure.
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        EXPECT_EQ(got.Left, c.Want.Left);
        EXPECT_EQ(got.Top, c.Want.Top);
        EXPECT_EQ(got.Right, c.Want.Right);
        EXPECT_EQ(got.Bottom, c.Want.Bottom);
    }
}

} // namespace
