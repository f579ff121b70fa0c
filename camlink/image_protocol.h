// The camera image protocol: message layouts, codes and the checks on camera answers.
// No OS calls here, so the checks also run natively under sanitizers and fuzzers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumo {

enum : int {
    MAX_CLIENTS_EXCEEDED = 120,
    USER_AUTH_REQUIRED = 121,
    USER_AUTH_REQUEST = 300,
    USER_AUTH_OK = 301,
    USER_AUTH_FAILED = 302,
    IMAGE_REQUEST = 110,
    IMAGE_OK = 130,
};

constexpr int MESSAGE_PACKET_LENGTH = 4;
constexpr int IMG_XFER_USER_AUTH_PKT_LEN = 48;
constexpr int IMG_XFER_USER_AUTH_RSLT_PKT_LEN = 4;
constexpr int IMAGE_HEADER_LENGTH = 32;
constexpr int MAX_USERNAME_LENGTH = 15;
constexpr int MAX_PASSWORD_LENGTH = 10;
// The capacity of one frame buffer, the largest picture accepted.
constexpr int MAX_IMAGE_DATA_LENGTH = 100000;

// Reads a 4-byte message code the way the camera's own client does: the C library's decimal
// conversion of the bytes (leading blanks, sign, digits up to the first non-digit; none give 0).
int ParseMessageCode(const uint8_t* code);

// Writes the code as "%04d" into exactly 4 bytes, without terminator.
void FormatMessageCode(int code, uint8_t* out);

// The 8 length characters at offset 24 of the 32-byte image header, converted like a code.
int ParseImageDataLength(const uint8_t* header);
// The code at offset 20 of the image header.
int ParseImageHeaderCode(const uint8_t* header);

// Builds the 48-byte authentication packet. Fails, leaving out untouched, when the user id is
// longer than 15 bytes or the password longer than 10: nothing may be sent then.
bool BuildAuthPacket(const char* userId, const char* password, uint8_t* out);

enum class PictureCheck { Ok, BadStart, BadEnd };

// Checks one received picture: it must start FF D8 and, after the camera's trailing zero bytes
// are stepped over, end FF D9. On Ok, *trimmedLength is the length up to and including the D9.
PictureCheck CheckPicture(const uint8_t* data, int received, int* trimmedLength);

// The reasons a connection ends with, exactly as the user sees them.
namespace text {
inline constexpr char SocketError[] = "Socket error";
inline constexpr char Timeout[] = "Timeout while retrieving data from camera";
inline constexpr char MaxClients[] = "Maximum number of clients exceeded";
inline constexpr char UnexpectedGreeting[] = "Unexpected camera message: %x ";
inline constexpr char CredentialsTooLong[] = "User ID and/or Password too long (> 15 / 10)";
inline constexpr char AuthWriteError[] = "UserAuthentication: Socket write error";
inline constexpr char AuthShortWrite[] =
    "UserAuthentication: Number of bytes written (%d) != IMG_XFER_USER_AUTH_PKT_LEN (%d)";
inline constexpr char AuthReadError[] = "UserAuthentication: Socket read error";
inline constexpr char AuthShortRead[] =
    "UserAuthentication: Number of bytes read (%d) != IMG_XFER_USER_AUTH_RSLT_PKT_LEN (%d)";
inline constexpr char AuthFailed[] = "User authentication failed";
inline constexpr char AuthUnexpected[] = "UserAuthentication: Unexpected message from camera (%d)";
inline constexpr char RequestWriteError[] = "SendImageRequestPacket: Socket write error";
inline constexpr char RequestShortWrite[] =
    "SendImageRequestPacket: Number of bytes written (%d) != MESSAGE_PACKET_LENGTH (%d)";
inline constexpr char ReceiveError[] = "Receive socket error";
inline constexpr char UnexpectedHeader[] = "Unexpected message (%d), expected IMAGE_OK";
inline constexpr char LengthTooLong[] = "ImageDataLength too long (%d)";
inline constexpr char BadStart[] = "Jpeg image start != FFD8";
inline constexpr char BadEnd[] = "Jpeg image end != FFD9";
inline constexpr char NoAddress[] =
    "No IP address or host name is set for this camera; enter one in Camera Setup";
inline constexpr char PortOutOfRange[] = "Port %u is out of range (1 to 32767)";
} // namespace text

} // namespace lumo
