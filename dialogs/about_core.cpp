#include "dialogs/about_core.h"

#include <algorithm>
#include <cstdio>

namespace lumo {

std::string FormatVersionText(uint32_t productVersionMs, uint32_t productVersionLs) {
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d Build %d%s", static_cast<int>(productVersionMs >> 16),
                  static_cast<int>(productVersionMs & 0xFFFF),
                  static_cast<int>(productVersionLs & 0xFFFF), "");
    return text;
}

namespace {

uint32_t Read16(const uint8_t* at) {
    return static_cast<uint32_t>(at[0] | at[1] << 8);
}

uint32_t Read32(const uint8_t* at) {
    return Read16(at) | Read16(at + 2) << 16;
}

size_t Align4(size_t offset) {
    return (offset + 3) & ~static_cast<size_t>(3);
}

constexpr size_t BlockHeaderBytes = 6;
constexpr uint32_t TextValue = 1;
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr size_t FixedInfoBytes = 52;

} // namespace

bool ReadVersionBlock(const uint8_t* data, size_t size, VersionBlock* block) {
    if (!data || size < BlockHeaderBytes)
        return false;
    size_t length = Read16(data);
    if (length < BlockHeaderBytes || length > size)
        return false;
    size_t valueLength = Read16(data + 2);
    size_t valueBytes = Read16(data + 4) == TextValue ? valueLength * 2 : valueLength;
    std::string key;
    size_t at = BlockHeaderBytes;
    for (;; at += 2) {
        if (at + 2 > length)
            return false; // the key has no zero inside the block
        uint32_t character = Read16(data + at);
        if (character == 0)
            break;
        key += static_cast<char>(character);
    }
    // A block without a value may end right after its key, before the padding.
    size_t value = std::min(Align4(at + 2), length);
    if (valueBytes > length - value)
        return false;
    size_t children = std::min(Align4(value + valueBytes), length);
    block->Key = key;
    block->Value = data + value;
    block->ValueBytes = valueBytes;
    block->Children = data + children;
    block->ChildrenBytes = length - children;
    block->Bytes = length;
    return true;
}

bool ReadProductVersion(const uint8_t* data, size_t size, uint32_t* productVersionMs,
                        uint32_t* productVersionLs) {
    VersionBlock root;
    if (!ReadVersionBlock(data, size, &root) || root.Key != "VS_VERSION_INFO" ||
        root.ValueBytes < FixedInfoBytes || Read32(root.Value) != FixedInfoSignature)
        return false;
    *productVersionMs = Read32(root.Value + 16);
    *productVersionLs = Read32(root.Value + 20);
    return true;
}

std::string FormatBuildText(const char* date, const char* time) {
    return std::string(date ? date : "") + " " + (time ? time : "");
}

std::string OpenErrorMessage(long long code) {
    const char* text = nullptr;
    switch (code) {
    case 0:
        text = "The operating system is out\nof memory or resources.";
        break;
    case 2:
        text = "The specified file was not found.";
        break;
    case 3:
        text = "The specified path was not found.";
        break;
    case 5:
        text = "The operating system denied\naccess to the specified file.";
        break;
    case 8:
        text = "There was not enough memory to complete the operation.";
        break;
    case 11:
        text = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        break;
    case 26:
        text = "A sharing violation occurred. ";
        break;
    case 27:
        text = "The filename association is\nincomplete or invalid.";
        break;
    case 28:
        text = "The DDE transaction could not\nbe completed because the request timed out.";
        break;
    case 29:
        text = "The DDE transaction failed.";
        break;
    case 30:
        text = "The DDE transaction could not\nbe completed because other DDE "
               "transactions\nwere being processed.";
        break;
    case 31:
        text = "There is no application associated\nwith the given filename extension.";
        break;
    case 32:
        text = "The specified dynamic-link library was not found.";
        break;
    default:
        break;
    }
    std::string message = "Unable to open hyperlink:\n\n";
    if (text)
        return message + text;
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown Error (%lld) occurred.", code);
    return message + unknown;
}

std::string HtmOpenCommand(std::string_view command, std::string_view target, size_t limit) {
    size_t cut = command.find("\"%1\"");
    if (cut == std::string_view::npos)
        cut = command.find("%1");
    std::string line(command.substr(0, cut));
    line += ' ';
    line += target;
    if (line.size() + 1 > limit)
        return "";
    return line;
}

TextBox FitBoxToText(TextBox box, int32_t textWidth, int32_t textHeight, bool centerVertically,
                     TextAlign align) {
    if (centerVertically) {
        int32_t dy = (box.Bottom - box.Top - textHeight) / 2;
        box.Top += dy;
        box.Bottom -= dy;
    } else {
        box.Bottom = box.Top + textHeight;
    }
    switch (align) {
    case TextAlign::Center: {
        int32_t dx = (box.Right - box.Left - textWidth) / 2;
        box.Left += dx;
        box.Right -= dx;
        break;
    }
    case TextAlign::Right:
        box.Left = box.Right - textWidth;
        break;
    case TextAlign::Left:
        box.Right = box.Left + textWidth;
        break;
    }
    return box;
}

} // namespace lumo
