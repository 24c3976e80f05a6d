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
//       record each names first: read with the index, in the same pass, and kept with it (of
//       a large file, where each record begins, its texts read from the file when asked for).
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

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

class RecordStream;
struct TableInfo;

// The keys of one table file, each once, in file order: the key as a referring cell takes it,
// a short description of the first record with that key (an owner's name, a model's make:
// see each table's kDetailColumn) and, for tables whose records that alone does not tell
// apart, more of it (an owner's address: kMoreDetailColumn; empty otherwise). Texts are the
// file's bytes, Windows-1251.
//
// A list keeps its texts, or (placed in its file: a large file's list) only where each entry's
// record begins there, and reads an entry's texts from the file when they are asked for: a
// million owners' names and addresses are not held for the few a screen shows. A placed list
// gives texts only while the file is still the one it was read from (same device, inode, size
// and modification time, and the record there still has the entry's key); otherwise every
// text is empty. The views key(), detail() and more() give stay valid while the list lives, or
// for a placed list until it is next asked for a text. For one thread.
class KeyList {
  public:
    // The texts of one entry as read from its record.
    struct Texts {
        AnsiString key;
        AnsiString detail;
        AnsiString more;
    };
    // Reads the record that begins where in stands; its texts when it is entry's record, else
    // nullopt.
    using ReadEntry = std::function<std::optional<Texts>(RecordStream& in, std::size_t entry)>;

    explicit KeyList(const FileIdentity& identity) : identity_(identity) {}
    KeyList(const KeyList&) = delete;
    KeyList& operator=(const KeyList&) = delete;

    std::size_t size() const { return placed_ ? startLows_.size() : begins_.size(); }
    std::string_view key(std::size_t i) const;
    std::string_view detail(std::size_t i) const;
    std::string_view more(std::size_t i) const;
    const FileIdentity& identity() const { return identity_; }

    // Whether the texts are read from the file when asked for.
    bool placed() const { return placed_; }
    // Makes the list, still empty, one placed in file (opened by that name, as the tables
    // open theirs), whose records read gives the texts of.
    void placeIn(std::string file, ReadEntry read);
    // The same entries with their texts kept, read from the file in one pass (a placed list;
    // for one that keeps its texts, nullptr: use it as it is).
    std::unique_ptr<KeyList> withTexts() const;
    // Where entry i's record begins in the file (a placed list).
    std::size_t start(std::size_t i) const;

    // Room for this many entries, and (a list that keeps its texts) for textBytes of their
    // texts in one block.
    void reserve(std::size_t entries, std::size_t textBytes = 0);
    // A text is kept to its first 4 GiB. start: where the entry's record begins in the file,
    // after those of the entries before it; all a placed list keeps.
    void add(std::string_view key, std::string_view detail, std::string_view more = {},
             std::size_t start = 0);
    // The entries of part after these, in its order; part (placed when this list is) is left
    // empty.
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

    // The texts of entry i (placed: read into the one entry kept, or empty).
    const char* textsOf(std::size_t i, std::size_t text, std::size_t& length) const;
    void addStart(std::size_t start);

    FileIdentity identity_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockSize_ = 0;           // of the last block
    std::size_t blockUsed_ = 0;           // of the last block
    std::size_t blockBytes_ = 0;          // of every block together
    std::vector<const char*> begins_;     // where each entry's texts begin, end to end
    std::vector<std::uint32_t> lengths_;  // of each entry's key, detail and more

    bool placed_ = false;
    std::string file_;
    ReadEntry read_;
    // Where each entry's record begins: its low 32 bits, and the first entry of each further
    // 4 GiB of the file (starts only grow).
    std::vector<std::uint32_t> startLows_;
    std::vector<std::size_t> higherFrom_;
    // The texts of a placed list's entry read last, end to end.
    mutable std::string readTexts_;
    mutable std::array<std::uint32_t, kTexts> readLengths_{};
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
    // Calls visit with each distinct key, as keys() gives it, in no particular order: for a
    // pass over every key that needs no description (of a list placed in its file, too).
    virtual void forEachKey(const std::function<void(std::string_view)>& visit) const;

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
// whileWaiting, if given, is called on this thread once as the readings begin and then every
// few milliseconds while threads read (to keep a window answering); it may throw to stop the
// wait, which still ends only once the threads are through, and keeps what they read. Until
// its index is in place keyIndexBeingRead is true of each file, and the index of such a table
// resolves nothing: whatever runs meanwhile (within whileWaiting, or a progress report of the
// readings) must ask keyIndexBeingRead before it shows what an index says.
std::vector<std::shared_ptr<const KeyIndex>> readKeyIndexesAfresh(
    std::span<const TableInfo* const> tables, const std::function<void()>& whileWaiting = {});
// Whether table's file is being read into its key index on another thread (above).
bool keyIndexBeingRead(const TableInfo& table);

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
