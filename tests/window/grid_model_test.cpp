/*
 * Drives a GridModel laid over a TStringGrid and checks that the two agree, along with the
 * Windows-1251 conversion that cell texts pass through on the way. Each GridModelTest case starts
 * from an editable model on a grid of two columns and three rows, changes one side and looks at
 * the other. Edits enter through setData, which encodes the text and consults the text rule, and
 * the stored bytes are read from the grid. Changes of rows and columns start in the grid and are
 * seen through the model's signals and counts; those made between beginUpdate and endUpdate are
 * held back until showSoFar or endUpdate.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringEncoder>
#include <optional>
#include <string>

#include "WorkDir.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/TextCodec.h"
#include "storage/RecordStream.h"

namespace {

class GridModelTest : public WorkDirTest {
  protected:
    GridModelTest() {
        model.setEditable(true);
        // The rule sees the encoded bytes, so a text can be refused although each of its
        // characters has a code.
        model.setTextRule([](const AnsiString& text) { return !hasBreakWord(text); });
    }
    QModelIndex at(int col, int row) { return model.index(row, col); }

    // Members are built in order of declaration, so the grid exists before the model is built on
    // it and outlives it.
    TStringGrid grid{2, 3};
    GridModel model{grid};
};

}  // namespace

TEST_F(GridModelTest, EveryWindows1251ByteShowsAsItsCharacterAndReadsBack) {
    std::string all;
    // Byte 0 is left out, so byte b stands at index b - 1 of the shown text. 0x98, which
    // Windows-1251 leaves unassigned, is included and must come back too.
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    grid.setCells(0, 0, all);
    const QString shown = at(0, 0).data().toString();
    EXPECT_EQ(shown.size(), 255);
    EXPECT_EQ(shown.at(0xC0 - 1), QChar(0x0410));  // А
    EXPECT_EQ(shown.at(0xB9 - 1), QChar(0x2116));  // №
    ASSERT_TRUE(model.setData(at(1, 0), shown));
    EXPECT_EQ(grid.Cells(1, 0).str(), all);
}

// The bytes of a text are looked up in a table made once; Qt's converter, asked afresh for
// each character and checked by decoding, is what they must agree with.
TEST(TextCodecTest, EveryCharacterEncodesAsQtsConverterEncodesIt) {
    // Steps by one up to 0xFFFF, then by 0x101: after 0xFFFF comes 0x10100, then 0x10201. The
    // upper planes are thus sampled with a changing low byte.
    for (char32_t code = 0; code <= 0x10FFFF; code = code < 0xFFFF ? code + 1 : code + 0x101) {
        const QString text = QString::fromUcs4(&code, 1);
        // A new encoder for each character, because hasError stays set once a character has
        // failed.
        QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(text);
        std::optional<std::string> expected;
        if (!encoder.hasError()) {
            const std::string candidate(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            // expected stays empty both when the converter reports an error and when its bytes
            // decode to another text.
            if (toQString(AnsiString(candidate)) == text) expected = candidate;
        }
        const std::optional<AnsiString> encoded = toAnsiString(text);
        const auto unit = static_cast<unsigned>(code);
        ASSERT_EQ(encoded.has_value(), expected.has_value()) << std::hex << unit;
        if (encoded) {
            EXPECT_EQ(encoded->str(), *expected) << std::hex << unit;
        }
    }
    // A text is its characters in turn.
    const QString mixed = QString::fromUtf8("Ёж № 5 — ok");
    std::string joined;
    for (const QChar unit : mixed) joined += toAnsiString(QString(unit))->str();
    EXPECT_EQ(toAnsiString(mixed)->str(), joined);
    // One character without a code refuses the whole text; it is not dropped or replaced.
    EXPECT_FALSE(toAnsiString(QString::fromUtf8("Ёж ß")).has_value());
}

TEST_F(GridModelTest, TextsTheFileCannotHoldAreRefusedAndTheCellKept) {
    struct Case {
        QString typed;
        bool accepted;
        std::string stored;
    };
    // Angle brackets alone are no reason to refuse: "a<b and x>y" is stored as typed. For a
    // refused text the stored field is not looked at, as the cell must still hold "old".
    const Case cases[] = {
        {"Ёлка «Север» №5 – 10 €", true,
         "\xA8\xEB\xEA\xE0 \xAB\xD1\xE5\xE2\xE5\xF0\xBB \xB9"
         "5 \x96 10 \x88"},
        {"a<b and x>y", true, "a<b and x>y"},
        {"", true, ""},
        {"Straße", false, ""},  // ß has no Windows-1251 code
        {"汽车", false, ""},
        {"😀", false, ""},
        {"<br/>", false, ""},  // a break word would end the field on reading
        {"text <b>bold", false, ""},
        {"line\n<i", false, ""},
    };
    for (const Case& c : cases) {
        // Put back for each case, so a text accepted earlier cannot pass for the kept one.
        grid.setCells(0, 1, "old");
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(model.acceptsText(c.typed), c.accepted);
        EXPECT_EQ(model.setData(at(0, 1), c.typed), c.accepted);
        EXPECT_EQ(grid.Cells(0, 1).str(), c.accepted ? c.stored : "old");
    }
}

TEST_F(GridModelTest, ChangesReachTheViewOnlyWhenACellReallyChanges) {
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.setData(at(1, 2), "x"));
    // Setting the same text again succeeds but sends no signal, so the count stays at one.
    ASSERT_TRUE(model.setData(at(1, 2), "x"));
    ASSERT_EQ(changed.count(), 1);
    // The whole row: one cell can change the row's mark.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), at(0, 2));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), at(1, 2));
    EXPECT_FALSE(model.setData(at(1, 2), "y", Qt::DisplayRole));
    EXPECT_FALSE(model.setData(QModelIndex(), "y"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GridModelTest, FixedColumnsAndReadOnlyGridsTakeNoEdits) {
    model.setFixedCols(1);
    EXPECT_FALSE(model.flags(at(0, 0)) & Qt::ItemIsEditable);
    // setData must refuse by itself, since a caller can reach it without asking flags.
    EXPECT_FALSE(model.setData(at(0, 0), "x"));
    EXPECT_TRUE(model.flags(at(1, 0)) & Qt::ItemIsEditable);
    model.setEditable(false);
    EXPECT_FALSE(model.setData(at(1, 0), "x"));
    EXPECT_EQ(grid.Cells(1, 0).str(), "");
}

TEST_F(GridModelTest, FollowsEveryKindOfGridChangeAsAConsistentModel) {
    // The tester listens to the model's signals from here on and ends the run at the first
    // inconsistency, so it is made before the changes.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setRowCount(10);
    grid.setCells(1, 9, "last");
    // Both ends are included: rows 2, 3 and 4 go, which leaves 7 of the 10 and moves "last" from
    // row 9 to row 6.
    grid.deleteRows(2, 4);
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(at(1, 6).data().toString(), "last");
    grid.setColCount(5);
    EXPECT_EQ(model.columnCount(), 5);
    grid.beginUpdate();
    for (int row = 0; row < 1000; ++row) grid.setRowCount(row + 1);
    grid.endUpdate();
    EXPECT_EQ(model.rowCount(), 1000);
    // The range covers all 1000 rows, yet one remains; a row count of 0 leaves one as well.
    grid.deleteRows(0, 999);
    EXPECT_EQ(model.rowCount(), 1);
    grid.setRowCount(0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(at(0, 0)), 0);
}

TEST_F(GridModelTest, LoadShownAsItGoesAppendsRowsAndHoldsMarksUntilWhole) {
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int judged = 0;
    // The judge gets a range with both ends included and returns one mark for each row in it.
    model.setRowJudge([&](const TStringGrid&, int first, int last) {
        judged += last - first + 1;
        return std::vector<RowMark>(static_cast<std::size_t>(last - first + 1),
                                    RowMark{"mark", 0, false});
    });
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // As a load fills the grid: each record into the last row, then a new last row.
    const auto append = [&](int records) {
        for (int i = 0; i < records; ++i) {
            grid.setCells(0, grid.RowCount() - 1, "r" + std::to_string(grid.RowCount() - 1));
            grid.setRowCount(grid.RowCount() + 1);
        }
    };
    judged = 0;
    grid.beginUpdate();
    grid.setRowCount(1);
    append(3);
    grid.showSoFar();
    // The first showing is a reset, the later ones are insertions: 4 rows, then 5 more, then 2
    // more at endUpdate.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    append(5);
    // The grid holds more than was shown: the model keeps to what it told.
    EXPECT_EQ(model.rowCount(), 4);
    grid.showSoFar();
    EXPECT_EQ(model.rowCount(), 9);
    // Row 3 was the empty last row at the first showing and was filled afterwards, so its new text
    // must show too.
    EXPECT_EQ(at(0, 3).data().toString(), "r3");
    // No row is judged while rows not yet read could change the judgement.
    EXPECT_FALSE(at(0, 1).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(judged, 0);
    append(2);
    grid.endUpdate();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(at(0, 9).data().toString(), "r9");
    EXPECT_EQ(at(0, 1).data(Qt::ToolTipRole).toString(), "mark");
    EXPECT_GT(judged, 0);
}

TEST_F(GridModelTest, ProgramTextsBecomeWindows1251Bytes) {
    EXPECT_EQ(ansiText("Модель").str(), "\xCC\xEE\xE4\xE5\xEB\xFC");
    EXPECT_EQ(toQString(ansiText("Энергия сгорания, (Дж/кг)")), "Энергия сгорания, (Дж/кг)");
    // Text written in the program throws when it has no code, where toAnsiString gives an empty
    // optional.
    EXPECT_THROW(ansiText("汽车"), std::logic_error);
}
