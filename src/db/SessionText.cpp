/*
 * Converts text between Windows-1251 and UTF-8. The constructor asks iconv once for the UTF-8 form
 * of each of the 256 byte values and keeps the answers in lookup tables, one for the way out and
 * two for the way back. toUtf8, appendUtf8 and fromUtf8 then work from those tables alone and fail
 * on the first character without an equivalent, while fromUtf8Lossy goes through iconv again and
 * puts a question mark there. The tables are filled only if both converters opened, so ready() has
 * to hold before text is converted.
 */
#include "db/SessionText.h"

#include <algorithm>
#include <cerrno>

namespace {

// Converts all of text, or stops at the first thing that has no equivalent (false).
bool convert(iconv_t cd, std::string_view text, std::string& out, bool lossy) {
    out.clear();
    // Windows-1251 to UTF-8 at most doubles a text (the euro sign and a few others take three
    // bytes); the other way never grows it.
    out.resize(text.size() * 3 + 16);
    // iconv takes a non-const pointer to its input but only reads through it.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    (void)iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &at, &outLeft) != static_cast<std::size_t>(-1)) break;
        // iconv has moved in and at past all it converted before the failure, so the lossy way can
        // go on from the offending character. EILSEQ is a sequence that is invalid or has no
        // equivalent, EINVAL one cut off at the end of the text.
        if (!lossy || (errno != EILSEQ && errno != EINVAL)) return false;
        // Skip the character the target has none for: a byte, or a UTF-8 sequence whole.
        std::size_t skip = 1;
        while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        inLeft -= skip;
        *at++ = '?';
        // Written without iconv, so the room left has to be counted down here to stay in step with
        // at.
        --outLeft;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
}

}  // namespace

SessionText::SessionText()
    : toUtf8_(iconv_open("UTF-8", "WINDOWS-1251")), fromUtf8_(iconv_open("WINDOWS-1251", "UTF-8")),
      twoBytes_(32 * 64, -1) {
    if (!ready()) return;
    std::string out;
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        // A byte skipped here has to keep length 0 in utf8_, which appendUtf8 takes as having no
        // equivalent.
        if (!convert(toUtf8_, std::string_view(&in, 1), out, false) || out.empty() ||
            out.size() > 4) {
            continue;
        }
        Encoded& encoded = utf8_[static_cast<std::size_t>(byte)];
        encoded.length = static_cast<unsigned char>(out.size());
        for (std::size_t k = 0; k < out.size(); ++k) encoded.bytes[k] = out[k];
        const auto lead = static_cast<unsigned char>(out[0]);
        if (out.size() == 2 && lead >= 0xC0 && lead < 0xE0) {
            // The index is the code point itself: byte 0xC0 becomes D0 90, giving 16 * 64 + 16 =
            // 1040, which is U+0410. fromUtf8 must compute it the same way.
            twoBytes_[(lead - 0xC0) * 64 + (static_cast<unsigned char>(out[1]) & 0x3F)] =
                static_cast<short>(byte);
        } else if (out.size() > 2) {
            std::uint32_t packed = 0;
            // The euro sign, E2 82 AC, packs to 0xE282AC. Without the cast a negative char would
            // set all the upper bits.
            for (const char c : out) packed = packed << 8 | static_cast<unsigned char>(c);
            longer_.emplace_back(packed, in);
        }
    }
    // fromUtf8 searches this list by halves, so it must be in order of the packed value.
    std::sort(longer_.begin(), longer_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

SessionText::~SessionText() {
    // Each is checked by itself, since one may have opened where the other failed.
    if (toUtf8_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8_);
    if (fromUtf8_ != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUtf8_);
}

bool SessionText::ready() const {
    return toUtf8_ != reinterpret_cast<iconv_t>(-1) && fromUtf8_ != reinterpret_cast<iconv_t>(-1);
}

bool SessionText::toUtf8(std::string_view text, std::string& out) const {
    out.clear();
    return appendUtf8(text, out);
}

// Adds to what out holds; text must not point into out, which is resized first. After false, out
// keeps its enlarged length and is not to be used.
bool SessionText::appendUtf8(std::string_view text, std::string& out) const {
    const std::size_t before = out.size();
    // Three bytes for each input byte is the most a Windows-1251 character takes, so the loop
    // writes without checking for room.
    out.resize(before + text.size() * 3);
    char* at = out.data() + before;
    for (const char c : text) {
        const Encoded& encoded = utf8_[static_cast<unsigned char>(c)];
        if (encoded.length == 0) return false;
        at[0] = encoded.bytes[0];
        if (encoded.length > 1) {
            for (unsigned k = 1; k < encoded.length; ++k) at[k] = encoded.bytes[k];
        }
        at += encoded.length;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
}

bool SessionText::fromUtf8(std::string_view text, std::string& out) const {
    // Each character takes at least one byte of UTF-8 and gives exactly one back, so the result
    // never outgrows text.
    out.resize(text.size());
    char* at = out.data();
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (utf8_[lead].length != 1 || static_cast<unsigned char>(utf8_[lead].bytes[0]) != lead) {
                return false;
            }
            *at++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        if (lead >= 0xC0 && lead < 0xE0) {
            if (i + 1 >= text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) {
                return false;
            }
            const short byte =
                twoBytes_[(lead - 0xC0) * 64 + (static_cast<unsigned char>(text[i + 1]) & 0x3F)];
            // The entries are short so that -1, no equivalent, stays apart from the byte values 0
            // to 255.
            if (byte < 0) return false;
            *at++ = static_cast<char>(byte);
            i += 2;
            continue;
        }
        // Only a sequence some byte encodes to is found: a malformed one never is.
        const std::size_t length = lead >= 0xF0 ? 4 : 3;
        // A stray continuation byte (0x80 to 0xBF) also comes this far, counted as three long, and
        // fails here or in the search.
        if (i + length > text.size()) return false;
        std::uint32_t packed = 0;
        for (std::size_t k = 0; k < length; ++k) {
            packed = packed << 8 | static_cast<unsigned char>(text[i + k]);
        }
        const auto found =
            std::lower_bound(longer_.begin(), longer_.end(), packed,
                             [](const std::pair<std::uint32_t, char>& entry, std::uint32_t key) {
                                 return entry.first < key;
                             });
        if (found == longer_.end() || found->first != packed) return false;
        *at++ = found->second;
        i += length;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
}

// iconv changes the state of the shared converter although the method is const, so two threads
// must not call this on one object at once.
std::string SessionText::fromUtf8Lossy(std::string_view text) const {
    std::string out;
    convert(fromUtf8_, text, out, true);
    return out;
}
