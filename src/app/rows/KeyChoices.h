#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/KeyIndex.h"

struct TableInfo;

// The keys a reference cell can take, as the window offers them: the referenced file's key
// list (each key once, in file order, with its description) made ready to be filtered per
// keystroke and to tell which key a mistyped one resembles. Texts are Windows-1251 bytes.
class KeyChoices {
  public:
    // Keeps index, whose key list it offers.
    explicit KeyChoices(std::shared_ptr<const KeyIndex> index);
    KeyChoices(const KeyChoices&) = delete;
    KeyChoices& operator=(const KeyChoices&) = delete;

    std::size_t size() const { return list().size(); }
    std::string_view key(std::size_t i) const { return list().key(i); }
    std::string_view detail(std::size_t i) const { return list().detail(i); }
    std::string_view more(std::size_t i) const { return list().more(i); }
    const KeyIndex& index() const { return *index_; }

    // The entries whose key or detail holds needle (more is shown, not searched: a number
    // typed would find every address with it), letter case and look-alike Latin and Cyrillic
    // letters not minded, in file order. An empty needle matches every entry.
    std::vector<std::uint32_t> matching(std::string_view needle) const;

    // The key that text equals once look-alike Latin and Cyrillic letters are taken as the
    // same (Cyrillic «В» and Latin «B»...), when text itself is no key; nullopt otherwise.
    std::optional<std::string_view> resembling(std::string_view text) const;

  private:
    const KeyList& list() const { return texts_ ? *texts_ : index_->keys(); }

    std::shared_ptr<const KeyIndex> index_;
    // The texts of a list placed in its file, read once: a list on screen shows every entry.
    std::unique_ptr<const KeyList> texts_;
    // Per entry "key\x01description\n", lower case and look-alikes folded: one pass of a
    // byte search over it filters the whole list.
    std::string searched_;
    std::vector<std::uint32_t> starts_;  // where each entry begins in searched_
    // Look-alike folded key -> the first entry with it; built on first use.
    mutable std::unique_ptr<absl::flat_hash_map<std::string, std::uint32_t>> folded_;
};

// The choices of the keys of a keyed table's file, made once per reading of its key index
// (see sharedKeyIndexOf: read again when the file's identity changes, and at loads and
// saves): every call checks the file (one stat). The caller may keep what it gets as long as
// it likes; it stays as it was made.
std::shared_ptr<const KeyChoices> keyChoicesOf(const TableInfo& table);

// Which letters a key has where a text that resembles it (see KeyChoices::resembling) has
// others.
enum class LetterScript { Latin, Cyrillic, Both };
LetterScript differingLettersOf(std::string_view key, std::string_view text);
