#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WorkDir.h"
#include "app/window/RecoveryKeeping.h"
#include "app/window/TableSession.h"
#include "app/window/Unit1.h"
#include "app/window/parts/WindowSettings.h"
#include "platform/widgets/TextCodec.h"
#include "storage/TableRow.h"
#include "tables/categories.h"

// A test with a main form of its own, created as the application creates it (OnCreate
// raised), in a working directory of its own.
class FormTest : public WorkDirTest {
  public:
    // A cell as the view shows it.
    static QString shown(TStringGridView* view, int col, int row) {
        return view->model()->index(row, col).data().toString();
    }

  protected:
    // Each test starts with nothing remembered from another.
    void SetUp() override {
        WorkDirTest::SetUp();
        WindowSettings().clear();
    }

    // The sample registry's six files, copied into the working directory.
    static void copySamples() {
        for (const auto& entry : std::filesystem::directory_iterator(REGISTRY_SAMPLES_DIR)) {
            std::filesystem::copy_file(entry.path(), entry.path().filename());
        }
    }

    void openForm() {
        form = std::make_unique<TForm1>(nullptr);
        form->DoCreate();
    }

    // The form on the sample registry, shown and active, with the focus in the data grid.
    void openShown() {
        copySamples();
        openForm();
        showActive();
    }

    // The form shown and active, with the focus in the data grid.
    void showActive() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->pTable->setFocus();
    }

    // A categories file of count records: identifier "P<i>", description "<i>".
    static void writeManyCategories(int count) {
        std::vector<Row<CategoryTable>> records;
        for (int row = 0; row < count; ++row) {
            records.push_back({"P" + std::to_string(row), std::to_string(row)});
        }
        writeFile(CategoryTable::kFile, fileText<CategoryTable>(records));
    }

    // A key pressed and released where the focus is, and what it queued done.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
    }

    // What the user does when picking item k in the drop-down list.
    void choose(int k) {
        form->cmbSelect->setCurrentIndex(k);
        emit form->cmbSelect->activated(k);
    }

    // What the user's edit of a cell stores (false: refused).
    bool type(int col, int row, const QString& text) {
        return form->pTable->model()->setData(form->pTable->model()->index(row, col), text);
    }

    // A file's bytes from readable text.
    static void writeText(const std::string& name, const char* utf8) {
        writeFile(name, ansiText(utf8).str());
    }

    std::unique_ptr<TForm1> form;
};
