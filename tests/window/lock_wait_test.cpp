// A save that waits for the folder's lock keeps the window alive and can stop waiting.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "FormFixture.h"
#include "app/window/parts/StatusLine.h"
#include "storage/FolderLock.h"

namespace {

class LockWaitTest : public FormTest {};

TEST_F(LockWaitTest, WaitingSaveShowsANoteAndStopsWaitingWhenAsked) {
    openShown();
    choose(0);
    ASSERT_TRUE(type(1, 0, "Другое"));
    const std::string before = readFile("categories.txt");
    // Another save holds the folder: a lock of an open file of its own.
    const int other = ::open(FolderLock::kLockFileName, O_RDWR | O_CREAT, 0666);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    bool noted = false;
    QElapsedTimer waited;
    auto* poll = new QTimer(form.get());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [&noted, poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(top);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            noted = dialog->labelText().contains(QString::fromUtf8("ждём"));
            poll->stop();
            // «Не ждать», by its key, as the clerk would.
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
    });
    poll->start();
    waited.start();
    answerReview([] { press(Qt::Key_S, Qt::ControlModifier); }, saveWithoutThem);
    EXPECT_TRUE(noted);
    EXPECT_LT(waited.elapsed(), 2500);  // stopped before the wait would have run out
    EXPECT_EQ(readFile("categories.txt"), before);
    EXPECT_TRUE(form->isWindowModified());
    const QString said = form->statusBar()->findChild<StatusLine*>()->message();
    EXPECT_FALSE(said.startsWith(QString::fromUtf8("Сохранено"))) << said.toStdString();
    ::close(other);
}

}  // namespace
