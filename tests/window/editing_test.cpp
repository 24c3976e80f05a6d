#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "FormFixture.h"
#include "tables/transports.h"

namespace {

class EditingTest : public FormTest {
  protected:
    bool tinted(int row) {
        return form->pTable->model()->index(row, 0).data(Qt::BackgroundRole).isValid();
    }
    QString reason(int row) {
        return form->pTable->model()->index(row, 1).data(Qt::ToolTipRole).toString();
    }
    // The keys the editor of a cell offers, as it opens.
    QStringList offered(int col, int row) {
        const QModelIndex cell = form->pTable->model()->index(row, col);
        form->pTable->setCurrentIndex(cell);
        form->pTable->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr);
        QStringList keys;
        if (KeyPopup* popup = keyPopup()) {
            // Before it follows the editor's text: every key.
            for (int entry = 0; entry < popup->keyModel().rowCount(); ++entry) {
                keys.push_back(popup->keyModel().index(entry).data(Qt::EditRole).toString());
            }
        }
        form->pTable->commitEdit();
        QCoreApplication::processEvents();
        return keys;
    }
    // The key list of the open cell editor, if it offers one.
    KeyPopup* keyPopup() {
        return KeyPopup::of(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    }
    void selectRows(int first, int last) {
        QItemSelectionModel* selection = form->pTable->selectionModel();
        selection->select(QItemSelection(form->pTable->model()->index(first, 0),
                                         form->pTable->model()->index(last, 1)),
                          QItemSelectionModel::ClearAndSelect);
        form->pTable->setCurrentIndex(form->pTable->model()->index(first, 0));
        selection->select(QItemSelection(form->pTable->model()->index(first, 0),
                                         form->pTable->model()->index(last, 1)),
                          QItemSelectionModel::ClearAndSelect);
    }
};

}  // namespace

TEST_F(EditingTest, RowWithAnUnresolvedReferenceIsMarkedUntilAValidKeyIsTyped) {
    openShown();
    // The sample vehicle whose owner is missing shows the owner number it names.
    EXPECT_TRUE(tinted(6));
    EXPECT_EQ(reason(6),
              "Строка не будет сохранена: поле «Номер владельца»: нет владельца с таким "
              "номером.");
    EXPECT_FALSE(tinted(0));
    EXPECT_FALSE(tinted(7));  // the input row
    EXPECT_EQ(reason(0), "");

    // A model name in the wrong letter case names no model.
    ASSERT_TRUE(type(2, 0, "веста"));
    EXPECT_TRUE(tinted(0));
    EXPECT_EQ(reason(0),
              "Строка не будет сохранена: поле «Модель»: нет модели с таким названием "
              "(важны регистр букв и пробелы).");
    ASSERT_TRUE(type(2, 0, "Веста"));
    EXPECT_FALSE(tinted(0));
    ASSERT_TRUE(type(3, 6, "5"));
    EXPECT_FALSE(tinted(6));

    // A fresh row is not marked; a half-filled one is.
    form->pBtnAdd->click();
    EXPECT_FALSE(tinted(8));
    ASSERT_TRUE(type(0, 8, "В001ВВ 77"));
    EXPECT_EQ(reason(8), "Строка не будет сохранена: не заполнено поле «Номер тех. талона».");
}

// The samples' «О987НЕ 18» names owner 9, whom owners.txt does not hold: the number stays in
// sight, and the owner cell is the one blamed.
TEST_F(EditingTest, OwnerNumberThatNamesNoOwnerIsShownAndBlamed) {
    openShown();
    const QAbstractItemModel* model = form->pTable->model();
    ASSERT_EQ(model->index(6, TransportTable::Plate).data().toString(), "О987НЕ 18");
    const QModelIndex owner = model->index(6, TransportTable::OwnerNumber);
    EXPECT_EQ(owner.data().toString(), "9");
    const QVariant blamed = owner.data(Qt::BackgroundRole);
    ASSERT_TRUE(blamed.isValid());
    for (int col = 0; col < model->columnCount(); ++col) {
        if (col == TransportTable::OwnerNumber) continue;
        const QVariant tint = model->index(6, col).data(Qt::BackgroundRole);
        EXPECT_TRUE(tint.isValid()) << col;
        EXPECT_NE(tint, blamed) << col;
    }
    EXPECT_TRUE(owner.data(Qt::ToolTipRole).toString().contains("нет владельца с таким номером"))
        << owner.data(Qt::ToolTipRole).toString().toStdString();
    EXPECT_FALSE(reason(6).contains("не заполнено")) << reason(6).toStdString();
}

TEST_F(EditingTest, ReferenceCellsOfferTheKeysTheReferencedFileHoldsNow) {
    openShown();
    EXPECT_EQ(offered(2, 0), (QStringList{"Веста", "Гранта", "Патриот", "5490", "Газель Next",
                                          "ЛиАЗ-5292", "Планета 5"}));
    EXPECT_EQ(offered(3, 0), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(offered(0, 0), QStringList());  // the plate refers to nothing

    writeFile("owners.txt", readFile("owners.txt") + "42 1\nX\n<br/>\n\n<br/>\n\n<br/>\n");
    EXPECT_EQ(offered(3, 0), (QStringList{"1", "2", "3", "4", "5", "42"}));

    choose(2);
    EXPECT_EQ(offered(3, 0), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(offered(4, 0).size(), 5);
    EXPECT_EQ(offered(1, 0), QStringList());
}

TEST_F(EditingTest, DeletedRowsAreGoneFromTheNextSaveAndDeleteAloneClearsCells) {
    openShown();
    choose(0);  // A, B, C, D and the input row
    selectRows(1, 2);
    press(Qt::Key_Delete);
    EXPECT_EQ(shown(form->pTable, 0, 1), "");
    EXPECT_EQ(shown(form->pTable, 1, 2), "");
    EXPECT_EQ(form->pTable->grid().RowCount(), 5);

    choose(0);
    selectRows(1, 2);
    answerQuestion(kKeyYes);  // models name B and C
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(form->pTable->grid().RowCount(), 3);
    EXPECT_EQ(shown(form->pTable, 0, 1), "D");
    EXPECT_EQ(shown(form->pTable, 0, 2), "");  // the input row stays
    form->pBtnSave->click();
    EXPECT_EQ(
        readFile("categories.txt"),
        ansiText("A\n<br/>\nМотоциклы и мотороллеры\n<br/>\nD\n<br/>\nАвтобусы\n<br/>\n").str());

    // Deleting every row, the input row included, still leaves one to type into.
    selectRows(0, 2);
    answerQuestion(kKeyYes);  // a model names A
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(form->pTable->grid().RowCount(), 1);
    EXPECT_EQ(shown(form->pTable, 0, 0), "");
}

TEST_F(EditingTest, PastedBlockFillsCellsFromTheCurrentOneAddingRows) {
    openShown();
    choose(4);  // owners: five records, the input row is row 5
    form->pTable->setCurrentIndex(form->pTable->model()->index(5, 1));
    QApplication::clipboard()->setText(
        "Петров Пётр\tг. Тула\r\nООО <b>Север</b>\tг. Омск\r\nСидорова Анна\tг. Пермь\r\n");
    press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(form->pTable->grid().RowCount(), 9);  // and a new input row
    EXPECT_EQ(shown(form->pTable, 1, 8), "");
    EXPECT_EQ(shown(form->pTable, 1, 5), "Петров Пётр");
    EXPECT_EQ(shown(form->pTable, 2, 5), "г. Тула");
    EXPECT_EQ(shown(form->pTable, 1, 6), "");  // refused: a word begins with '<'
    EXPECT_EQ(shown(form->pTable, 2, 6), "г. Омск");
    EXPECT_EQ(shown(form->pTable, 1, 7), "Сидорова Анна");
    EXPECT_EQ(form->pTable->grid().Cells(2, 7).str(), ansiText("г. Пермь").str());
    EXPECT_EQ(shown(form->pTable, 0, 7), "");

    // A block past the last column keeps what fits; a copy gives tab-separated rows.
    EXPECT_EQ(form->pTable->pasteText("x\ty\tz").refused, 0);
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, 3));
    EXPECT_EQ(form->pTable->pasteText("1\t0\textra\n").refused, 0);
    EXPECT_EQ(shown(form->pTable, 4, 0), "0");
    QItemSelectionModel* selection = form->pTable->selectionModel();
    selection->select(
        QItemSelection(form->pTable->model()->index(0, 0), form->pTable->model()->index(1, 1)),
        QItemSelectionModel::ClearAndSelect);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "1\tИванов Иван Петрович\n2\tСмирнова Ольга Викторовна\n");
}

TEST_F(EditingTest, CtrlSSavesAndTheTitleMarksUnsavedEdits) {
    openShown();
    choose(0);
    EXPECT_FALSE(form->isWindowModified());
    ASSERT_TRUE(type(0, 4, "E"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isWindowModified());
    ASSERT_TRUE(type(0, 4, ""));  // typed back as it was
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isWindowModified());

    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->pTable->grid().RowCount(), 6);
    EXPECT_TRUE(form->isWindowModified());
    ASSERT_TRUE(type(0, 5, "E"));
    ASSERT_TRUE(type(1, 5, "Электромобили"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(readFile("categories.txt").find(ansiText("E\n<br/>\nЭлектромобили\n<br/>\n").str()),
              std::string::npos);
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_EQ(form->pTable->grid().RowCount(), 6);  // the grid is not reloaded
}

TEST_F(EditingTest, RefusedSaveKeepsTheUnsavedMark) {
    openShown();
    choose(2);  // models: a save needs categories.txt and fuels.txt
    ASSERT_TRUE(type(1, 0, "Другая"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->isWindowModified());
    const std::string before = readFile("models.txt");
    ASSERT_EQ(std::remove("fuels.txt"), 0);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile("models.txt"), before);
    EXPECT_TRUE(form->isWindowModified());
}

TEST_F(EditingTest, CtrlSKeepsTheEditThatIsStillOpen) {
    openShown();
    choose(0);
    form->pTable->setCurrentIndex(form->pTable->model()->index(4, 0));
    press(Qt::Key_E);  // opens the editor with "e" in it
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shown(form->pTable, 0, 4), "e");
    EXPECT_NE(readFile("categories.txt")
                  .find("D\n<br/>\n\xC0\xE2\xF2\xEE\xE1\xF3\xF1\xFB\n<br/>\ne\n<br/>\n\n<br/>\n"),
              std::string::npos);
}

TEST_F(EditingTest, TabAndArrowKeysMoveBetweenCellsAndTypingOpensTheEditor) {
    openShown();
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, 0));
    press(Qt::Key_Tab);
    EXPECT_EQ(form->pTable->currentIndex(), form->pTable->model()->index(0, 1));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(form->pTable->currentIndex(), form->pTable->model()->index(2, 1));
    press(Qt::Key_Left);
    EXPECT_EQ(form->pTable->currentIndex(), form->pTable->model()->index(2, 0));
    press(Qt::Key_X);
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    press(Qt::Key_Escape);  // the edit is dropped
    EXPECT_EQ(shown(form->pTable, 0, 2), "К789ОР 116");
}

TEST_F(EditingTest, KeyListShowsWhatEachKeyNamesAndOneEnterCommitsTheChosenKey) {
    openShown();
    const QModelIndex owner = form->pTable->model()->index(0, 3);
    form->pTable->setCurrentIndex(owner);
    press(Qt::Key_F2);
    KeyPopup* popup = keyPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // The editor opened with "1": the owners whose number or name holds it.
    ASSERT_EQ(popup->keyModel().rowCount(), 1);
    EXPECT_EQ(popup->keyModel().index(0).data().toString(),
              "1 — Иванов Иван Петрович — г. Москва, ул. Лесная, д. 12, кв. 45");

    // Typing filters by number and by name, letter case not minded.
    press(Qt::Key_Backspace);
    for (const QChar letter : QString::fromUtf8("смирн")) {
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                            QString(letter), Qt::NoModifier);
    }
    ASSERT_EQ(popup->keyModel().rowCount(), 1);
    EXPECT_EQ(popup->keyModel().index(0).data().toString(),
              "2 — Смирнова Ольга Викторовна — г. Тверь, пр-т Ленина, д. 3, кв. 8");
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(form->pTable->indexWidget(owner), nullptr);  // the edit is over
    EXPECT_EQ(shown(form->pTable, 3, 0), "2");             // the key alone
    EXPECT_FALSE(tinted(0));

    // A click on an entry chooses it as well.
    form->pTable->setCurrentIndex(owner);
    press(Qt::Key_F2);
    popup = keyPopup();
    ASSERT_NE(popup, nullptr);
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);  // every owner
    ASSERT_EQ(popup->keyModel().rowCount(), 5);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                      popup->visualRect(popup->keyModel().index(2)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->pTable->indexWidget(owner), nullptr);
    EXPECT_EQ(shown(form->pTable, 3, 0), "3");

    // Each table's key list says what its keys name.
    const auto firstEntry = [this](int col) {
        form->pTable->setCurrentIndex(form->pTable->model()->index(0, col));
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        KeyPopup* list = keyPopup();
        const QString entry = list ? list->keyModel().index(0).data().toString() : QString();
        press(Qt::Key_Escape);  // closes the list
        press(Qt::Key_Escape);  // and the edit, leaving the cell as it was
        return entry;
    };
    EXPECT_EQ(firstEntry(1), "100231 — 14.03.2024");
    EXPECT_EQ(firstEntry(2), "Веста — Лада");
    EXPECT_EQ(shown(form->pTable, 2, 0), "Веста");
    choose(2);
    EXPECT_EQ(firstEntry(3), "A — Мотоциклы и мотороллеры");
    EXPECT_EQ(firstEntry(4), "АИ-92 — 43500000");
}

TEST_F(EditingTest, KeyTypedWithLookAlikeLettersIsMarkedWithTheKeyItResemblesAndFollowsTheFile) {
    openShown();
    choose(2);                     // models; the categories are Latin A, B, C, D
    ASSERT_TRUE(type(3, 0, "В"));  // Cyrillic
    const QString missing =
        "Строка не будет сохранена: поле «Категория»: нет категории с таким идентификатором";
    EXPECT_EQ(reason(0), missing +
                             "; похоже на «B», но оно написано латинскими буквами там, "
                             "где у вас русские.");
    ASSERT_TRUE(type(3, 0, "X"));  // resembles nothing
    EXPECT_EQ(reason(0), missing + ".");
    ASSERT_TRUE(type(4, 1, "AИ-95"));  // a Latin A in a Cyrillic name
    EXPECT_EQ(reason(1),
              "Строка не будет сохранена: поле «Топливо»: нет топлива с таким названием (важны "
              "регистр букв и пробелы); похоже на «АИ-95», но оно написано русскими буквами там, "
              "где у вас латинские.");

    // The categories file now holds a Cyrillic «В» as well: the typed key names it.
    ASSERT_TRUE(type(3, 0, "В"));
    EXPECT_NE(reason(0), "");
    writeFile("categories.txt",
              readFile("categories.txt") + ansiText("В\n<br/>\nКириллицей\n<br/>\n").str());
    ASSERT_TRUE(type(3, 0, ""));
    ASSERT_TRUE(type(3, 0, "В"));
    EXPECT_EQ(reason(0), "");
    // And a Latin «B» typed now resembles nothing that is missing: it is a key itself.
    ASSERT_TRUE(type(3, 0, "B"));
    EXPECT_EQ(reason(0), "");
}

TEST_F(EditingTest, MarksAreJudgedAgainWhenTheWindowReturnsAfterAReferencedFileChanged) {
    openShown();
    choose(2);  // models
    ASSERT_TRUE(type(3, 0, "X"));
    ASSERT_TRUE(tinted(0));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_TRUE(tinted(0));  // nothing changed

    // Another program adds the category X while the window is elsewhere.
    writeFile("categories.txt", readFile("categories.txt") + "X\n<br/>\nНовая\n<br/>\n");
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_FALSE(tinted(0));
    EXPECT_FALSE(tinted(1));
}
