#pragma once

// The keys of the table files that others refer to, kept between loads and saves so that the
// window can judge an edited row, and list the keys a reference cell can take, without reading
// every referenced file again.
//
//   const KeyIndex& keyIndexOf(const TableInfo& table);     // table.keyColumn >= 0
//       The key index of a keyed table's file: whether a referring cell's text names a record
//       and what the cell then shows, in O(1). Kept per table, read from the place in use
//       (RegistryPlace.h: the working directory unless told otherwise); every call compares
//       the identity the place gives now (for a file: device, inode, size, modification
//       time: one stat) with the one the index
//       was read from and reads the file again when they differ. A load or a save of a table
//       that refers to others reads each referenced file and leaves its index here; an index
//       kept from a file with the same identity and the same bytes is used again.
//   const KeyList& keyListOf(const TableInfo& table);
//       The keys of the same file, each once, in file order, with a short description of the
//       record each names first: read with the index, in the same pass, and kept with it.
//   RowFault judgeRow(const TableInfo& table, const TStringGrid& grid, int row);
//       The fault a save made now would find in one grid row of table, references resolved
//       through the kept indexes: the same fault the save gives while the files stay as the
//       indexes saw them.
//
//   std::shared_ptr<const KeyIndex> sharedKeyIndexOf(const TableInfo& table);
//       The same index, for a holder that must keep it (and its key list) alive, such as a
//       list on screen.
//
// The references these return stay valid until the next call of any of them for the same
// table, or the next load or save that reads its file. All of it is for the one thread that
// runs the loads and saves; the threads readKeyIndexesAfresh starts touch nothing else of it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/Outcome.h"
#include "storage/RowFault.h"

struct TableInfo;

// The keys of one table file, each once, in file order: the key as a referring cell takes it,
// a short description of the first record with that key (an owner's name, a model's make:
// see each table's kDetailColumn) and, for tables whose records that alone does not tell
// apart, more of it (an owner's address: kMoreDetailColumn; empty otherwise). Texts are the
// file's bytes, Windows-1251.
class KeyList {
  public:
    explicit KeyList(const FileIdentity& identity) : identity_(identity) {}
    KeyList(const KeyList&) = delete;
    KeyList& operator=(const KeyList&) = delete;

    std::size_t size() const { return begins_.size(); }
    std::string_view key(std::size_t i) const { return {begins_[i], lengths_[kTexts * i]}; }
    std::string_view detail(std::size_t i) const {
        return {begins_[i] + lengths_[kTexts * i], lengths_[kTexts * i + 1]};
    }
    std::string_view more(std::size_t i) const {
        return {begins_[i] + lengths_[kTexts * i] + lengths_[kTexts * i + 1],
                lengths_[kTexts * i + 2]};
    }
    const FileIdentity& identity() const { return identity_; }

    // Room for this many entries, and for textBytes of their texts in one block.
    void reserve(std::size_t entries, std::size_t textBytes = 0);
    // A text is kept to its first 4 GiB.
    void add(std::string_view key, std::string_view detail, std::string_view more = {});
    // The entries of part after these, in its order; part is left empty.
    void append(KeyList&& part);
    // Keeps these entries alone, in their order (ascending); their texts stay where they are.
    void keepOnly(std::span<const std::uint32_t> entries);

  private:
    static constexpr std::size_t kTexts = 3;  // per entry
    // The texts are kept in blocks that never move, so that a large list neither grows by
    // copying itself nor keeps room it does not fill: each block as large as those before it
    // together, from the least to the most.
    static constexpr std::size_t kLeastBlockBytes = std::size_t{1} << 16;
    static constexpr std::size_t kMostBlockBytes = std::size_t{4} << 20;

    FileIdentity identity_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockSize_ = 0;           // of the last block
    std::size_t blockUsed_ = 0;           // of the last block
    std::size_t blockBytes_ = 0;          // of every block together
    std::vector<const char*> begins_;     // where each entry's texts begin, end to end
    std::vector<std::uint32_t> lengths_;  // of each entry's key, detail and more
};

// The keys of one table file as its finder matches them, and the key list of the same
// reading.
class KeyIndex {
  public:
    explicit KeyIndex(const FileIdentity& identity) : list_(identity) {}
    virtual ~KeyIndex() = default;
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;

    // What a referring cell holding text shows when text names a record of the file (the
    // finder's rule: trimmed for categories, by the cell number rule for numbers, as it stands
    // otherwise), or nullopt when it names none.
    virtual std::optional<AnsiString> resolve(const AnsiString& text) const = 0;
    bool resolves(const AnsiString& text) const { return resolve(text).has_value(); }
    // The entry of keys() for the record text names (as resolve finds it), or nullopt.
    virtual std::optional<std::size_t> entryOf(const AnsiString& text) const = 0;
    // Starts fetching into the cache what resolving text will read; changes nothing else.
    virtual void prefetch(const AnsiString& text) const = 0;
    // How many distinct keys the file holds.
    virtual std::size_t size() const = 0;

    // The file as it was read; exists == false when it could not be read (nothing resolves).
    const FileIdentity& identity() const { return list_.identity(); }
    const KeyList& keys() const { return list_; }

  protected:
    KeyList list_;
};

const KeyIndex& keyIndexOf(const TableInfo& table);
std::shared_ptr<const KeyIndex> sharedKeyIndexOf(const TableInfo& table);
const KeyList& keyListOf(const TableInfo& table);
RowFault judgeRow(const TableInfo& table, const TStringGrid& grid, int row);

// Reads table's file now and keeps its key index (loads and saves): the kept index when it was
// read from the same bytes, else one read afresh.
std::shared_ptr<const KeyIndex> readKeyIndexAfresh(const TableInfo& table);

// The same for each of tables at once, each file read on a thread of its own where there is
// more than one processor and the files are large (worthThreads); in the order of tables.
std::vector<std::shared_ptr<const KeyIndex>> readKeyIndexesAfresh(
    std::span<const TableInfo* const> tables);

// Forgets every kept index and list, to free their memory.
void forgetKeyIndexes();

// While a KeyIndexPass lives, each kept index is checked against its table once, the first
// time it is asked for, instead of on every call: for one pass over many rows (the save
// review, the rows a save shows as written), where a check per row would cost a stat per
// row and reference. A table changed during the pass is seen by the next one. Passes nest;
// for the thread that runs the loads and saves.
class KeyIndexPass {
  public:
    KeyIndexPass();
    ~KeyIndexPass();
    KeyIndexPass(const KeyIndexPass&) = delete;
    KeyIndexPass& operator=(const KeyIndexPass&) = delete;
};
