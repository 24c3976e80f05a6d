#pragma once

// Windows-1251, the bytes every cell holds, to and from UTF-8 on the client: by tables of the
// 256 bytes made through iconv once, since a call of iconv per row of a bulk read costs more
// than the rest of the client's work on it.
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
// toUtf8 and fromUtf8 may be called from several threads at once, fromUtf8Lossy from one at a
// time; owned by its connection.

#include <iconv.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SessionText {
  public:
    SessionText();
    ~SessionText();
    SessionText(const SessionText&) = delete;
    SessionText& operator=(const SessionText&) = delete;

    // Whether iconv has both conversions (the system's gconv modules are there).
    bool ready() const;
    bool toUtf8(std::string_view text, std::string& out) const;
    // The same appended to out; out may hold part of it when it returns false.
    bool appendUtf8(std::string_view text, std::string& out) const;
    bool fromUtf8(std::string_view text, std::string& out) const;
    std::string fromUtf8Lossy(std::string_view text) const;

  private:
    iconv_t toUtf8_;
    iconv_t fromUtf8_;
    // Each byte's UTF-8 (its length 0: none).
    struct Encoded {
        char bytes[4];
        unsigned char length;
    };
    std::array<Encoded, 256> utf8_{};
    // The byte of each two-byte UTF-8 sequence, by (lead - 0xC0) * 64 + (next - 0x80); -1: none.
    std::vector<short> twoBytes_;
    // The byte of each longer sequence, its bytes packed big-endian, in order of the packing.
    std::vector<std::pair<std::uint32_t, char>> longer_;
};
