// The camera side of the image protocol: message codes and layouts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace camsim {

constexpr size_t kCodeSize = 4;
constexpr size_t kLoginSize = 48;
constexpr size_t kHeaderSize = 32;
constexpr size_t kLoginUserOffset = 16;
constexpr size_t kLoginPasswordOffset = 32;
constexpr size_t kLoginFieldSize = 16;
constexpr size_t kHeaderCodeOffset = 20;
constexpr size_t kHeaderLengthOffset = 24;
// What clients accept as image data.
constexpr size_t kMaxImageLength = 100000;

constexpr int kCodeMaxClients = 120;
constexpr int kCodeAuthRequired = 121;
constexpr int kCodeAuthRequest = 300;
constexpr int kCodeAuthOk = 301;
constexpr int kCodeAuthFailed = 302;
constexpr int kCodeImageRequest = 110;
constexpr int kCodeImageOk = 130;

// Writes code (0..9999) as 4 ASCII digits, zero-padded.
void FormatCode(int code, uint8_t* out);

// Fills a 32-byte image header; the first 20 bytes carry camsim's name and the frame number,
// which clients ignore.
void WriteHeader(uint8_t* header, int code, uint64_t length, uint64_t frame);

} // namespace camsim
