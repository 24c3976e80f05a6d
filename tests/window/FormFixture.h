#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "WorkDir.h"
#include "app/window/RecoveryKeeping.h"
#include "app/window/SaveReview.h"
#include "app/window/TableSession.h"
#include "app/window/Unit1.h"
#include "app/window/parts/WindowSettings.h"
#include "platform/widgets/TextCodec.h"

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
        std::string records;
        for (int row = 0; row < count; ++row) {
            records += "P" + std::to_string(row) + "\n<br/>\n" + std::to_string(row) + "\n<br/>\n";
        }
        writeFile("categories.txt", records);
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

    // Runs start (a save); if it shows the save review, answer runs on it while it is open,
    // and the review is turned down should answer leave it open. Returns the counts the
    // review named, or an empty text when no review was shown.
    QString answerReview(const std::function<void()>& start,
                         const std::function<void(SaveReviewDialog&)>& answer) {
        QString counts;
        // The review waits in a loop of its own; this runs in it.
        QTimer::singleShot(0, [&] {
            auto* review = dynamic_cast<SaveReviewDialog*>(QApplication::activeModalWidget());
            if (!review) return;
            counts = review->counts();
            EXPECT_TRUE(
                QTest::qWaitFor([review] { return QApplication::activeWindow() == review; }));
            answer(*review);
            if (review->isVisible()) review->reject();
        });
        start();
        QCoreApplication::processEvents();
        // The window the review was over is active again, as a desktop makes it.
        if (!counts.isEmpty() && form->isVisible()) {
            EXPECT_TRUE(
                QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
        }
        return counts;
    }
    // Ctrl+S where the focus is, answered so.
    QString saveAnswering(const std::function<void(SaveReviewDialog&)>& answer) {
        return answerReview([] { press(Qt::Key_S, Qt::ControlModifier); }, answer);
    }
    // What «Сохранить без них» does, and what «Отмена» does.
    static void saveWithoutThem(SaveReviewDialog& review) { review.saveButton().click(); }
    static void cancel(SaveReviewDialog& review) { review.cancelButton().click(); }

    std::unique_ptr<TForm1> form;
};
