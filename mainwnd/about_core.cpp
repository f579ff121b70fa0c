/*
 * Turns numbers, strings and rectangles into the texts and sizes that the about box and its links
 * use. CHyperLink calls in here at three points: it fits its control with FitBoxToText, builds a
 * fallback command with HtmOpenCommand and words a failure with OpenErrorMessage. The functions
 * share no state and can be called in any order.
 */
#include "mainwnd/about_core.h"

#include <cstdio>

namespace lumo {

std::string FormatVersionText(uint32_t productVersionMs, uint32_t productVersionLs) {
    char text[64];
    // Each number is one 16-bit word, so the longest text, 65535.65535 Build 65535, has 23
    // characters and fits the buffer.
    std::snprintf(text, sizeof text, "%d.%d Build %d%s", static_cast<int>(productVersionMs >> 16),
                  static_cast<int>(productVersionMs & 0xFFFF),
                  static_cast<int>(productVersionLs & 0xFFFF), "");
    return text;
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
    // Codes without a case, such as 1, have no text and are reported by number: Unknown Error (1)
    // occurred.
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown Error (%lld) occurred.", code);
    return message + unknown;
}

std::string HtmOpenCommand(std::string_view command, std::string_view target, size_t limit) {
    size_t cut = command.find("\"%1\"");
    if (cut == std::string_view::npos)
        cut = command.find("%1");
    // Without a placeholder cut is npos and the whole command is kept; text behind a placeholder
    // is dropped.
    std::string line(command.substr(0, cut));
    line += ' ';
    line += target;
    // The extra 1 is the terminating zero: with a limit of 520, a line of 519 characters passes
    // and one of 520 gives an empty string.
    if (line.size() + 1 > limit)
        return "";
    return line;
}

TextBox FitBoxToText(TextBox box, int32_t textWidth, int32_t textHeight, bool centerVertically,
                     TextAlign align) {
    if (centerVertically) {
        // Both ends move by the same amount, so the middle stays: a box 20 high with text of 14
        // gives dy 3 and a height of 14. Taller text makes dy negative and the box grows.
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
