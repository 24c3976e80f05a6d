/*
 * Turns cell text into numbers and flags by strict rules, so a bad number gives nullopt instead of
 * a partial value.
 */
#include "storage/CellRules.h"

#include "platform/SysUtils.h"

std::optional<std::uint32_t> parseNumber(const AnsiString& text) {
    const std::string_view bytes = trimmedView(text.str());
    std::size_t i = 0;
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) negative = bytes[i++] == '-';
    // Empty text and a lone sign both end here.
    if (i == bytes.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Tested after every digit, so magnitude stays far below the 64-bit limit however long the
        // text is.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
    }
    if (negative) {
        if (magnitude > 2147483648ull) return std::nullopt;
        // "-1" becomes 4294967296 - 1 = 4294967295.
        return static_cast<std::uint32_t>(0x100000000ull - magnitude);  // "-0" gives 0
    }
    return static_cast<std::uint32_t>(magnitude);
}

bool cellFlag(const AnsiString& text) { return Trim(text) == "1"; }
