#pragma once

// Windows-1251, the bytes every cell holds, to and from UTF-8 on the client, through iconv.
// A session with a UTF-8 database speaks UTF-8 and converts here: the server's conversion
// to and from Windows-1251 of every field costs it about as much again as the rest of a COPY,
// and the server is what a bulk read waits for, while the client converts in the time it
// waits for the next row anyway.
//
//   toUtf8(text, out) / fromUtf8(text, out)
//       Replace out with text converted; false when text holds a byte (or a character) the
//       other encoding has no equivalent for, as the server would refuse it.
//   fromUtf8Lossy(text)
//       For the server's messages: what has no equivalent becomes '?'.
//
// Not for more than one thread at a time; owned by its connection.

#include <iconv.h>

#include <string>
#include <string_view>

class SessionText {
  public:
    SessionText();
    ~SessionText();
    SessionText(const SessionText&) = delete;
    SessionText& operator=(const SessionText&) = delete;

    // Whether iconv has both conversions (the system's gconv modules are there).
    bool ready() const;
    bool toUtf8(std::string_view text, std::string& out) const;
    bool fromUtf8(std::string_view text, std::string& out) const;
    std::string fromUtf8Lossy(std::string_view text) const;

  private:
    iconv_t toUtf8_;
    iconv_t fromUtf8_;
};
