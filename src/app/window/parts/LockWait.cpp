#include "app/window/parts/LockWait.h"

#include <QApplication>
#include <QCoreApplication>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(LockWait)
};
}  // namespace

LockWait::LockWait(QWidget& window) : window_(window) {}

LockWait::~LockWait() {
    if (!dialog_) return;
    dialog_->hide();
    // The clerk goes on where they were before the wait took the focus.
    window_.activateWindow();
    if (focusBefore_) focusBefore_->setFocus(Qt::OtherFocusReason);
}

std::function<bool()> LockWait::keepWaiting() {
    return [this] { return ask(); };
}

bool LockWait::ask() {
    if (!waiting_.isValid()) waiting_.start();
    if (!dialog_ && waiting_.elapsed() >= kShowAfterMs) {
        focusBefore_ = QApplication::focusWidget();
        // No bar to fill: how long the other save takes is not known.
        dialog_ = std::make_unique<QProgressDialog>(
            Text::tr("Папку сейчас сохраняет другая программа; ждём, пока она "
                     "закончит…"),
            Text::tr("Не ждать"), 0, 0, &window_);
        dialog_->setWindowTitle(Text::tr("Сохранение ждёт"));
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    QApplication::processEvents();
    // Esc closes the dialog without cancelling it: gone is as good as «Не ждать».
    return !(dialog_ && (dialog_->wasCanceled() || !dialog_->isVisible()));
}
