// Names beside numbers and new records with their numbers, through the window as the clerk
// uses it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "FormFixture.h"
#include "app/window/TableSession.h"
#include "platform/widgets/KeyPopup.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

constexpr int kModels = 2;
constexpr int kInspections = 3;
constexpr int kOwners = 4;
constexpr int kVehicles = 5;

class NamesNumbersTest : public FormTest {
  protected:
    QString note(int col, int row) {
        return form->pTable->model()->index(row, col).data(GridModel::kNoteRole).toString();
    }
    // Opens the editor of a cell with F2 and types text over what it held, as keys.
    void typeOver(int col, int row, const QString& text) {
        form->pTable->setCurrentIndex(form->pTable->model()->index(row, col));
        press(Qt::Key_F2);
        ASSERT_NE(editor(), nullptr);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
    }
    static QLineEdit* editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    // The greyed note the open editor shows at its end.
    static QString editorNote() {
        QLineEdit* line = editor();
        if (!line) return {};
        for (auto* label : line->findChildren<QLabel*>()) {
            if (label->isVisible()) return label->text();
        }
        return {};
    }
    QAction* createAction() {
        for (QAction* action : form->pTable->actions()) {
            if (action->text().startsWith(QString::fromUtf8("Со&здать"))) return action;
        }
        return nullptr;
    }
};

TEST_F(NamesNumbersTest, ReferenceCellsShowWhatTheirKeysNameAndFollowTheTypedKey) {
    openShown();
    ASSERT_EQ(form->pTable->model()->columnCount(), columnCount<TransportTable>());
    EXPECT_EQ(note(TransportTable::OwnerNumber, 0), "Иванов Иван Петрович");
    EXPECT_EQ(note(TransportTable::ModelName, 0), "Лада");
    EXPECT_EQ(note(TransportTable::InspectionNumber, 0), "14.03.2024");
    EXPECT_EQ(note(TransportTable::Plate, 0), "");
    EXPECT_EQ(note(TransportTable::OwnerNumber, 6), "нет владельца с таким номером");
    // The cell's own text stays the key alone: what copy, find and sort see.
    EXPECT_EQ(shown(form->pTable, TransportTable::OwnerNumber, 0), "1");

    // As the key is typed, the editor names it; once committed, so does the cell.
    typeOver(TransportTable::OwnerNumber, 0, "3");
    EXPECT_EQ(editorNote(), " — ООО «Волжские перевозки»");
    press(Qt::Key_Backspace);
    EXPECT_EQ(editorNote(), "");
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, "2",
                        Qt::NoModifier);
    EXPECT_EQ(editorNote(), " — Смирнова Ольга Викторовна");
    press(Qt::Key_Return);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(shown(form->pTable, TransportTable::OwnerNumber, 0), "2");
    EXPECT_EQ(note(TransportTable::OwnerNumber, 0), "Смирнова Ольга Викторовна");
    typeOver(TransportTable::OwnerNumber, 0, "77");
    press(Qt::Key_Return);
    EXPECT_EQ(note(TransportTable::OwnerNumber, 0), "нет владельца с таким номером");

    // The models' references name a category's description and a fuel's energy.
    choose(kModels);
    EXPECT_EQ(note(ModelTable::CategoryId, 0), "Легковые автомобили");
    EXPECT_EQ(note(ModelTable::FuelName, 0), "44000000");
}

TEST_F(NamesNumbersTest, NamesAreNeitherSavedNorCopied) {
    openShown();
    choose(kModels);
    const std::string before = readFile(ModelTable::kFile);
    typeOver(ModelTable::CategoryId, 0, "C");
    press(Qt::Key_Return);
    ASSERT_EQ(note(ModelTable::CategoryId, 0), "Грузовые автомобили");
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, ModelTable::CategoryId));
    EXPECT_EQ(form->pTable->selectedText(), "C\n");
    EXPECT_EQ(saveAnswering(cancel), "");  // no review: every row is written
    const std::string after = readFile(ModelTable::kFile);
    // The one letter typed is all that changed.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin() +
                  1 + std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first -
                  before.rbegin(),
              static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_EQ(after.find(ansiText("Грузовые").str()), std::string::npos);
}

TEST_F(NamesNumbersTest, OwnerKeyListTellsNamesakesApartByAddress) {
    openShown();
    typeOver(TransportTable::OwnerNumber, 0, "3");
    KeyPopup* popup = KeyPopup::of(editor());
    ASSERT_NE(popup, nullptr);
    QStringList entries;
    for (int i = 0; i < popup->keyModel().rowCount(); ++i) {
        entries.push_back(popup->keyModel().index(i).data().toString());
    }
    EXPECT_TRUE(entries.contains("3 — ООО «Волжские перевозки» — г. Казань, ул. Заводская, д. 7"))
        << entries.join(" | ").toStdString();
    press(Qt::Key_Escape);
}

TEST_F(NamesNumbersTest, NewRowIsOfferedTheNextFreeNumberAndTakesItOnceTypedInto) {
    openShown();
    choose(kOwners);  // numbers 1 to 5; the input row is row 5
    TStringGrid& grid = form->pTable->grid();
    ASSERT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(note(OwnerTable::Number, 5), "6");  // offered, not filled
    EXPECT_EQ(grid.Cells(OwnerTable::Number, 5).str(), "");
    EXPECT_EQ(note(OwnerTable::Number, 0), "");

    // Ctrl+N adds a row that is offered the number too, and keeps it empty.
    press(Qt::Key_N, Qt::ControlModifier);
    const int added = grid.RowCount() - 1;
    EXPECT_EQ(note(OwnerTable::Number, added), "6");
    EXPECT_EQ(grid.Cells(OwnerTable::Number, added).str(), "");

    // Typing a name into the input row gives it the number, as one undo step.
    typeOver(OwnerTable::Name, 5, "Петров П. П.");
    press(Qt::Key_Return);
    EXPECT_EQ(shown(form->pTable, OwnerTable::Number, 5), "6");
    EXPECT_EQ(note(OwnerTable::Number, added), "7");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(form->pTable, OwnerTable::Name, 5), "");
    EXPECT_EQ(shown(form->pTable, OwnerTable::Number, 5), "");
    press(Qt::Key_Y, Qt::ControlModifier);

    // A number the clerk types stands; the next offer is one above it.
    typeOver(OwnerTable::Number, added, "40");
    press(Qt::Key_Return);
    EXPECT_EQ(note(OwnerTable::Number, grid.RowCount() - 1), "41");
    // A record deleted in the grid keeps its number while the file holds it.
    typeOver(OwnerTable::Number, added, "");
    press(Qt::Key_Return);
    form->pTable->setCurrentIndex(form->pTable->model()->index(4, 0));
    answerQuestion(kKeyYes);
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_NE(shown(form->pTable, OwnerTable::Number, 4), "5");
    EXPECT_EQ(note(OwnerTable::Number, grid.RowCount() - 1), "7");

    // Inspections are numbered so as well.
    choose(kInspections);
    EXPECT_EQ(note(InspectionTable::Number, form->pTable->grid().RowCount() - 1),
              "100306");  // the samples' largest is 100305
}

TEST_F(NamesNumbersTest, CreateOwnerFromVehicleRowOpensOwnersAndComesBackOnceSaved) {
    openShown();
    ASSERT_EQ(shown(form->pTable, TransportTable::Plate, 6), "О987НЕ 18");
    // An unsaved edit of the vehicles, to find again on the way back.
    typeOver(TransportTable::Plate, 0, "А111АА 77");
    press(Qt::Key_Return);

    form->pTable->setCurrentIndex(form->pTable->model()->index(6, TransportTable::OwnerNumber));
    QAction* create = createAction();
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(create->text(), "Со&здать владельца 9");
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, TransportTable::OwnerNumber));
    EXPECT_FALSE(create->isEnabled());  // owner 1 exists

    form->pTable->setCurrentIndex(form->pTable->model()->index(6, TransportTable::OwnerNumber));
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(form->session().shown(), kOwners);
    const QModelIndex current = form->pTable->currentIndex();
    const int row = form->pTable->gridProxy().gridRow(current.row());
    EXPECT_EQ(shown(form->pTable, OwnerTable::Number, row), "9");
    EXPECT_EQ(current.column(), OwnerTable::Name);
    EXPECT_EQ(form->pTable->grid().RowCount(), row + 2);  // an input row after it

    typeOver(OwnerTable::Name, row, "Петров П. П.");
    press(Qt::Key_Return);
    EXPECT_EQ(saveAnswering(cancel), "");
    QTest::qWait(1);
    ASSERT_EQ(form->session().shown(), kVehicles);
    EXPECT_EQ(form->pTable->currentIndex(),
              form->pTable->model()->index(6, TransportTable::OwnerNumber));
    EXPECT_EQ(note(TransportTable::OwnerNumber, 6), "Петров П. П.");
    EXPECT_EQ(shown(form->pTable, TransportTable::Plate, 0), "А111АА 77");
    EXPECT_TRUE(form->session().modified());
    EXPECT_NE(readFile(OwnerTable::kFile).find(ansiText("Петров П. П.").str()), std::string::npos);
    EXPECT_FALSE(createAction()->isEnabled());
}

TEST_F(NamesNumbersTest, OwnerRowLeftOutBySaveKeepsTheClerkThere) {
    openShown();
    form->pTable->setCurrentIndex(form->pTable->model()->index(6, TransportTable::OwnerNumber));
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(form->session().shown(), kOwners);
    // No name: the save leaves the row out, and the owners stay shown.
    EXPECT_NE(saveAnswering(saveWithoutThem), "");
    QTest::qWait(1);
    EXPECT_EQ(form->session().shown(), kOwners);
    // Choosing another table by hand forgets the way back.
    choose(kModels);
    choose(kOwners);
    EXPECT_EQ(form->session().shown(), kOwners);
}

}  // namespace
