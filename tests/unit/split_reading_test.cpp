// A file read in chunks on several threads must give exactly what reading it from its start
// gives: the same rows in the same order, the same count and the same place where reading
// ended early, and the same keys in the same order for the tables others refer to. Small
// chunks split files of a few records as large files are split, at every chunk size, with the
// split points put where records end and, to prove that a wrong guess costs no record, on any
// byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "GridRows.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "storage/KeyIndex.h"
#include "storage/Progress.h"
#include "storage/RecordStream.h"
#include "storage/SplitReading.h"
#include "storage/SplitReadingTesting.h"
#include "storage/TableProtocol.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

using namespace registry_files;

// What a load gave: its rows and what its outcome says of the reading.
struct Loaded {
    Rows rows;
    LoadOutcome::Status status;
    int records;
    std::optional<ReadingStop> stop;
    std::vector<std::pair<std::string, std::string>> keys;  // the key list, if the table has one

    bool operator==(const Loaded& other) const {
        const auto sameStop = [](const std::optional<ReadingStop>& a,
                                 const std::optional<ReadingStop>& b) {
            if (a.has_value() != b.has_value()) return false;
            return !a || (a->offset == b->offset && a->line == b->line &&
                          a->bytesLeft == b->bytesLeft);
        };
        return rows == other.rows && status == other.status && records == other.records &&
               sameStop(stop, other.stop) && keys == other.keys;
    }
};

Loaded loaded(const TableInfo& table) {
    TStringGrid grid(table.columnCount(), 2);
    grid.setCells(0, 1, "stale");
    forgetKeyIndexes();
    const LoadOutcome outcome = table.loadOutcome(grid);
    Loaded result{gridRows(grid), outcome.status, outcome.records, outcome.stop, {}};
    if (table.keyColumn >= 0) {
        forgetKeyIndexes();
        const KeyList& keys = keyListOf(table);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            result.keys.emplace_back(std::string(keys.key(i)), std::string(keys.detail(i)));
        }
    }
    return result;
}

std::string described(const Loaded& load) {
    std::string text = std::to_string(load.records) + " records, stop ";
    text += load.stop ? std::to_string(load.stop->offset) : "none";
    for (const auto& row : load.rows) {
        text += "\n ";
        for (const std::string& cell : row) text += " [" + cell + "]";
    }
    return text;
}

void PrintTo(const Loaded& load, std::ostream* out) { *out << described(load); }

struct Case {
    const char* name;
    const TableInfo* table;
    std::string bytes;
};

std::string crlf(std::string bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::vector<Case> cases() {
    const TableInfo* vehicles = tableInfoOf<TransportTable>();
    const TableInfo* owners = tableInfoOf<OwnerTable>();
    const TableInfo* inspections = tableInfoOf<InspectionTable>();
    const TableInfo* models = tableInfoOf<ModelTable>();
    const TableInfo* fuels = tableInfoOf<FuelTable>();
    const std::string plain = transport("A1", "4", "M1", "17") +
                              transport("B  2 long plate text", "9", "Hauler", "4294967295") +
                              transport("C3", "5", "Sedan X", "17");
    return {
        {"vehicles as saved", vehicles, plain + plain},
        // A word that begins with '<' ends a field where it stands: every later field shifts.
        {"a break word inside a text", vehicles,
         transport("A1", "4", "M1", "17") + "X <i> Y" + kBreak + transport("A2", "9", "M1", "17") +
             plain},
        {"a break word glued to a word", vehicles,
         plain + "a<b <b>c" + kBreak + plain + "<" + kBreak + plain},
        {"CRLF line ends", vehicles, crlf(plain + plain)},
        {"a record cut at the end", vehicles, plain + "D4" + kBreak + "4" + kBreak + "M"},
        {"a record cut inside its break word", vehicles, plain + plain.substr(0, 30)},
        {"blank fields and long runs of blanks", vehicles,
         transport("", "", "", "") + "   \t  " + plain + transport(" x  y\t z ", " 4", "M1 ", "")},
        {"owners as saved", owners,
         owner(17, true, "Test Owner", "12 Main Street", "555 0102") +
             owner(4294967295, false, "Big Fleet", "Depot 1", "") +
             owner(5, true, "Third", "Road <3", "9")},
        {"a non-number in a number position", owners,
         owner(17, true, "A", "B", "C") + owner(18, false, "D", "E", "F") + "x7 1\nG" + kBreak +
             "H" + kBreak + "\nI" + kBreak + owner(19, true, "J", "K", "L")},
        {"digits glued to a break word", owners,
         owner(17, true, "A", "B", "C") + "18<br/> 1\nD" + kBreak + owner(19, true, "J", "K", "L")},
        {"a number too large", inspections,
         inspection(4, true, "12.03.2024") + "4294967296 1\nx" + kBreak +
             inspection(9, false, "01.02.2023")},
        {"inspections with CRLF and a missing flag", inspections,
         crlf(inspection(4, true, "12.03.2024") + inspection(9, false, "01.02.2023") + "7\n" +
              "x" + kBreak + inspection(5, true, "d"))},
        {"models with a break word in a name", models,
         model("M1", "a", "b", "B", "Diesel") + model("<M2>", "a", "b", "C", "Diesel") +
             model("Hauler", "Gamma", "Delta Works", "C", "Diesel") +
             model("M1", "again", "b", "B", "Petrol")},
        {"fuels cut in a number", fuels, fuel(1, "Diesel") + fuel(2, "Gas") + "12"},
        {"whitespace alone", vehicles, " \n\r\n\t "},
        {"empty", vehicles, ""},
    };
}

class SplitReadingTest : public WorkDirTest {
  protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        writeSmallRegistry();
    }
};

// A file hashed as it is read, a piece here and there on several threads, gives the hash of
// the same bytes in memory, whatever the pieces it is cut into.
TEST_F(SplitReadingTest, FileHashedWhereItStandsIsTheHashOfItsBytes) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::optional<std::uint64_t> previous;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1,
                                   5 * kPiece + 17}) {
        SCOPED_TRACE(size);
        std::string bytes(size, 'x');
        for (std::size_t i = 0; i < size; i += 997) bytes[i] = static_cast<char>(i % 251);
        writeFile("t.txt", bytes);
        for (const std::size_t chunk : {std::size_t{0}, std::size_t{3}}) {
            std::optional<SmallChunks> small;
            if (chunk > 0) small.emplace(chunk);
            const FileIdentity hashed = hashedIdentityOf("t.txt");
            ASSERT_TRUE(hashed.exists);
            EXPECT_EQ(hashed.size, size);
            EXPECT_EQ(hashed.hash, pieceHashOf(bytes));
            if (size > 0) {
                bytes[size - 1] = static_cast<char>(bytes[size - 1] ^ 1);
                EXPECT_NE(hashed.hash, pieceHashOf(bytes)) << "the last byte not hashed";
                bytes[size - 1] = static_cast<char>(bytes[size - 1] ^ 1);
            }
        }
        if (previous) {
            EXPECT_NE(*previous, pieceHashOf(bytes));
        }
        previous = pieceHashOf(bytes);
    }
    EXPECT_FALSE(hashedIdentityOf("none.txt").exists);
}

// The count that sizes a key table counts every byte of its kind, wherever it stands: in the
// tail after the last whole row of tallies, in a run where every byte is one (a tally at its
// largest), across the pieces counted on several threads, and as a byte, not as a signed char.
TEST(CountByteTest, CountsEveryByteOfItsKind) {
    struct CountCase {
        const char* what;
        std::size_t size;
        std::size_t every;  // the byte counted stands at every so many bytes from the first
        std::size_t from;   // the first place it stands at
    };
    constexpr std::size_t kRun = 255 * 32;
    const CountCase cases[] = {
        {"empty", 0, 1, 0},
        {"one byte", 1, 1, 0},
        {"shorter than a row of tallies", 31, 1, 0},
        {"a row and one more", 33, 2, 32},
        {"only that byte, a whole run", kRun, 1, 0},
        {"only that byte, past a run", kRun + 1, 1, 0},
        {"only that byte, several runs", 3 * kRun + 31, 1, 0},
        {"sparse, odd length", 100003, 7, 3},
        {"pieces on several threads", (std::size_t{9} << 20) + 5, 13, 1},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char byte : {'<', '\xFF'}) {
            std::string bytes(c.size, 'x');
            std::size_t expected = 0;
            for (std::size_t at = c.from; at < c.size; at += c.every, ++expected) bytes[at] = byte;
            // The other bytes next to it, the same in the low seven bits.
            for (std::size_t at = c.from + 1; at < c.size; at += 2 * c.every + 1) {
                if (bytes[at] != byte) bytes[at] = static_cast<char>(byte ^ 0x80);
            }
            EXPECT_EQ(countByte(bytes, byte), expected);
        }
    }
}

TEST_F(SplitReadingTest, EverySplitOfAFileReadsAsReadingItFromItsStart) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        writeTableFile(c.table->file, c.bytes);
        const Loaded sequential = loaded(*c.table);
        for (const bool anywhere : {false, true}) {
            // Every size up to a few records, then ever larger ones up to the whole file.
            for (std::size_t chunk = 1; chunk <= c.bytes.size() + 1;
                 chunk = chunk < 48 ? chunk + 1 : chunk * 3 / 2) {
                SCOPED_TRACE((anywhere ? "anywhere, chunks of " : "at records, chunks of ") +
                             std::to_string(chunk));
                const SmallChunks small(chunk, anywhere);
                const Loaded split = loaded(*c.table);
                ASSERT_EQ(split, sequential);
            }
        }
        writeSmallRegistry();
    }
}

// A prepare and a take that ask for them are given where each of their records began: the
// take, the places of one reading from the start, in order; the prepare, for every record it is
// given (chunks read from a wrong guess included), the place that reads that very record.
TEST_F(SplitReadingTest, RecordsAreHandedOverWithWhereTheyBegan) {
    for (const Case& c : cases()) {
        if (c.table != tableInfoOf<TransportTable>()) continue;
        SCOPED_TRACE(c.name);
        RecordStream whole{std::string(c.bytes)};
        std::vector<std::size_t> expected;
        forEachRecord<TransportTable>(whole, [&](auto, std::size_t start) {
            expected.push_back(start);
            return true;
        });
        for (const bool anywhere : {false, true}) {
            for (const std::size_t chunk : {1, 7, 40, 1000}) {
                SCOPED_TRACE((anywhere ? "anywhere, chunks of " : "at records, chunks of ") +
                             std::to_string(chunk));
                const SmallChunks small(chunk, anywhere);
                const RecordStream in{std::string(c.bytes)};
                std::atomic<int> misplaced{0};
                std::vector<std::size_t> taken;
                (void)forEachReadSplit<Cells<TransportTable>>(
                    in, splitPoints(in.bytes(), 0, 4), readCells<TransportTable>,
                    [&](std::span<Cells<TransportTable>> records,
                        std::span<const std::size_t> starts) {
                        for (std::size_t i = 0; i < records.size(); ++i) {
                            RecordStream at = in.resumedAt(starts[i]);
                            if (readCells<TransportTable>(at) != records[i]) ++misplaced;
                        }
                    },
                    [&](std::span<Cells<TransportTable>>, std::span<const std::size_t> starts) {
                        taken.insert(taken.end(), starts.begin(), starts.end());
                    });
                EXPECT_EQ(misplaced, 0);
                EXPECT_EQ(taken, expected);
            }
        }
    }
}

// A split load's cells view the file's bytes where their texts stand there as they are; a
// text the reading changed (words joined by one blank) is the grid's own.
TEST_F(SplitReadingTest, ASplitLoadsCellsViewTheFilesBytesWhereTheyStandAsTheyAre) {
    std::string bytes;
    for (int i = 0; i < 200; ++i) {
        const std::string name =
            i == 70 ? "Spaced  out  name" : "Owner number " + std::to_string(i);
        bytes += owner(static_cast<std::uint32_t>(i + 1), true, name, "Street of many houses", "");
    }
    writeTableFile("owners.txt", bytes);
    const SmallChunks small(300);
    TStringGrid grid(columnCount<OwnerTable>(), 1);
    ASSERT_EQ(tableInfoOf<OwnerTable>()->loadOutcome(grid).records, 200);
    EXPECT_EQ(grid.Cells(OwnerTable::Name, 70), "Spaced out name");
    EXPECT_FALSE(grid.viewsBytes(OwnerTable::Name, 70));
    for (const int row : {0, 69, 71, 199}) {
        EXPECT_EQ(grid.Cells(OwnerTable::Name, row), "Owner number " + std::to_string(row));
        EXPECT_TRUE(grid.viewsBytes(OwnerTable::Name, row)) << row;
        EXPECT_TRUE(grid.viewsBytes(OwnerTable::Address, row)) << row;
    }
    EXPECT_LT(grid.arenaBytes(), std::size_t{100});
}

// The guesses themselves: in a file as the savers write it, each lands where a record ends, so
// that no chunk has to be read again; and a file that holds no break word is not split.
TEST_F(SplitReadingTest, SplitPointsOfASavedFileLieWhereRecordsBegin) {
    std::string bytes;
    std::vector<std::size_t> recordEnds;
    for (int i = 0; i < 50; ++i) {
        bytes += transport("P" + std::to_string(i * 7919), std::to_string(i), "M1", "17");
        recordEnds.push_back(bytes.size() - 1);  // the line feed after the last break stays
    }
    constexpr std::size_t kFields = 4;
    for (std::size_t chunk : {1, 10, 33, 100, 1000}) {
        SCOPED_TRACE(chunk);
        const SmallChunks small(chunk);
        const std::vector<std::size_t> begins = splitPoints(bytes, 0, kFields);
        ASSERT_FALSE(begins.empty());
        EXPECT_EQ(begins.front(), 0u);
        if (chunk < bytes.size() / 2) {
            EXPECT_GT(begins.size(), 1u);
        }
        for (std::size_t i = 1; i < begins.size(); ++i) {
            EXPECT_GT(begins[i], begins[i - 1]);
            EXPECT_NE(std::find(recordEnds.begin(), recordEnds.end(), begins[i]), recordEnds.end())
                << begins[i];
        }
        EXPECT_EQ(splitPoints(std::string(500, 'x'), 0, kFields).size(), 1u);
    }
}



// A large table's load shows its first records before the files they refer to are read: the
// rows of its head come first, each as the whole load gives it, up to the first whose
// reference a resolved key would show otherwise (a number key with a leading zero), and the
// load then gives exactly what a load from the start gives. A file written over in place
// between its head and the rest is read as it stands after.
class FirstRowsTest : public SplitReadingTest {
  protected:
    static std::string vehicles(int count, const std::string& plate, int zeroAt = -1) {
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            bytes += transport(plate + std::to_string(i), i % 2 == 0 ? "4" : "9", "M1",
                               i == zeroAt ? "017" : "17");
        }
        return bytes;
    }

    // Loads the vehicles as a large file is loaded, with the grid's rows as they were at the
    // load's first report.
    static Loaded loadSeeingFirstReport(Rows& atFirstReport,
                                        const std::function<void()>& atReport = {}) {
        const SmallChunks small(4096);
        TStringGrid grid(columnCount<TransportTable>(), 1);
        bool reported = false;
        const ProgressReporting reporting([&](std::size_t, std::size_t) {
            if (std::exchange(reported, true)) return;
            atFirstReport = gridRows(grid);
            atFirstReport.pop_back();  // the input row
            if (atReport) atReport();
        });
        forgetKeyIndexes();
        const LoadOutcome outcome = tableInfoOf<TransportTable>()->loadOutcome(grid);
        return {gridRows(grid), outcome.status, outcome.records, outcome.stop, {}};
    }
};

TEST_F(FirstRowsTest, TheFirstRecordsAreShownBeforeTheReferencedFilesAreRead) {
    struct Shape {
        const char* name;
        int zeroAt;          // the record whose owner key is written with a leading zero
        int shownFirst;      // the rows then shown first; -1: those the head holds
    };
    // 4,000 records of about 25 bytes: the head holds some 2,500 of them.
    for (const Shape& shape : {Shape{"every key as resolved", -1, -1},
                               Shape{"a key with a zero", 10, 10},
                               Shape{"the first key with a zero", 0, 0}}) {
        SCOPED_TRACE(shape.name);
        writeTableFile("transports.txt", vehicles(4000, "P", shape.zeroAt));
        const Loaded fromTheStart = loaded(*tableInfoOf<TransportTable>());
        Rows first;
        const Loaded whole = loadSeeingFirstReport(first);
        EXPECT_EQ(whole, fromTheStart);
        ASSERT_EQ(whole.records, 4000);
        if (shape.shownFirst >= 0) {
            EXPECT_EQ(first.size(), static_cast<std::size_t>(shape.shownFirst));
        } else {
            EXPECT_GT(first.size(), std::size_t{1000});
            EXPECT_LT(first.size(), std::size_t{4000});
        }
        EXPECT_TRUE(std::equal(first.begin(), first.end(), whole.rows.begin()));
    }
}

TEST_F(FirstRowsTest, AFileWrittenOverInPlaceAfterItsHeadIsReadAsItStandsAfter) {
    for (const int count : {4000, 10, 0}) {
        SCOPED_TRACE(count);
        const std::string after = vehicles(count, "Q");
        writeTableFile("transports.txt", after);
        const Loaded asItStandsAfter = loaded(*tableInfoOf<TransportTable>());
        writeTableFile("transports.txt", vehicles(4000, "P"));
        Rows first;
        // The same file, its bytes replaced: what a program that writes in place leaves.
        const Loaded whole =
            loadSeeingFirstReport(first, [&] { writeTableFile("transports.txt", after); });
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.front().front(), "P0");
        EXPECT_EQ(whole, asItStandsAfter);
        EXPECT_EQ(whole.records, count);
    }
}

// While the referenced files are read, the window is told every few milliseconds, and what it
// asks of those files' indexes meanwhile gives nothing; a load it stops there leaves the
// indexes read and nothing being read.
TEST_F(FirstRowsTest, AStopWhileTheReferencedFilesAreReadLeavesNothingBeingRead) {
    std::string owners;  // enough that their reading is under way when the load is stopped
    for (std::uint32_t i = 1; i <= 300000; ++i) {
        owners += owner(i, true, "Owner " + std::to_string(i), "Street " + std::to_string(i), "");
    }
    writeTableFile("owners.txt", owners);
    writeTableFile("transports.txt", vehicles(4000, "P"));
    const TableInfo& ownerTable = *tableInfoOf<OwnerTable>();
    int reports = 0;
    bool sawReading = false;
    {
        const SmallChunks small(4096);
        TStringGrid grid(columnCount<TransportTable>(), 1);
        const ProgressReporting reporting([&](std::size_t, std::size_t) {
            ++reports;
            sawReading = keyIndexBeingRead(ownerTable);
            EXPECT_FALSE(keyIndexOf(ownerTable).resolves("17"));
            throw WorkStopped();
        });
        forgetKeyIndexes();
        EXPECT_THROW((void)tableInfoOf<TransportTable>()->loadOutcome(grid), WorkStopped);
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(sawReading);
    EXPECT_FALSE(keyIndexBeingRead(ownerTable));
    EXPECT_TRUE(keyIndexOf(ownerTable).resolves("17"));
    EXPECT_EQ(keyIndexOf(ownerTable).size(), std::size_t{300000});
    TStringGrid grid(columnCount<TransportTable>(), 1);
    EXPECT_EQ(tableInfoOf<TransportTable>()->loadOutcome(grid).records, 4000);
}

}  // namespace
