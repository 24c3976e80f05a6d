// The key indexes and key lists kept between loads and saves: read again when their file
// changes on disk, each key once in file order, and filled by the loads and saves.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "GridRows.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "storage/KeyIndex.h"
#include "storage/SplitReadingTesting.h"
#include "tables/categories.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

using namespace registry_files;

class KeyIndexTest : public WorkDirTest {
  protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        forgetKeyIndexes();
    }
    void TearDown() override {
        forgetKeyIndexes();
        WorkDirTest::TearDown();
    }

    // Rewrites a table file so that a stat tells it from the old one even within the clock's
    // tick: its modification time is moved on by a second.
    static void rewrite(const std::string& name, const std::string& bytes) {
        namespace fs = std::filesystem;
        const fs::file_time_type before =
            fs::exists(name) ? fs::last_write_time(name) : fs::file_time_type::clock::now();
        writeTableFile(name, bytes);
        fs::last_write_time(name, before + std::chrono::seconds(1));
    }

    static std::vector<std::pair<std::string, std::string>> listed(const TableInfo& table) {
        const KeyList& list = keyListOf(table);
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t i = 0; i < list.size(); ++i) {
            entries.emplace_back(std::string(list.key(i)), std::string(list.detail(i)));
        }
        return entries;
    }

    const TableInfo& owners = *tableInfoOf<OwnerTable>();
};

TEST_F(KeyIndexTest, AKeySetSeesTheFileChangedOnDisk) {
    writeTableFile("owners.txt", owner(1, true, "Ann", "", ""));
    EXPECT_TRUE(keyIndexOf(owners).resolves("1"));
    EXPECT_FALSE(keyIndexOf(owners).resolves("2"));
    EXPECT_EQ(listed(owners), (std::vector<std::pair<std::string, std::string>>{{"1", "Ann"}}));

    // Same size, another modification time; a list on screen keeps the reading it shows.
    const std::shared_ptr<const KeyIndex> shown = sharedKeyIndexOf(owners);
    rewrite("owners.txt", owner(2, true, "Bob", "", ""));
    EXPECT_FALSE(keyIndexOf(owners).resolves("1"));
    EXPECT_TRUE(keyIndexOf(owners).resolves("2"));
    EXPECT_EQ(shown->keys().key(0), "1");
    EXPECT_EQ(listed(owners), (std::vector<std::pair<std::string, std::string>>{{"2", "Bob"}}));

    // Another size within the same clock tick, then the file gone, then back.
    writeTableFile("owners.txt", owner(2, true, "Bob", "", "") + owner(30, false, "Cy", "", ""));
    EXPECT_TRUE(keyIndexOf(owners).resolves(" 30"));
    std::filesystem::remove("owners.txt");
    EXPECT_FALSE(keyIndexOf(owners).resolves("2"));
    EXPECT_EQ(keyListOf(owners).size(), 0u);
    rewrite("owners.txt", owner(5, true, "Dee", "", ""));
    EXPECT_TRUE(keyIndexOf(owners).resolves("5"));
}

TEST_F(KeyIndexTest, UnchangedFilesAreNotReadAgain) {
    writeTableFile("owners.txt", owner(1, true, "Ann", "", ""));
    const KeyIndex* first = &keyIndexOf(owners);
    const KeyList* list = &keyListOf(owners);
    EXPECT_EQ(&keyIndexOf(owners), first);
    EXPECT_EQ(&keyListOf(owners), list);
}

TEST_F(KeyIndexTest, ALoadReadsAgainOnlyWhatChangedEvenWithinOneClockTick) {
    namespace fs = std::filesystem;
    writeSmallRegistry();
    writeTableFile("transports.txt", transport("A 1", "4", "M1", "17"));
    TStringGrid grid = gridFor<TransportTable>();
    loadTransports(grid);
    const KeyIndex* kept = &keyIndexOf(owners);
    loadTransports(grid);
    EXPECT_EQ(&keyIndexOf(owners), kept) << "the same bytes are not indexed again";

    // Other bytes of the same size under the same modification time: a stat cannot tell them
    // from the old ones, the bytes can.
    const std::string before = readFile("owners.txt");
    const fs::file_time_type stamp = fs::last_write_time("owners.txt");
    std::string after = before;
    after.replace(after.find("17"), 2, "71");
    writeTableFile("owners.txt", after);
    fs::last_write_time("owners.txt", stamp);
    ASSERT_EQ(fs::file_size("owners.txt"), before.size());
    loadTransports(grid);
    EXPECT_EQ(grid.Cells(TransportTable::OwnerNumber, 0), "17");
    EXPECT_FALSE(keyIndexOf(owners).resolves("17"));
    EXPECT_TRUE(keyIndexOf(owners).resolves("71"));
}

TEST_F(KeyIndexTest, KeyListsHoldEachKeyOnceInFileOrderWithItsFirstRecord) {
    writeSmallRegistry();
    writeTableFile("owners.txt", owner(7, true, "First", "", "") +
                                     owner(3, false, "Other", "", "") +
                                     owner(7, false, "Second", "", "") + "x 1\n" + "Unread" +
                                     kBreak + kBreak + "\n" + kBreak);
    EXPECT_EQ(listed(owners),
              (std::vector<std::pair<std::string, std::string>>{{"7", "First"}, {"3", "Other"}}));
    EXPECT_EQ(keyIndexOf(owners).size(), 2u);
    EXPECT_EQ(listed(*tableInfoOf<ModelTable>()),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Sedan X", "Alpha"}, {"M1", "Alpha"}, {"Hauler", "Gamma"}}));
    EXPECT_EQ(listed(*tableInfoOf<InspectionTable>()),
              (std::vector<std::pair<std::string, std::string>>{{"4", "12.03.2024"},
                                                                {"9", "01.02.2023"}}));
    EXPECT_EQ(listed(*tableInfoOf<CategoryTable>()).at(2),
              (std::pair<std::string, std::string>{"Light truck", "Vans"}));
    EXPECT_EQ(keyListOf(*tableInfoOf<FuelTable>()).detail(0), "42600000");
}

// A list of a large file keeps where each record begins and reads its texts from the file
// when asked: they must be those of the key's first record, a record longer than what is read
// first included, and never another record's once the file is no longer the one indexed.
TEST_F(KeyIndexTest, AListPlacedInItsLargeFileGivesTheFirstRecordsTextsWhileTheFileStays) {
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> expected;
    std::vector<std::string> addresses;
    for (std::uint32_t n = 1; bytes.size() < (std::size_t{3} << 19); ++n) {
        // Near the middle, a name far longer than a piece read first, and a key seen before.
        const std::string name = n == 9000 ? std::string(20000, 'L') : "Owner " + std::to_string(n);
        const std::string address = "Street " + std::to_string(n % 97) + ", " + std::to_string(n);
        bytes += owner(n, n % 2 == 0, name, address, "+7 900");
        if (n == 9001) bytes += owner(5, true, "Later five", "Elsewhere", "");
        expected.emplace_back(std::to_string(n), name);
        addresses.push_back(address);
    }
    writeTableFile("owners.txt", bytes);

    const std::shared_ptr<const KeyIndex> index = sharedKeyIndexOf(owners);
    const KeyList& list = index->keys();
    ASSERT_TRUE(list.placed());
    EXPECT_EQ(listed(owners), expected);
    EXPECT_EQ(list.more(4), addresses[4]);
    EXPECT_EQ(list.more(expected.size() - 1), addresses.back());
    const std::unique_ptr<KeyList> kept = list.withTexts();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->size(), expected.size());
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{4}, std::size_t{8999}, expected.size() - 1}) {
        EXPECT_EQ(kept->key(i), expected[i].first);
        EXPECT_EQ(kept->detail(i), expected[i].second);
        EXPECT_EQ(kept->more(i), addresses[i]);
    }
    std::size_t keys = 0;
    index->forEachKey([&](std::string_view) { ++keys; });
    EXPECT_EQ(keys, expected.size());

    // The file replaced: the old list gives no texts, neither the old ones nor the new ones.
    std::string changed = bytes;
    changed.replace(changed.find("Owner 5\n"), 7, "Other 5");
    rewrite("owners.txt", changed);
    EXPECT_EQ(index->keys().detail(4), "");
    EXPECT_EQ(index->keys().withTexts()->detail(4), "");
    EXPECT_EQ(keyListOf(owners).detail(4), "Other 5");
}

TEST_F(KeyIndexTest, IndexesResolveAsTheCellsShowTheirKeys) {
    writeSmallRegistry();
    const struct {
        const TableInfo* table;
        const char* text;
        std::optional<std::string> shown;
    } kCases[] = {
        {tableInfoOf<CategoryTable>(), " B ", "B"},
        {tableInfoOf<CategoryTable>(), "Light truck", "Light truck"},
        {tableInfoOf<FuelTable>(), "Diesel", "Diesel"},
        {tableInfoOf<FuelTable>(), " Diesel", std::nullopt},
        {tableInfoOf<ModelTable>(), "M1", "M1"},
        {tableInfoOf<ModelTable>(), "M1 ", std::nullopt},
        {tableInfoOf<InspectionTable>(), " +4 ", "4"},
        {tableInfoOf<InspectionTable>(), "5", std::nullopt},
        {tableInfoOf<OwnerTable>(), "-1", "4294967295"},
        {tableInfoOf<OwnerTable>(), "17x", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.table->file) + " \"" + c.text + "\"");
        const std::optional<AnsiString> shown = keyIndexOf(*c.table).resolve(c.text);
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (shown) {
            EXPECT_EQ(shown->str(), *c.shown);
        }
    }
}

TEST_F(KeyIndexTest, ALoadLeavesTheIndexesItReadForJudging) {
    writeSmallRegistry();
    writeTableFile("transports.txt", transport("A 1", "4", "M1", "17"));
    TStringGrid grid = gridFor<TransportTable>();
    loadTransports(grid);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_TRUE(keyIndexOf(owners).resolves("17"));

    const TableInfo& vehicles = *tableInfoOf<TransportTable>();
    EXPECT_TRUE(judgeRow(vehicles, grid, 0).ok());
    grid.setCells(TransportTable::OwnerNumber, 0, "18");
    EXPECT_EQ(judgeRow(vehicles, grid, 0).fault, Fault::Unresolved);
    EXPECT_EQ(judgeRow(vehicles, grid, 0).column, TransportTable::OwnerNumber);
    rewrite("owners.txt", owner(18, true, "New", "", ""));
    EXPECT_TRUE(judgeRow(vehicles, grid, 0).ok());
}

// What an index built now answers: its key list whole (of a placed list, its texts as read
// from the file and where each entry's record begins), its size, and the entry and the shown
// text of each probe.
struct Answers {
    bool placed = false;
    std::vector<std::tuple<std::string, std::string, std::string>> list;
    std::vector<std::size_t> starts;
    std::size_t size = 0;
    std::vector<std::optional<std::size_t>> entries;
    std::vector<std::optional<std::string>> shown;
    bool operator==(const Answers&) const = default;
};

Answers answersOf(const TableInfo& table, const std::vector<std::string>& probes) {
    forgetKeyIndexes();
    const KeyIndex& index = keyIndexOf(table);
    Answers answers;
    answers.placed = index.keys().placed();
    const std::unique_ptr<KeyList> read = index.keys().withTexts();
    const KeyList& texts = read ? *read : index.keys();
    for (std::size_t i = 0; i < index.keys().size(); ++i) {
        answers.list.emplace_back(texts.key(i), texts.detail(i), texts.more(i));
        if (answers.placed) answers.starts.push_back(index.keys().start(i));
    }
    answers.size = index.size();
    for (const std::string& probe : probes) {
        answers.entries.push_back(index.entryOf(probe));
        const std::optional<AnsiString> shown = index.resolve(probe);
        answers.shown.push_back(shown ? std::optional<std::string>(shown->str()) : std::nullopt);
    }
    return answers;
}

// A file cut into chunks, each read on a thread, its keys inserted on several more, must give
// the index one thread gives: the first record of a key counts wherever its repeats fall, at
// the end of one chunk and the start of the next, or in a chunk read before the one holding the
// first. So must a file large enough for its list to be placed in it, whose chunks keep only
// where their first records begin.
TEST_F(KeyIndexTest, AnIndexBuiltOnSeveralThreadsAnswersAsOneBuiltOnOne) {
    writeSmallRegistry();
    std::string ownerBytes;
    std::string inspectionBytes;
    std::string modelBytes;
    for (int i = 0; i < 60; ++i) {
        // Few keys, each repeated at many places, every record telling itself apart.
        const auto key = static_cast<std::uint32_t>(i * 7 % 23);
        const std::string n = std::to_string(i);
        ownerBytes += owner(key, i % 2 == 0, "Owner " + n, "Street " + n, n);
        inspectionBytes += inspection(key * 3, i % 3 == 0, "0" + std::to_string(i % 9 + 1) + ".01.2024");
        modelBytes += model("M" + std::to_string(key % 11), "Make " + n, "Firm", "B", "Diesel");
    }
    ownerBytes += "x 1\nUnread" + kBreak + kBreak + "\n" + kBreak;  // reading ends early here
    std::string largeOwnerBytes;
    for (int i = 0; largeOwnerBytes.size() < (std::size_t{5} << 18); ++i) {
        // Every third record a key met before, some of them far before, in another chunk.
        const auto key = static_cast<std::uint32_t>(i % 3 == 0 ? i * 7 % 4099 : i);
        const std::string n = std::to_string(i);
        largeOwnerBytes += owner(key, i % 2 == 0, "Owner " + n, "Street " + n, n);
    }
    std::vector<std::string> probes;
    for (int key = 0; key < 70; ++key) {
        probes.push_back(std::to_string(key));
        probes.push_back("M" + std::to_string(key));
    }
    probes.insert(probes.end(), {" +7 ", "007", "M1 ", "", "x", "4098", "20001"});
    const struct {
        const TableInfo* table;
        std::string bytes;
        std::vector<std::size_t> chunks;
        bool placed;
    } kFiles[] = {
        {&owners, ownerBytes, {1, 7, 20, 33, 64, 150, 400, 1000}, false},
        {tableInfoOf<InspectionTable>(), inspectionBytes, {1, 7, 20, 33, 64, 150, 400, 1000},
         false},
        {tableInfoOf<ModelTable>(), modelBytes, {1, 7, 20, 33, 64, 150, 400, 1000}, false},
        {&owners, largeOwnerBytes, {4096, 65536, 400000}, true},
    };
    for (const auto& file : kFiles) {
        SCOPED_TRACE(std::string(file.table->file) + (file.placed ? " (placed)" : ""));
        writeTableFile(file.table->file, file.bytes);
        const Answers oneThread = answersOf(*file.table, probes);
        ASSERT_EQ(oneThread.placed, file.placed);
        ASSERT_GT(oneThread.size, 5u);
        if (!file.placed) {
            ASSERT_LT(oneThread.size, 30u);
        }
        for (const bool anywhere : {false, true}) {
            for (const std::size_t chunk : file.chunks) {
                SCOPED_TRACE((anywhere ? "anywhere, chunks of " : "at records, chunks of ") +
                             std::to_string(chunk));
                const SmallChunks small(chunk, anywhere);
                EXPECT_EQ(answersOf(*file.table, probes), oneThread);
            }
        }
    }
}

}  // namespace
