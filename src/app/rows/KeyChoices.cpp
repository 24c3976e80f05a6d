#include "app/rows/KeyChoices.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "storage/TableDescriptor.h"

namespace {

using ByteMap = std::array<unsigned char, 256>;

// Cyrillic letters of Windows-1251 and the Latin ones they look like, in both cases.
constexpr std::pair<unsigned char, char> kTwins[] = {
    {0xC0, 'A'}, {0xC2, 'B'}, {0xC5, 'E'}, {0xCA, 'K'}, {0xCC, 'M'}, {0xCD, 'H'},
    {0xCE, 'O'}, {0xD0, 'P'}, {0xD1, 'C'}, {0xD2, 'T'}, {0xD5, 'X'}, {0xE0, 'a'},
    {0xE5, 'e'}, {0xEE, 'o'}, {0xF0, 'p'}, {0xF1, 'c'}, {0xF3, 'y'}, {0xF5, 'x'},
    {0xB2, 'I'}, {0xB3, 'i'}, {0xA3, 'J'}, {0xBC, 'j'}, {0xBD, 'S'}, {0xBE, 's'},
};

// Each Cyrillic look-alike to its Latin twin; every other byte to itself.
constexpr ByteMap kLookAlike = [] {
    ByteMap map{};
    for (int b = 0; b < 256; ++b) map[b] = static_cast<unsigned char>(b);
    for (const auto& [cyrillic, latin] : kTwins) map[cyrillic] = static_cast<unsigned char>(latin);
    return map;
}();

// The bytes that have a twin of the other script.
constexpr std::array<bool, 256> kHasTwin = [] {
    std::array<bool, 256> has{};
    for (const auto& [cyrillic, latin] : kTwins) {
        has[cyrillic] = true;
        has[static_cast<unsigned char>(latin)] = true;
    }
    return has;
}();

constexpr unsigned char lower(unsigned char b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
        return static_cast<unsigned char>(b + 32);
    switch (b) {
        case 0xA8:
            return 0xB8;  // Ё
        case 0xB2:
            return 0xB3;  // І
        case 0xA3:
            return 0xBC;  // Ј
        case 0xBD:
            return 0xBE;  // Ѕ
        default:
            return b;
    }
}

// For searching: lower case, then look-alikes folded, also those that look alike only in
// upper case (в and b, к and k...), since case is not minded.
constexpr ByteMap kSearched = [] {
    ByteMap map{};
    for (int b = 0; b < 256; ++b) {
        const unsigned char low = lower(static_cast<unsigned char>(b));
        unsigned char folded = kLookAlike[low];
        for (const auto& [cyrillic, latin] : kTwins) {
            if (lower(cyrillic) == low) folded = lower(static_cast<unsigned char>(latin));
        }
        map[b] = folded;
    }
    return map;
}();

void appendMapped(std::string& out, std::string_view text, const ByteMap& map) {
    for (const char c : text) out += static_cast<char>(map[static_cast<unsigned char>(c)]);
}

std::string mapped(std::string_view text, const ByteMap& map) {
    std::string out;
    out.reserve(text.size());
    appendMapped(out, text, map);
    return out;
}

}  // namespace

KeyChoices::KeyChoices(std::shared_ptr<const KeyIndex> index) : index_(std::move(index)) {
    const KeyList& keys = list();
    const std::size_t n = keys.size();
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < n; ++i) bytes += keys.key(i).size() + keys.detail(i).size();
    searched_.reserve(bytes + 2 * n);
    starts_.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        starts_.push_back(static_cast<std::uint32_t>(searched_.size()));
        appendMapped(searched_, keys.key(i), kSearched);
        searched_ += '\x01';  // no typed text holds it: a match never spans key and description
        appendMapped(searched_, keys.detail(i), kSearched);
        searched_ += '\n';
    }
    starts_.push_back(static_cast<std::uint32_t>(searched_.size()));
}

std::vector<std::uint32_t> KeyChoices::matching(std::string_view needle) const {
    std::vector<std::uint32_t> found;
    const auto entries = static_cast<std::uint32_t>(size());
    if (needle.empty()) {
        found.resize(entries);
        for (std::uint32_t i = 0; i < entries; ++i) found[i] = i;
        return found;
    }
    const std::string wanted = mapped(needle, kSearched);
    const char* const begin = searched_.data();
    const char* const end = begin + searched_.size();
    const char* from = begin;
    std::uint32_t entry = 0;
    while (from < end) {
        const void* hit =
            ::memmem(from, static_cast<std::size_t>(end - from), wanted.data(), wanted.size());
        if (!hit) break;
        const auto at = static_cast<std::uint32_t>(static_cast<const char*>(hit) - begin);
        while (starts_[entry + 1] <= at) ++entry;
        found.push_back(entry);
        from = begin + starts_[entry + 1];  // one match per entry is enough
    }
    return found;
}

std::optional<std::string_view> KeyChoices::resembling(std::string_view text) const {
    bool twins = false;
    for (const char c : text) twins = twins || kHasTwin[static_cast<unsigned char>(c)];
    if (!twins) return std::nullopt;  // numbers and the like: no index needed
    if (!folded_) {
        folded_ = std::make_unique<absl::flat_hash_map<std::string, std::uint32_t>>();
        folded_->reserve(size());
        for (std::uint32_t i = 0; i < size(); ++i) {
            folded_->try_emplace(mapped(key(i), kLookAlike), i);
        }
    }
    const auto found = folded_->find(mapped(text, kLookAlike));
    if (found == folded_->end() || key(found->second) == text) return std::nullopt;
    return key(found->second);
}

LetterScript differingLettersOf(std::string_view key, std::string_view text) {
    bool latin = false;
    bool cyrillic = false;
    for (std::size_t i = 0; i < key.size() && i < text.size(); ++i) {
        if (key[i] == text[i]) continue;
        (static_cast<unsigned char>(key[i]) < 0x80 ? latin : cyrillic) = true;
    }
    if (latin && cyrillic) return LetterScript::Both;
    return latin ? LetterScript::Latin : LetterScript::Cyrillic;
}

std::shared_ptr<const KeyChoices> keyChoicesOf(const TableInfo& table) {
    // One GUI thread asks, as for the key indexes themselves.
    static std::unordered_map<const TableInfo*, std::shared_ptr<const KeyChoices>> kept;
    std::shared_ptr<const KeyIndex> index = sharedKeyIndexOf(table);
    std::shared_ptr<const KeyChoices>& choices = kept[&table];
    // A new reading, even of the same file, is taken up, so that the old one is let go.
    if (!choices || &choices->index() != index.get()) {
        choices.reset();
        choices = std::make_shared<const KeyChoices>(std::move(index));
    }
    return choices;
}
