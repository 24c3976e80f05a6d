#include "db/SessionText.h"

#include <cerrno>

namespace {

// Converts all of text, or stops at the first thing that has no equivalent (false).
bool convert(iconv_t cd, std::string_view text, std::string& out, bool lossy) {
    out.clear();
    // Windows-1251 to UTF-8 at most doubles a text (the euro sign and a few others take three
    // bytes); the other way never grows it.
    out.resize(text.size() * 3 + 16);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    (void)iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &at, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (!lossy || (errno != EILSEQ && errno != EINVAL)) return false;
        // Skip the character the target has none for: a byte, or a UTF-8 sequence whole.
        std::size_t skip = 1;
        while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        inLeft -= skip;
        *at++ = '?';
        --outLeft;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
}

}  // namespace

SessionText::SessionText()
    : toUtf8_(iconv_open("UTF-8", "WINDOWS-1251")), fromUtf8_(iconv_open("WINDOWS-1251", "UTF-8")) {}

SessionText::~SessionText() {
    if (toUtf8_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8_);
    if (fromUtf8_ != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUtf8_);
}

bool SessionText::ready() const {
    return toUtf8_ != reinterpret_cast<iconv_t>(-1) && fromUtf8_ != reinterpret_cast<iconv_t>(-1);
}

bool SessionText::toUtf8(std::string_view text, std::string& out) const {
    return convert(toUtf8_, text, out, false);
}

bool SessionText::fromUtf8(std::string_view text, std::string& out) const {
    return convert(fromUtf8_, text, out, false);
}

std::string SessionText::fromUtf8Lossy(std::string_view text) const {
    std::string out;
    convert(fromUtf8_, text, out, true);
    return out;
}
