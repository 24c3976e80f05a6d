// Hints for a date that is no real day and a plate that does not look like one: marked as
// warnings, saved as typed.
#include <QApplication>
#include <gtest/gtest.h>

#include "FormFixture.h"

namespace {

constexpr int kInspections = 3;
constexpr int kVehicles = 5;

class HintsTest : public FormTest {
  protected:
    // Types text into the cell at col, row with key events, Enter ending the edit; returns
    // the row's mark as its tooltip shows it.
    QString typeAndMark(int col, int row, const QString& text) {
        form->pTable->setCurrentIndex(form->pTable->model()->index(row, col));
        form->pTable->setFocus();
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
        press(Qt::Key_Return);
        QCoreApplication::processEvents();
        return form->pTable->model()->index(row, col).data(Qt::ToolTipRole).toString();
    }
};

struct Hinted {
    const char* text;
    bool hinted;
};

TEST_F(HintsTest, DatesThatAreNoRealDayAreWarnedOfAndSavedAsTyped) {
    openShown();
    choose(kInspections);
    for (const Hinted& c : {Hinted{"31.02.2024", true}, Hinted{"завтра", true},
                            Hinted{"29.02.2023", true}, Hinted{"1.13.2024", true},
                            Hinted{"14.03.24", true}, Hinted{"29.02.2024", false},
                            Hinted{"1.3.2024", false}, Hinted{"31.12.1999", false}}) {
        const QString mark = typeAndMark(1, 0, QString::fromUtf8(c.text));
        EXPECT_EQ(mark.contains(QString::fromUtf8("не дата")), c.hinted)
            << c.text << ": " << mark.toStdString();
    }
    typeAndMark(1, 0, QString::fromUtf8("31.02.2024"));
    saveAnswering(saveWithoutThem);
    EXPECT_NE(readFile("inspections.txt").find("31.02.2024"), std::string::npos);
}

TEST_F(HintsTest, PlatesThatDoNotLookLikeOneAreWarnedOfLatinLookAlikesTaken) {
    openShown();
    choose(kVehicles);
    for (const Hinted& c : {Hinted{"Х935ТУ 99", false}, Hinted{"3456 АК 18", false},
                            Hinted{"3456АК18", false}, Hinted{"34567 АК 18", true}, Hinted{"Х935ТУ99", false},
                            Hinted{"X935TY 99", false}, Hinted{"х935ту 199", false},
                            Hinted{"935ТУ 99", true}, Hinted{"Х935ТУ", true},
                            Hinted{"Ж935ТУ 99", true}, Hinted{"Х935ТУ 9", true},
                            Hinted{"номер", true}}) {
        const QString mark = typeAndMark(0, 0, QString::fromUtf8(c.text));
        EXPECT_EQ(mark.contains(QString::fromUtf8("не похоже на номер")), c.hinted)
            << c.text << ": " << mark.toStdString();
    }
    // A warning, not a reason to leave the row out.
    const QString mark = typeAndMark(0, 0, QString::fromUtf8("ТРАКТОР"));
    EXPECT_TRUE(mark.startsWith(QString::fromUtf8("Внимание"))) << mark.toStdString();
    saveAnswering(saveWithoutThem);
    EXPECT_NE(readFile("transports.txt").find(ansiText("ТРАКТОР").str()), std::string::npos);
}

}  // namespace
