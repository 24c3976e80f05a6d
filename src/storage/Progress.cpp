#include "storage/Progress.h"

namespace {
thread_local ProgressReporting* innermost = nullptr;
}  // namespace

ProgressReporting::ProgressReporting(ProgressCallback callback)
    : callback_(std::move(callback)), outer_(innermost) {
    innermost = this;
}

ProgressReporting::~ProgressReporting() { innermost = outer_; }

void reportProgress(std::size_t done, std::size_t total) {
    if (innermost && innermost->callback_) innermost->callback_(done, total);
}
