#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

// A save's wait for the folder's lock, while it lives: once the wait has taken kShowAfter, a
// dialog over the window says that another save holds the folder and offers «Не ждать»; the
// window keeps handling its events (painted, the dialog answerable) while the wait goes on.
// Hand keepWaiting() to ReplaceOptions::keepWaiting; it must not outlive this.
class LockWait {
  public:
    static constexpr int kShowAfterMs = 300;

    explicit LockWait(QWidget& window);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    // Asked between tries: shows the dialog when due, lets the window handle its events, and
    // says whether the user still wants to wait.
    std::function<bool()> keepWaiting();

  private:
    bool ask();

    QWidget& window_;
    QElapsedTimer waiting_;  // since the first try that found the lock held
    std::unique_ptr<QProgressDialog> dialog_;
    QPointer<QWidget> focusBefore_;  // where the focus was when the dialog came
};
