// The shown table printed to PDF as the grid shows it, and to and from CSV files: through the
// window's menu and its file dialogs, read back with poppler's pdftotext.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>

#include "FormFixture.h"
#include "app/TableChoices.h"
#include "app/cli/CsvExport.h"
#include "app/window/TablePrint.h"
#include "app/window/TableTransfer.h"
#include "app/window/parts/FindBar.h"
#include "app/window/parts/StatusLine.h"

namespace {

// Drives printing and CSV transfer of the shown table mostly through the window: a menu command
// opens a file dialog, a timer answers it, and the result is judged from the written file, the
// grid and the status line. answerFileDialog has to be called before fileCommand, so that the
// timer already runs when the dialog opens. PDF files are read back as text by an external
// program, and the tests that need it skip where it is not installed. Tests that are not about the
// dialog call the print and transfer objects of the form directly.
class PrintTransferTest : public FormTest {
  protected:
    // The next file dialog answered with path in its name field and Enter. The text is put in
    // whole rather than typed: typing opens the field's completer, which takes the Enter.
    void answerFileDialog(const QString& path) {
        // A child of the window, so a timer that never meets a dialog goes when the window does.
        auto* poll = new QTimer(form.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Nothing modal yet, or something other than a file dialog: the next tick, 10 ms
            // later, looks again.
            if (dialog == nullptr) return;
            // Stopped before the Enter below, so that a later tick cannot answer a second dialog.
            // Deleted later and not at once, because the timer is the sender of the signal being
            // handled and this lambda belongs to its connection.
            poll->stop();
            poll->deleteLater();
            // The window back active once the dialog is gone, as a window manager makes it.
            QObject::connect(dialog, &QDialog::finished, form.get(),
                             [window = form.get()] { window->activateWindow(); });
            // The object name Qt's own dialog gives its name field. The assertion leaves only this
            // lambda, not the test that armed it.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        poll->start();
    }
    // Runs the file menu's command titled so (without its mnemonic).
    void fileCommand(const char* title) {
        // The title has to match whole, with its closing "…"; only the '&' of the mnemonic is
        // dropped from the action's text.
        for (QAction* action : form->actions()) {
            if (action->text().remove('&') == QString::fromUtf8(title)) {
                action->trigger();
                QCoreApplication::processEvents();
                // The keys a test sends next need a focus widget, and there is none while no
                // window of the application is active.
                EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
                return;
            }
        }
        // Reached only when no action matched. The failure is recorded without a throw or a return
        // from the test, so its later checks still run.
        ADD_FAILURE() << "no command " << title;
    }
    QString said() { return form->statusBar()->findChild<StatusLine*>()->message(); }
    // The filter of the find bar on text, by keys.
    void filterOn(const char* utf8) {
        // Ctrl+F moves the focus into the find bar; the characters below go to whichever widget
        // holds the focus.
        press(Qt::Key_F, Qt::ControlModifier);
        for (const QChar c : QString::fromUtf8(utf8)) {
            // Cyrillic letters have no key code of their own here, so the event carries an unknown
            // key and the letter as its text, which is what a line edit inserts.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
        // findChild returns one check box, so this relies on the filter switch being the one it
        // finds in the bar.
        form->findChild<FindBar*>()->findChild<QCheckBox*>()->click();
        QCoreApplication::processEvents();
    }
    // The text of a PDF, pages apart by form feeds; empty without pdftotext.
    static QString pdfText(const QString& path) {
        QProcess process;
        // "-layout" keeps the columns side by side as on the page, and "-" sends the text to
        // standard output instead of a file.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
        // Also false when the program could not be started, not only after the 30 seconds.
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    static bool havePdfToText() {
        return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    }
    // Read from the grid beneath the view, so row counts every record, whatever the filter hides
    // or the sort moves.
    QString cell(int col, int row) { return toQString(form->pTable->grid().Cells(col, row)); }
};

}  // namespace

TEST_F(PrintTransferTest, PdfOfAFilteredTableHoldsItsNameFolderRowsShownAndPageNumbers) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    openShown();
    filterOn("116");                                  // two of the seven sample vehicles
    ASSERT_EQ(form->pTable->model()->rowCount(), 3);  // and the input row
    // Absolute, because a file dialog resolves a bare name against the folder it happens to show.
    const QString path = QDir::current().filePath(QStringLiteral("vehicles.pdf"));
    answerFileDialog(path);
    fileCommand("Экспорт в PDF…");
    ASSERT_TRUE(QFile::exists(path)) << said().toStdString();
    // The message counts records only: the model's 3 rows less the input row make 2.
    EXPECT_TRUE(said().contains(QString::fromUtf8("строк 2, страниц 1"))) << said().toStdString();

    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Транспортные средства")));
    EXPECT_TRUE(text.contains(QDir::currentPath()));
    EXPECT_TRUE(text.contains(QDate::currentDate().toString("dd.MM.yyyy")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Гос. номер")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Страница 1 из 1")));
    // Walks all seven vehicles, the hidden ones too. Comparing the two conditions fails both on a
    // shown row that is missing and on a filtered row that was printed.
    for (int row = 0; row < 7; ++row) {
        const QString plate = cell(0, row);
        SCOPED_TRACE(plate.toStdString());
        EXPECT_EQ(text.contains(plate), plate.contains("116"));
    }
}

TEST_F(PrintTransferTest, ALongTablePrintsOnNumberedPagesInTheGridsSortOrder) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    writeManyCategories(300);
    openForm();
    showActive();
    choose(0);
    // Sorted down by the identifier: "P99" first, "P0" last.
    form->pTable->gridProxy().sort(0, Qt::DescendingOrder);
    // A bare name lands in the current directory, where pdfText then looks for it.
    ASSERT_TRUE(form->printing().exportPdf(QStringLiteral("categories.pdf")));
    const QString text = pdfText(QStringLiteral("categories.pdf"));
    // pdftotext ends each page with a form feed, so a plain split would leave an empty piece after
    // the last page and make the count one too high.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    // At least three pages, so that one in the middle is checked as well as the first and the
    // last.
    ASSERT_GT(pages.size(), 2);
    const int count = static_cast<int>(pages.size());
    for (int page = 0; page < count; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(
            pages[page].contains(QString::fromUtf8("Страница %1 из %2").arg(page + 1).arg(count)));
        // The table's name and the column titles are repeated on every page, not printed on the
        // first alone.
        EXPECT_TRUE(pages[page].contains(QString::fromUtf8("Категории")));
        EXPECT_TRUE(pages[page].contains(QString::fromUtf8("Идентификатор")));
    }
    EXPECT_LT(pages.front().indexOf(QRegularExpression("\\bP99\\b")),
              pages.front().indexOf(QRegularExpression("\\bP98\\b")));
    // Identifiers sort as text, so "P0" comes after all the others when sorted down. The word
    // boundaries keep the match to that identifier alone.
    EXPECT_TRUE(pages.back().contains(QRegularExpression("\\bP0\\b")));
    EXPECT_FALSE(pages.front().contains(QRegularExpression("\\bP0\\b")));
}

TEST_F(PrintTransferTest, MoreRowsThanAPrintoutHoldsAreRefusedWithTheReason) {
    // One record over the limit, the smallest table that must be refused.
    writeManyCategories(TablePrint::kMostRows + 1);
    openForm();
    showActive();
    choose(0);
    EXPECT_FALSE(form->printing().exportPdf(QStringLiteral("all.pdf")));
    // The refusal has to come before the file is created, or an empty or partial one would stay
    // behind.
    EXPECT_FALSE(exists("all.pdf"));
    EXPECT_TRUE(said().contains(QString::fromUtf8("Не напечатано"))) << said().toStdString();
    EXPECT_TRUE(said().contains(QString::number(TablePrint::kMostRows + 1)));
}

TEST_F(PrintTransferTest, TheWindowsCsvOfEachTableIsTheCommandLinesBytes) {
    openShown();
    for (int k = 0; k < kTableCount; ++k) {
        SCOPED_TRACE(k);
        choose(k);
        const QString window = QStringLiteral("window-%1.csv").arg(k);
        if (k == 0) {  // once through the menu and its dialog
            answerFileDialog(QDir::current().filePath(window));
            fileCommand("Экспорт в CSV…");
        } else {
            ASSERT_TRUE(form->transfer().exportCsv(window));
        }
        // This function gets the table choice and not the form, so the two files are made through
        // different entry points and still have to agree byte for byte.
        ASSERT_TRUE(exportCsv(tableChoice(k), QStringLiteral("cli.csv")).written);
        EXPECT_EQ(readFile(window.toStdString()), readFile("cli.csv"));
    }
    // An existing file is replaced whole.
    writeFile("window-0.csv", std::string(100000, 'x'));
    choose(0);
    // The 100000 bytes put there first are meant to outlast the export: writing over them without
    // cutting the file would leave a tail of 'x' and break the comparison.
    ASSERT_TRUE(form->transfer().exportCsv(QStringLiteral("window-0.csv")));
    ASSERT_TRUE(exportCsv(tableChoice(0), QStringLiteral("cli.csv")).written);
    EXPECT_EQ(readFile("window-0.csv"), readFile("cli.csv"));
}

TEST_F(PrintTransferTest, AnExportImportedIntoAnEmptyTableGivesItsRowsAsOneUndoableStep) {
    openShown();
    for (const int k : {5, 4}) {  // the vehicles, and the owners with their flags
        SCOPED_TRACE(k);
        choose(k);
        // Taken before the file is removed, as the rows to expect after the import. It includes
        // the input row.
        const GridCells rows = GridCells::of(form->pTable->grid());
        ASSERT_TRUE(form->transfer().exportCsv(QStringLiteral("out.csv")));
        std::filesystem::remove(tableChoice(k).table->file);
        press(Qt::Key_F5);  // the table read again: no file, no rows
        // Only the input row is left.
        ASSERT_EQ(form->pTable->grid().RowCount(), 1);
        // Read after the reload, so that only what the import adds is counted below.
        const int steps = form->undoStack->index();

        answerFileDialog(QDir::current().filePath(QStringLiteral("out.csv")));
        fileCommand("Импорт из CSV…");
        EXPECT_EQ(GridCells::of(form->pTable->grid()).cells, rows.cells);
        // rows.rows counts the input row, which is not imported: a grid of 8 rows gives "добавлено
        // строк 7".
        EXPECT_TRUE(said().contains(QString::fromUtf8("добавлено строк %1").arg(rows.rows - 1)))
            << said().toStdString();
        // One step however many rows came in, so the single Ctrl+Z below empties the table again.
        EXPECT_EQ(form->undoStack->index(), steps + 1);
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form->pTable->grid().RowCount(), 1);
    }
}

TEST_F(PrintTransferTest, ImportTakesSpreadsheetFilesByTitleAndSaysWhatItRefused) {
    // The same rows as three spreadsheets save them.
    const char* const rows =
        "номер владельца;Имя;Цвет;Адрес\r\n"
        "77;\"Петров; Пётр \"\"Кузьмич\"\"\";синий;г. Тула\r\n"
        ";;зелёный;\r\n"
        "\r\n"
        "78;Сидорова Анна;;\"г. Орёл,\nул. Мира\"\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QString text = QString::fromUtf8(rows);
    // Turning every ';' into ',' also changes the one inside the quoted name, so that one is put
    // back and all cases expect the same cells. The comma in the last address needs no care, as it
    // stands in quotes.
    QString commas = text;
    commas.replace(';', ',').replace(QString::fromUtf8("Петров, Пётр"),
                                     QString::fromUtf8("Петров; Пётр"));
    // The cases differ in encoding and separator only; neither is told to the import, which has to
    // find both from the bytes.
    const Case cases[] = {
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"Windows-1251", QByteArray::fromStdString(ansiText(rows).str())},
        {"UTF-8, commas", commas.toUtf8()},
    };
    openShown();
    choose(4);
    const int before = form->pTable->grid().RowCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("in.csv", c.bytes.toStdString());
        const TableTransfer::Imported imported =
            form->transfer().importCsv(QStringLiteral("in.csv"));
        EXPECT_TRUE(imported.read);
        // The rows numbered 77 and 78. The blank line between them is counted neither as taken nor
        // as refused.
        EXPECT_EQ(imported.taken, 2);
        EXPECT_EQ(imported.refused, 1) << "the row with nothing but a colour";
        // "номер владельца" is not listed although the file writes it in small letters, so titles
        // match whatever their case.
        EXPECT_EQ(imported.unknown, QStringList{QString::fromUtf8("Цвет")});
        EXPECT_TRUE(said().contains(QString::fromUtf8("Не взято строк 1"))) << said().toStdString();
        EXPECT_TRUE(said().contains(QString::fromUtf8("«Цвет»")));
        // Before the input row, which stays last and empty.
        const int at = form->pTable->grid().RowCount() - 3;
        // Two rows more than before, less three, is the place where the input row stood: with 6
        // rows before there are 8 now, and the first new one is row 5.
        EXPECT_EQ(at, before - 1);
        EXPECT_EQ(cell(0, at), "77");
        // Inside quotes a ';' is text and a doubled quote stands for one.
        EXPECT_EQ(cell(1, at), QString::fromUtf8("Петров; Пётр \"Кузьмич\""));
        // The fourth field of the file lands in column 2, so cells are placed by title and not by
        // position.
        EXPECT_EQ(cell(2, at), QString::fromUtf8("г. Тула"));
        EXPECT_EQ(cell(1, at + 1), QString::fromUtf8("Сидорова Анна"));
        EXPECT_EQ(cell(2, at + 1), QString::fromUtf8("г. Орёл,\nул. Мира"));
        EXPECT_EQ(cell(1, at + 2), "");
        // Takes both rows out at once, so the next case starts from the same grid.
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form->pTable->grid().RowCount(), before);
    }

    // A file none of whose titles is a column takes nothing; a cell the grid cannot hold is
    // left empty and said, as a paste says it.
    writeFile("in.csv", "Colour,Size\r\nred,big\r\n");
    // The file itself can be opened; read is false because no title was recognised.
    EXPECT_FALSE(form->transfer().importCsv(QStringLiteral("in.csv")).read);
    EXPECT_EQ(form->pTable->grid().RowCount(), before);
    EXPECT_TRUE(said().contains(QString::fromUtf8("Не импортировано"))) << said().toStdString();
    writeFile("in.csv",
              QString::fromUtf8("Номер владельца,Имя\r\n79,<b> Жирный\r\n").toUtf8().toStdString());
    const TableTransfer::Imported imported = form->transfer().importCsv(QStringLiteral("in.csv"));
    // The row counts as taken for its number 79 even though its name was refused.
    EXPECT_EQ(imported.taken, 1);
    EXPECT_EQ(imported.leftOutBySave, 1) << "no name: the row is marked";
    EXPECT_TRUE(said().contains(QString::fromUtf8("Не вставлено ячеек: 1")))
        << said().toStdString();
    EXPECT_TRUE(said().contains(QString::fromUtf8("сохранение оставит без записи 1")));
}
