/*
 * Passes pieces through a mutex-guarded queue: add fills it, work empties it on the thread, and
 * finish sets done_ and joins.
 */
#include "storage/PieceWriter.h"

#include <system_error>
#include <utility>

PieceWriter::PieceWriter(const std::function<bool(std::string_view)>& write) : write_(write) {
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // Written as added.
    }
}

PieceWriter::~PieceWriter() { (void)finish(); }

void PieceWriter::add(std::string piece) {
    // Also the way after finish, whose join leaves no thread to queue for.
    if (!thread_.joinable()) {
        if (!failed_ && !write_(piece)) failed_ = true;
        return;
    }
    const std::lock_guard lock(mutex_);
    if (failed_) return;
    pieces_.push_back(std::move(piece));
    changed_.notify_all();
}

bool PieceWriter::finish() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
            changed_.notify_all();
        }
        thread_.join();
    }
    // No lock needed: the thread has been joined or never ran.
    return !failed_;
}

void PieceWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return done_ || !pieces_.empty(); });
        // Empty here implies done_, so finish does not cut off pieces still queued.
        if (pieces_.empty()) return;
        std::string piece = std::move(pieces_.front());
        pieces_.pop_front();
        lock.unlock();
        const bool written = write_(piece);
        std::string().swap(piece);  // freed here, not under the lock
        lock.lock();
        if (!written) {
            failed_ = true;
            // With failed_ set, add queues nothing more and the thread just waits for done_.
            pieces_.clear();
        }
    }
}
