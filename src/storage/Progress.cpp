/*
 * Keeps a stack of reportings per thread, linked through outer_, and passes each report to the top
 * one alone.
 */
#include "storage/Progress.h"

namespace {
thread_local ProgressReporting* innermost = nullptr;
}  // namespace

ProgressReporting::ProgressReporting(ProgressCallback callback, WaitingCallback waiting)
    : callback_(std::move(callback)), waiting_(std::move(waiting)), outer_(innermost) {
    innermost = this;
}

// Relies on reportings ending in the reverse order of their making, as scoped locals do.
ProgressReporting::~ProgressReporting() { innermost = outer_; }

void reportProgress(std::size_t done, std::size_t total) {
    // An innermost reporting with an empty callback silences the outer ones.
    if (innermost && innermost->callback_) innermost->callback_(done, total);
}

void reportWaiting(std::span<const TableInfo* const> tables, std::size_t done, std::size_t total) {
    if (innermost == nullptr) return;
    if (innermost->waiting_) {
        innermost->waiting_(tables, done, total);
    } else if (innermost->callback_) {
        innermost->callback_(done, total);
    }
}
