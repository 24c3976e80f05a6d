/*
 * Formats a number in a local buffer; ten digits at most.
 */
#include "platform/AnsiString.h"

#include <charconv>

AnsiString::AnsiString(std::uint32_t value) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    bytes_.assign(digits, end);
}
