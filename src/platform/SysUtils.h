#pragma once

#include <stdexcept>
#include <string_view>

#include "platform/AnsiString.h"

// The runtime helpers of the old platform that the tables use.

// The text without its leading and trailing bytes of code 32 or less (blanks and control
// characters); inner bytes stay. Bytes from 0x80 up are letters and are never removed.
AnsiString Trim(const AnsiString& text);
// The same, as a view of the bytes given.
std::string_view trimmedView(std::string_view bytes);

// Reads text as a signed 32-bit decimal number: optional leading blanks and tabs, an optional
// sign, then decimal digits up to the end of the text. Returns false, leaving value alone,
// for anything else or for a number out of range.
bool TryStrToInt(const AnsiString& text, int& value);

// As TryStrToInt, but throws Exception when the text is not such a number.
int StrToInt(const AnsiString& text);

// The exception class of the platform: a message text.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const AnsiString& message)
        : std::runtime_error(message.str()), Message(message) {}
    AnsiString Message;
};
