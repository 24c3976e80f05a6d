// The grid keeps its cells in blocks of rows; growing, shrinking, deleting and widening across
// block boundaries must behave as a plain list of rows does.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GridRows.h"
#include "platform/TStringGrid.h"

namespace {

// The grid's documented behaviour on a list of rows.
struct RowList {
    int columns;
    Rows rows;

    void setRowCount(int count) {
        rows.resize(static_cast<std::size_t>(std::max(count, 1)),
                    std::vector<std::string>(static_cast<std::size_t>(columns)));
    }
    void setColCount(int count) {
        columns = std::max(count, 1);
        for (auto& row : rows) row.resize(static_cast<std::size_t>(columns));
    }
    void deleteRows(int first, int last) {
        first = std::max(first, 0);
        last = std::min(last, static_cast<int>(rows.size()) - 1);
        if (first > last) return;
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        if (rows.empty()) setRowCount(1);
    }
};

}  // namespace

TEST(GridStorage, ManyRowsGrowShrinkAndMoveAsARowListDoes) {
    std::mt19937 engine(7);
    const auto below = [&](int n) { return static_cast<int>(engine() % static_cast<unsigned>(n)); };
    TStringGrid grid(3, 1);
    RowList expected{3, Rows(1, std::vector<std::string>(3))};

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (below(6)) {
            case 0: {  // often across one or more blocks of rows
                const int count = below(4) == 0 ? below(3) : below(2500);
                grid.setRowCount(count);
                expected.setRowCount(count);
                break;
            }
            case 1: {
                const int count = 1 + below(6);
                grid.setColCount(count);
                expected.setColCount(count);
                break;
            }
            case 2: {
                const int first = below(grid.RowCount() + 2) - 1;
                const int last = first + below(700);
                grid.deleteRows(first, last);
                expected.deleteRows(first, last);
                break;
            }
            default: {  // short texts and texts too long to be kept inside the string
                for (int i = 0; i < 50; ++i) {
                    const int col = below(grid.ColCount());
                    const int row = below(grid.RowCount());
                    std::string text = std::to_string(step) + "/" + std::to_string(i);
                    if (below(3) == 0) text += std::string(40, 'x');
                    grid.setCells(col, row, text);
                    expected.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
                        text;
                }
            }
        }
        ASSERT_EQ(grid.ColCount(), expected.columns);
        ASSERT_EQ(gridRows(grid), expected.rows);
    }
}

namespace {
// A text of length bytes from seed, with every byte value among them (a zero byte, letters
// from 0x80 up), so that a text cut or read from the wrong place shows.
std::string textOf(std::size_t length, unsigned seed) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 131 + seed) % 256);
    return text;
}
}  // namespace

TEST(GridStorage, TextsOfEveryLengthClassReadBackAsWrittenAndAfterOverwrites) {
    // Around what fits into a cell, the first chunk, a shared chunk's largest text.
    const std::vector<std::size_t> lengths{0,    1,    7,     8,     15,    16,
                                           4095, 4096, 4097,  65535, 65536, 300000};
    TStringGrid grid(2, static_cast<int>(lengths.size()));
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        grid.setCells(0, static_cast<int>(i), textOf(lengths[i], 1));
        grid.setCells(1, static_cast<int>(i), textOf(lengths[lengths.size() - 1 - i], 2));
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE("length " + std::to_string(lengths[i]));
        const int row = static_cast<int>(i);
        EXPECT_EQ(grid.Cells(0, row).str(), textOf(lengths[i], 1));
        EXPECT_EQ(grid.CellView(0, row), textOf(lengths[i], 1));
        EXPECT_EQ(grid.CellView(1, row), textOf(lengths[lengths.size() - 1 - i], 2));
    }
    // Each cell again with each other length: an edit owns its text, the rest keep theirs.
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        for (std::size_t j = 0; j < lengths.size(); ++j) {
            grid.setCells(0, static_cast<int>(i), textOf(lengths[j], static_cast<unsigned>(j)));
            ASSERT_EQ(grid.CellView(0, static_cast<int>(i)),
                      textOf(lengths[j], static_cast<unsigned>(j)));
        }
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            ASSERT_EQ(grid.CellView(1, static_cast<int>(k)),
                      textOf(lengths[lengths.size() - 1 - k], 2));
        }
    }
}

TEST(GridStorage, GivenUpTextsAreGivenBackAndTheLiveOnesKept) {
    constexpr int kRows = 20000;
    TStringGrid grid(2, kRows);
    for (int row = 0; row < kRows; ++row) {
        grid.setCells(0, row, textOf(100, static_cast<unsigned>(row)));
        grid.setCells(1, row, "short");
    }
    const std::size_t loaded = grid.arenaBytes();
    EXPECT_GE(loaded, std::size_t{100} * kRows);

    // Edits of one cell, many times the table's texts over: the arena stays near the live texts.
    for (int i = 0; i < 100000; ++i) {
        grid.setCells(0, 7, textOf(60 + static_cast<std::size_t>(i % 80), static_cast<unsigned>(i)));
    }
    EXPECT_LE(grid.arenaBytes(), 2 * loaded + (std::size_t{1} << 20));
    EXPECT_EQ(grid.CellView(0, 7), textOf(60 + 99999 % 80, 99999));
    for (int row = 0; row < kRows; row += 997) {
        if (row == 7) continue;
        ASSERT_EQ(grid.CellView(0, row), textOf(100, static_cast<unsigned>(row))) << row;
        ASSERT_EQ(grid.CellView(1, row), "short");
    }

    // Deleting most rows, then emptying the grid for a new load, gives the texts back at once.
    grid.deleteRows(10, kRows - 11);
    EXPECT_LE(grid.arenaBytes(), std::size_t{1} << 21);
    EXPECT_EQ(grid.RowCount(), 20);
    EXPECT_EQ(grid.CellView(0, 12), textOf(100, kRows - 8));
    grid.setRowCount(1);
    EXPECT_LE(grid.arenaBytes(), std::size_t{1} << 20);
    EXPECT_EQ(grid.CellView(0, 0), textOf(100, 0));
    grid.setRowCount(3);
    EXPECT_EQ(grid.CellView(0, 2), "");
    EXPECT_EQ(grid.CellView(1, 2), "");
}

TEST(GridStorage, InsertsDeletesAndWideningKeepEachRowsTexts) {
    std::mt19937 engine(11);
    const auto below = [&](int n) { return static_cast<int>(engine() % static_cast<unsigned>(n)); };
    TStringGrid grid(3, 1);
    RowList expected{3, Rows(1, std::vector<std::string>(3))};
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (below(7)) {
            case 0: {
                const int at = below(grid.RowCount() + 1);
                const int count = below(600);
                grid.insertRows(at, count);
                expected.rows.insert(expected.rows.begin() + at, static_cast<std::size_t>(count),
                                     std::vector<std::string>(
                                         static_cast<std::size_t>(expected.columns)));
                break;
            }
            case 1: {
                const int first = below(grid.RowCount() + 2) - 1;
                const int last = first + below(900);
                grid.deleteRows(first, last);
                expected.deleteRows(first, last);
                break;
            }
            case 2: {
                const int count = 1 + below(5);
                grid.setColCount(count);
                expected.setColCount(count);
                break;
            }
            case 3: {
                const int count = below(3000);
                grid.setRowCount(count);
                expected.setRowCount(count);
                break;
            }
            default: {  // long texts, so that given-up ones soon make the arena anew
                for (int i = 0; i < 200; ++i) {
                    const int col = below(grid.ColCount());
                    const int row = below(grid.RowCount());
                    const auto length = static_cast<std::size_t>(below(4) == 0 ? 3 : 2000);
                    std::string text = textOf(length, static_cast<unsigned>(step * 1000 + i));
                    grid.setCells(col, row, text);
                    expected.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
                        std::move(text);
                }
            }
        }
        ASSERT_EQ(grid.RowCount(), static_cast<int>(expected.rows.size()));
        ASSERT_EQ(grid.ColCount(), expected.columns);
        ASSERT_EQ(gridRows(grid), expected.rows);
    }
}

// Cells may view bytes the grid is given (a load's file) instead of holding copies: they read
// as the texts they view through every change of rows and columns, keep the bytes alive while
// any views them, and get texts of their own when other bytes are given.
TEST(GridStorage, CellsViewingGivenBytesReadAsTheirTextsAndKeepThemOnlyWhileViewing) {
    constexpr int kRows = 5000;
    auto bytes = std::make_shared<std::string>();
    for (int row = 0; row < kRows; ++row) *bytes += textOf(40, static_cast<unsigned>(row));
    const std::weak_ptr<const std::string> given = bytes;
    TStringGrid grid(3, kRows);
    grid.viewBytes(bytes);
    const std::string_view all = *bytes;
    for (int row = 0; row < kRows; ++row) {
        grid.setCellsViewing(0, row, all.substr(std::size_t{40} * row, 40));
        grid.setCellsViewing(1, row, all.substr(std::size_t{40} * row, 3));    // held in the cell
        grid.setCellsViewing(2, row, textOf(30, static_cast<unsigned>(row)));  // not in the bytes
    }
    bytes.reset();
    ASSERT_FALSE(given.expired()) << "the grid keeps the bytes its cells view";
    EXPECT_TRUE(grid.viewsBytes(0, 9));
    EXPECT_FALSE(grid.viewsBytes(1, 9));
    EXPECT_FALSE(grid.viewsBytes(2, 9));
    EXPECT_LE(grid.arenaBytes(), std::size_t{31} * kRows);

    grid.insertRows(100, 3);
    grid.deleteRows(0, 9);
    grid.setColCount(4);
    grid.setCells(0, 200, "edited, a text of its own");
    Rows expected;
    for (int row = 10; row < kRows; ++row) {
        if (row == 100) {
            for (int i = 0; i < 3; ++i) expected.push_back({"", "", "", ""});
        }
        const auto n = static_cast<unsigned>(row);
        expected.push_back({textOf(40, n), textOf(40, n).substr(0, 3), textOf(30, n), ""});
    }
    expected[200][0] = "edited, a text of its own";
    EXPECT_EQ(gridRows(grid), expected);

    // Other bytes: the cells that viewed the first ones hold their texts, and those bytes go.
    grid.viewBytes(std::make_shared<const std::string>("other bytes entirely"));
    EXPECT_TRUE(given.expired());
    EXPECT_FALSE(grid.viewsBytes(0, 9));
    EXPECT_EQ(gridRows(grid), expected);

    // The last cell that views bytes gone, the bytes go with it.
    auto again = std::make_shared<const std::string>("a text that is viewed once");
    const std::weak_ptr<const std::string> viewed = again;
    grid.viewBytes(std::move(again));
    grid.setCellsViewing(1, 0, *viewed.lock());
    EXPECT_TRUE(grid.viewsBytes(1, 0));
    grid.setRowCount(1);
    grid.setCells(1, 0, "");
    EXPECT_TRUE(viewed.expired());
}
