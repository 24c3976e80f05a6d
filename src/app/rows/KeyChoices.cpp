/*
 * Searches a table's keys and descriptions for typed text: matching finds the entries that contain
 * it, and resembling finds a key that differs from it only in look-alike letters. The constructor
 * lays all entries out in one mapped buffer with their start offsets, so matching is a single pass
 * over memory; the look-alike map waits for its first use. keyChoicesOf keeps one such object for
 * each table asked for, until the table's key index is replaced.
 */
#include "app/rows/KeyChoices.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/LookAlikes.h"
#include "storage/TableDescriptor.h"

namespace {

using ByteMap = std::array<unsigned char, 256>;

using lookalike::kTwins;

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

using lookalike::kSearched;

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

KeyChoices::KeyChoices(std::shared_ptr<const KeyIndex> index)
    : index_(std::move(index)), texts_(index_->keys().withTexts()) {
    const KeyList& keys = list();
    const std::size_t n = keys.size();
    std::size_t bytes = 0;
    // Measured first so that the buffer is allocated once; 2 * n covers the two separator bytes of
    // each entry.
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
    // Closes the last entry, so that starts_[entry + 1] exists for each one: a single 3-byte key
    // with a 4-byte description takes 9 bytes and gives starts 0 and 9.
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
    // Mapped by the table the buffer was built with, so both sides compare alike.
    const std::string wanted = mapped(needle, kSearched);
    const char* const begin = searched_.data();
    const char* const end = begin + searched_.size();
    const char* from = begin;
    std::uint32_t entry = 0;
    while (from < end) {
        const void* hit =
            ::memmem(from, static_cast<std::size_t>(end - from), wanted.data(), wanted.size());
        if (!hit) break;
        // Hits only move forward, so entry never goes back. With starts_ 0, 9, 20 a hit at 12
        // steps entry to 1, and the search resumes at 20.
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
            // Of several keys that fold to the same text, the first in the list is kept.
            folded_->try_emplace(mapped(key(i), kLookAlike), i);
        }
    }
    const auto found = folded_->find(mapped(text, kLookAlike));
    if (found == folded_->end() || key(found->second) == text) return std::nullopt;
    return key(found->second);
}

// Compares byte by byte over the shorter length and names the script of key's own letters where
// the two differ, bytes under 0x80 being Latin. A Latin A in key against its Cyrillic twin in text
// gives Latin. With no difference the answer is Cyrillic.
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
    // The kept object holds its index, so a new index cannot have the old one's address, and
    // comparing pointers is enough.
    std::shared_ptr<const KeyChoices>& choices = kept[&table];
    // A new reading, even of the same file, is taken up, so that the old one is let go.
    if (!choices || &choices->index() != index.get()) {
        // Let go before the new one is built, so that this cache does not hold both at once.
        choices.reset();
        choices = std::make_shared<const KeyChoices>(std::move(index));
    }
    return choices;
}
