#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorkDir.h"
#include "app/window/RecoveryKeeping.h"
#include "app/window/SaveReview.h"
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

    // The keys of the answers a question offers, by the letters their buttons mark.
    static constexpr int kKeyYes = 0x0414;      // Д: «Да»
    static constexpr int kKeyNo = 0x041D;       // Н: «Нет»
    static constexpr int kKeyCarry = 0x0418;    // И: «Изменить и ссылки»
    static constexpr int kKeyWithout = 0x0421;  // С: «Ссылки не менять»

    // The next question the window asks (a message box over it) answered by pressing key in
    // it, as the clerk would; returns where the question's text is put once it was asked (it
    // stays empty while none was). Only the first question is answered; an unasked one is
    // forgotten with the form.
    std::shared_ptr<QString> answerQuestion(int key,
                                            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        auto asked = std::make_shared<QString>();
        auto* poll = new QTimer(form.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, asked, key, modifiers] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            poll->stop();
            poll->deleteLater();
            *asked = box->text();
            // The window back active once the question is gone, as a window manager makes it.
            QObject::connect(box, &QDialog::finished, form.get(),
                             [window = form.get()] { window->activateWindow(); });
            QWidget* focus = box->focusWidget();
            QWidget* target = focus != nullptr ? focus : box;
            if (key < 0x80 || key >= Qt::Key_Escape) {
                QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
                return;
            }
            // A letter QTest cannot type: the events a keyboard with that letter sends.
            const QString text = QChar(key).toLower();
            QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
            QApplication::sendEvent(target, &release);
        });
        poll->start();
        return asked;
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
