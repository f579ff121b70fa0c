/*
 * Pins down the bytes of the image transfer messages and the wording of socket errors, with
 * handwritten input in place of a connection. Codes and lengths travel as ASCII digits at fixed
 * offsets, and the login packet holds name and password in zero-filled fields. CheckPicture judges
 * the received data by its first and last bytes and reports its length without padding. Marker
 * bytes in the output buffers reveal writes that should not happen.
 */
#include "camlink/image_protocol.h"
#include "camlink/socket_error_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lumo {
namespace {

const uint8_t* Bytes(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

// A leading blank or sign is accepted and conversion stops at the first other character: "12ab"
// gives 12, and "abcd", with no digits at all, gives 0.
TEST(MessageCode, ConvertsLikeTheCLibrary) {
    struct Case {
        const char* Wire;
        int Code;
    } cases[] = {
        {"0121", 121}, {"0120", 120}, {"0119", 119}, {"0301", 301}, {"0999", 999},   {" 130", 130},
        {"12ab", 12},  {"abcd", 0},   {"-001", -1},  {"+42x", 42},  {"\0\0\0\0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMessageCode(Bytes(c.Wire)), c.Code) << c.Wire;
}

TEST(MessageCode, FormatsFourDigitsWithoutTerminator) {
    // The fifth byte would lose its 'x' if a terminator were written after the four digits.
    uint8_t out[5] = {'x', 'x', 'x', 'x', 'x'};
    FormatMessageCode(USER_AUTH_REQUEST, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "0300x");
    FormatMessageCode(IMAGE_REQUEST, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "0110");
}

TEST(ImageHeader, CodeAndLengthAtTheirOffsets) {
    // Twenty filler characters, then the code 0130 at offset 20 and the length 00100000 at offset
    // 24.
    const char* header = "ABCDEFGHIJKLMNOPQRST013000100000";
    EXPECT_EQ(ParseImageHeaderCode(Bytes(header)), IMAGE_OK);
    EXPECT_EQ(ParseImageDataLength(Bytes(header)), MAX_IMAGE_DATA_LENGTH);
    // One above the maximum is returned as it stands; the parser does not clamp, so a caller has
    // to compare the length with the limit itself.
    EXPECT_EQ(ParseImageDataLength(Bytes("xxxxxxxxxxxxxxxxxxxx013100100001")), 100001);
    EXPECT_EQ(ParseImageHeaderCode(Bytes("xxxxxxxxxxxxxxxxxxxx013100100001")), 131);
    // The 8 length characters end the field even when digits would follow.
    uint8_t longer[40];
    // The 36 bytes are copied without a terminator. Reading past the eight characters 00001234
    // would give 12349999 instead of 1234.
    std::memcpy(longer, "xxxxxxxxxxxxxxxxxxxx0130000012349999", 36);
    EXPECT_EQ(ParseImageDataLength(longer), 1234);
}

// The code fills bytes 0 to 3, zeros 4 to 15, the name 16 to 31 and the password 32 to 47.
TEST(AuthPacket, LayoutAndLimits) {
    // Left uninitialised, so the zeros checked below have to come from BuildAuthPacket.
    uint8_t packet[IMG_XFER_USER_AUTH_PKT_LEN];
    ASSERT_TRUE(BuildAuthPacket("abcdefghijklmno", "0123456789", packet)); // 15 and 10
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet), 4), "0300");
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(packet[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet + 16)), "abcdefghijklmno");
    // Fifteen characters are the longest name, as the field's sixteenth byte stays zero.
    EXPECT_EQ(packet[31], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet + 32)), "0123456789");
    for (int i = 42; i < 48; ++i)
        EXPECT_EQ(packet[i], 0) << i;

    // Refused input must be noticed before the packet's first byte is written.
    uint8_t untouched[IMG_XFER_USER_AUTH_PKT_LEN];
    std::memset(untouched, 0x55, sizeof untouched);
    EXPECT_FALSE(BuildAuthPacket("abcdefghijklmnop", "pw", untouched)); // 16
    EXPECT_FALSE(BuildAuthPacket("user", "0123456789a", untouched));    // 11
    EXPECT_EQ(untouched[0], 0x55);
    // Empty fields are accepted. Byte 16 still held 'a' from the first packet, so the zero shows
    // that it was overwritten.
    ASSERT_TRUE(BuildAuthPacket("", "", packet));
    EXPECT_EQ(packet[16], 0);
}

// The start is judged before the end, so FF D9 FF D9 is BadStart. Trailing zeros are dropped
// before the end is judged: FF D8 0 0 0 shrinks to FF D8 and is BadEnd, while a trailing 0x12 is
// not skipped.
TEST(Picture, StartEndAndTrailingZeros) {
    struct Case {
        std::vector<uint8_t> Data;
        PictureCheck Result;
        int Trimmed;
    } cases[] = {
        {{0xFF, 0xD8, 0x01, 0xFF, 0xD9}, PictureCheck::Ok, 5},
        {{0xFF, 0xD8, 0x01, 0xFF, 0xD9, 0, 0, 0}, PictureCheck::Ok, 5},
        {{0xFF, 0xD8, 0xFF, 0xD9}, PictureCheck::Ok, 4},
        {{0xFF, 0xD8, 0x01, 0xFF, 0xD9, 0x12}, PictureCheck::BadEnd, 0},
        {{0xFF, 0xD8, 0x01, 0xD9}, PictureCheck::BadEnd, 0},
        {{0xFF, 0xD8, 0, 0, 0}, PictureCheck::BadEnd, 0},
        {{0xFF, 0xD8}, PictureCheck::BadEnd, 0},
        {{0xFF, 0xD9, 0xFF, 0xD9}, PictureCheck::BadStart, 0},
        {{0xD8, 0xFF, 0xD9}, PictureCheck::BadStart, 0},
        {{0xFF}, PictureCheck::BadStart, 0},
        {{}, PictureCheck::BadStart, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A buffer of exactly the received size, so ASan catches a scan past either end.
        std::vector<uint8_t> data = c.Data;
        int trimmed = 0;
        // The empty case passes size 0 with a pointer that may be null, so the size must be tested
        // before any byte is read.
        EXPECT_EQ(CheckPicture(data.data(), static_cast<int>(data.size()), &trimmed), c.Result)
            << "case " << i;
        // The length is compared only for a good picture; the zeros in the other rows are not
        // checked.
        if (c.Result == PictureCheck::Ok) {
            EXPECT_EQ(trimmed, c.Trimmed) << "case " << i;
        }
    }
}

TEST(Picture, FullBufferOfPadding) {
    std::vector<uint8_t> data(MAX_IMAGE_DATA_LENGTH, 0);
    // The end marker's last byte is at index 501, so 502 bytes remain once 99498 zeros are
    // dropped.
    data[0] = 0xFF, data[1] = 0xD8, data[500] = 0xFF, data[501] = 0xD9;
    int trimmed = 0;
    ASSERT_EQ(CheckPicture(data.data(), MAX_IMAGE_DATA_LENGTH, &trimmed), PictureCheck::Ok);
    EXPECT_EQ(trimmed, 502);
}

TEST(SocketErrorText, KnownCodesAndFallback) {
    char fallback[SOCKET_ERROR_TEXT_SIZE];
    // Codes without a text of their own, such as 11005 just past 11004, get the number in a
    // general message. The smallest int is written as a subtraction because 2147483648 does not
    // fit an int, and it gives the longest number the buffer must hold.
    struct Case {
        int Code;
        const char* Text;
    } cases[] = {
        {10061, "No connection could be made because the target machine actively refused it"},
        {11001, "No such host is known"},
        {0, "No error"},
        {10024, "Too many open sockets"},
        {10102, "No more results can be returned by WSALookupServiceNext"},
        {10110, "No more results can be returned by WSALookupServiceNext"},
        {11004, "The requested name is valid and was found in the database, but it does not have "
                "the correct associated data being resolved for"},
        {10011, "Unknown socket error: 10011"},
        {-1, "Unknown socket error: -1"},
        {-2147483647 - 1, "Unknown socket error: -2147483648"},
        {11005, "Unknown socket error: 11005"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SocketErrorText(c.Code, fallback, sizeof fallback), c.Text) << c.Code;
}

} // namespace
} // namespace lumo
