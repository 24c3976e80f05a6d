// The client's conversion of a UTF-8 session: by its tables exactly what iconv gives, and a
// refusal wherever iconv refuses.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "db/SessionText.h"

namespace {

// text through iconv whole; nullopt where it stops.
std::optional<std::string> byIconv(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const bool done = iconv(cd, &in, &inLeft, &at, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!done) return std::nullopt;
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

std::optional<std::string> toUtf8(const SessionText& text, const std::string& in) {
    std::string out;
    if (!text.toUtf8(in, out)) return std::nullopt;
    return out;
}

std::optional<std::string> fromUtf8(const SessionText& text, const std::string& in) {
    std::string out;
    if (!text.fromUtf8(in, out)) return std::nullopt;
    return out;
}

}  // namespace

TEST(SessionTextTest, EveryByteConvertsAsIconvConvertsIt) {
    const SessionText text;
    ASSERT_TRUE(text.ready());
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::optional<std::string> expected = byIconv("UTF-8", "WINDOWS-1251", one);
        EXPECT_EQ(toUtf8(text, one), expected) << "byte " << byte;
        if (expected) {
            EXPECT_EQ(fromUtf8(text, *expected), one) << "byte " << byte;
            all += one;
        }
    }
    EXPECT_EQ(toUtf8(text, "\x98"), std::nullopt);  // the one byte Windows-1251 leaves unused
    // All of them in one text, there and back.
    const std::optional<std::string> utf8 = toUtf8(text, all);
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8, byIconv("UTF-8", "WINDOWS-1251", all));
    EXPECT_EQ(fromUtf8(text, *utf8), all);
}

TEST(SessionTextTest, WhatWindows1251CannotHoldIsRefused) {
    const SessionText text;
    const std::vector<std::string> refused{
        "\xE4\xB8\xAD",          // a character it has no byte for
        "\xF0\x9F\x98\x80",      // one beyond the first plane
        "\xD0",                  // a sequence cut short
        "\xD0\x41",              // a lead byte without its follower
        "\xC0\x80",              // an overlong NUL
        "\x80",                  // a follower alone
        "\xE2\x82",              // the euro sign cut short
        "ok \xFF",               // no byte of UTF-8
    };
    for (const std::string& utf8 : refused) {
        EXPECT_EQ(byIconv("WINDOWS-1251", "UTF-8", utf8), std::nullopt);
        EXPECT_EQ(fromUtf8(text, utf8), std::nullopt);
    }
    EXPECT_EQ(fromUtf8(text, "\xE2\x82\xAC \xD0\x96 \xE2\x84\x96"), "\x88 \xC6 \xB9");
}
