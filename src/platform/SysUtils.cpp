/*
 * Trims texts and reads whole numbers from them. trimmedView and TryStrToInt do the work; Trim
 * copies the view, and StrToInt turns a refusal into an Exception.
 */
#include "platform/SysUtils.h"

#include <cstdint>

std::string_view trimmedView(std::string_view bytes) {
    std::size_t first = 0;
    std::size_t last = bytes.size();
    while (first < last && static_cast<unsigned char>(bytes[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(bytes[last - 1]) <= 32) --last;
    // A text of blanks only ends with first equal to last: an empty view.
    return bytes.substr(first, last - first);
}

AnsiString Trim(const AnsiString& text) { return AnsiString(trimmedView(text.str())); }

bool TryStrToInt(const AnsiString& text, int& value) {
    const std::string& bytes = text.str();
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '-' || bytes[i] == '+')) negative = bytes[i++] == '-';
    if (i == bytes.size()) return false;
    std::int64_t magnitude = 0;
    for (; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        // Tested at each digit, so magnitude cannot overflow. 2147483648 itself passes, for the
        // sake of -2147483648.
        if (magnitude > 2147483648LL) return false;
    }
    std::int64_t signedValue = negative ? -magnitude : magnitude;
    // Without a minus sign 2147483648 is one too many.
    if (signedValue > 2147483647LL) return false;
    value = static_cast<int>(signedValue);
    return true;
}

int StrToInt(const AnsiString& text) {
    int value = 0;
    if (!TryStrToInt(text, value)) {
        throw Exception(AnsiString("'") + text + "' is not a valid integer value");
    }
    return value;
}
