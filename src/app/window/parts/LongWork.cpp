#include "app/window/parts/LongWork.h"

#include <QApplication>

namespace {
// The window handles its events at most this often: often enough to look alive, seldom
// enough to cost the work little.
constexpr qint64 kEventsEveryMs = 40;
constexpr int kSteps = 1000;
}  // namespace

LongWork::LongWork(QWidget& window, QAbstractScrollArea& grid, const QString& what,
                   std::chrono::milliseconds showAfter)
    : window_(window),
      cells_(grid.viewport()),
      what_(what),
      showAfter_(showAfter),
      reporting_([this](std::size_t done, std::size_t total) { progress(done, total); }) {
    started_.start();
}

LongWork::~LongWork() {
    if (!dialog_) return;
    dialog_->hide();
    if (cells_) cells_->show();
}

void LongWork::progress(std::size_t done, std::size_t total) {
    if (!dialog_) {
        if (started_.elapsed() < showAfter_.count()) return;
        dialog_ = std::make_unique<QProgressDialog>(what_, QString(), 0, kSteps, &window_);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        // The grid is being filled: what it holds now is no state to show, or to read.
        if (cells_) cells_->hide();
        dialog_->show();
        sinceEvents_.invalidate();
    }
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventsEveryMs && done < total) return;
    const double part = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    dialog_->setValue(static_cast<int>(part * kSteps));
    QApplication::processEvents();
    sinceEvents_.start();
}
