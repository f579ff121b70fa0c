// The OS-free parts of the about box and its links, in both trees.
#include "dialogs/about_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// A version block as the resource compiler writes it: header, UTF-16 key, value and children,
// each at a 32-bit boundary; the length counts the block without its final padding.
std::vector<uint8_t> Block(const std::string& key, const std::vector<uint8_t>& value,
                           const std::vector<uint8_t>& children = {}, bool text = false) {
    std::vector<uint8_t> out(6);
    for (char c : key + '\0') {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    auto pad = [&] { out.resize((out.size() + 3) & ~size_t{3}); };
    pad();
    out.insert(out.end(), value.begin(), value.end());
    if (!children.empty()) {
        pad();
        out.insert(out.end(), children.begin(), children.end());
    }
    size_t valueLength = text ? value.size() / 2 : value.size();
    out[0] = static_cast<uint8_t>(out.size());
    out[1] = static_cast<uint8_t>(out.size() >> 8);
    out[2] = static_cast<uint8_t>(valueLength);
    out[3] = static_cast<uint8_t>(valueLength >> 8);
    out[4] = text ? 1 : 0;
    return out;
}

// VS_FIXEDFILEINFO: signature, structure version, file and product version, then the flags.
std::vector<uint8_t> FixedInfo(uint32_t signature, uint32_t productMs, uint32_t productLs,
                               size_t bytes = 52) {
    uint32_t words[13] = {signature, 0x10000, 0x10003, 0x1F, productMs, productLs};
    std::vector<uint8_t> out(bytes);
    std::memcpy(out.data(), words, std::min(bytes, sizeof words));
    return out;
}

// The product version comes from the root block's fixed file information, read with every
// length checked: a resource cut anywhere, or one whose root is not the fixed information,
// gives none.
TEST(AboutText, ProductVersionFromTheVersionResource) {
    const std::vector<uint8_t> strings =
        Block("StringFileInfo", {},
              Block("040904b0", {}, Block("ProductName", {'L', 0, 0, 0}, {}, true)));
    const std::vector<uint8_t> resource =
        Block("VS_VERSION_INFO", FixedInfo(0xFEEF04BD, 0x00010003, 0x0000001F), strings);
    uint32_t ms = 0, ls = 0;
    ASSERT_TRUE(lumo::ReadProductVersion(resource.data(), resource.size(), &ms, &ls));
    EXPECT_EQ(lumo::FormatVersionText(ms, ls), "1.3 Build 31");
    // Trailing bytes (the resource's padding) do not matter; a byte too few does.
    std::vector<uint8_t> padded = resource;
    padded.resize(padded.size() + 3);
    EXPECT_TRUE(lumo::ReadProductVersion(padded.data(), padded.size(), &ms, &ls));
    for (size_t size = 0; size < resource.size(); ++size) {
        std::vector<uint8_t> cut(resource.begin(), resource.begin() + static_cast<long>(size));
        EXPECT_FALSE(lumo::ReadProductVersion(cut.data(), cut.size(), &ms, &ls)) << size;
    }
    EXPECT_FALSE(lumo::ReadProductVersion(nullptr, 100, &ms, &ls));

    std::vector<uint8_t> keyWithoutZero = resource;
    keyWithoutZero[0] = 6 + 8; // the block ends inside its key
    keyWithoutZero[1] = 0;
    std::vector<uint8_t> tooShort = resource;
    tooShort[0] = 5;
    tooShort[1] = 0;
    std::vector<uint8_t> valuePastTheBlock = resource;
    valuePastTheBlock[2] = 0xFF;
    struct Case {
        const char* Name;
        std::vector<uint8_t> Resource;
    } cases[] = {
        {"another key", Block("VS_VERSION_INFX", FixedInfo(0xFEEF04BD, 1, 1))},
        {"no signature", Block("VS_VERSION_INFO", FixedInfo(0xFEEF04BC, 1, 1))},
        {"value too short", Block("VS_VERSION_INFO", FixedInfo(0xFEEF04BD, 1, 1, 51))},
        {"no value", Block("VS_VERSION_INFO", {}, strings)},
        {"block ends in its key", keyWithoutZero},
        {"length below the header", tooShort},
        {"value longer than the block", valuePastTheBlock},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(lumo::ReadProductVersion(c.Resource.data(), c.Resource.size(), &ms, &ls))
            << c.Name;
    }
}

// The blocks inside: keys, values (a text's length counts characters) and where the children are.
TEST(AboutText, VersionBlocksAndTheirChildren) {
    const std::vector<uint8_t> name = Block("ProductName", {'L', 0, 0, 0}, {}, true);
    const std::vector<uint8_t> table = Block("040904b0", {}, name);
    lumo::VersionBlock block;
    ASSERT_TRUE(lumo::ReadVersionBlock(table.data(), table.size(), &block));
    EXPECT_EQ(block.Key, "040904b0");
    EXPECT_EQ(block.ValueBytes, 0u);
    EXPECT_EQ(block.Bytes, table.size());
    ASSERT_EQ(block.ChildrenBytes, name.size());
    lumo::VersionBlock child;
    ASSERT_TRUE(lumo::ReadVersionBlock(block.Children, block.ChildrenBytes, &child));
    EXPECT_EQ(child.Key, "ProductName");
    ASSERT_EQ(child.ValueBytes, 4u);
    EXPECT_EQ(std::memcmp(child.Value, "L\0\0\0", 4), 0);
    EXPECT_EQ(child.ChildrenBytes, 0u);
    // A block that ends right after its key, before the padding: no value, no children.
    std::vector<uint8_t> bare = Block("abc", {});
    ASSERT_EQ(bare.size(), 16u);
    bare.resize(14);
    bare[0] = 14;
    ASSERT_TRUE(lumo::ReadVersionBlock(bare.data(), bare.size(), &block));
    EXPECT_EQ(block.Key, "abc");
    EXPECT_EQ(block.ValueBytes, 0u);
    EXPECT_EQ(block.ChildrenBytes, 0u);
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
