/*
 * Queues journal work from the caller and carries it out in order on one background thread. The
 * public methods push a task under mutex_ and wake run, which performs tasks with the mutex
 * released and syncs appended records in groups. The descriptor, path and unsynced count belong to
 * that thread, so they need no lock. A failure closes the journal, and later appends are dropped
 * until a begin succeeds.
 */
#include "storage/JournalWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "storage/EditJournal.h"
#include "storage/FileCalls.h"

namespace {

// A name for the new journal that no one else chose: made with O_EXCL, retried if taken.
std::string temporaryName(const std::string& name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // The mask keeps 40 bits, so the suffix is at most 13 digits long.
    return name + ".new." + std::to_string(random() & 0xffffffffffULL);
}

}  // namespace

JournalWriter::JournalWriter(std::function<void(const SystemError&)> failed,
                             std::chrono::milliseconds syncInterval)
    : failed_(std::move(failed)), interval_(syncInterval), thread_([this] { run(); }) {}

// run returns only once the queue is empty and nothing is unsynced, so the join waits for all
// pending work. After it no other thread uses fd_, and close can run here for a journal that was
// never ended.
JournalWriter::~JournalWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    close();
}

void JournalWriter::begin(const std::string& tableFile, std::string start, int records) {
    handedOver_ += static_cast<std::uint64_t>(records);
    const std::lock_guard lock(mutex_);
    tasks_.push_back({Task::Begin, tableFile, std::move(start), records});
    wake_.notify_one();
}

void JournalWriter::append(std::string record) {
    ++handedOver_;
    const std::lock_guard lock(mutex_);
    tasks_.push_back({Task::Append, {}, std::move(record), 1});
    wake_.notify_one();
}

void JournalWriter::end() {
    const std::lock_guard lock(mutex_);
    tasks_.push_back({Task::End, {}, {}, 0});
    wake_.notify_one();
}

void JournalWriter::remove(const std::string& tableFile) {
    const std::lock_guard lock(mutex_);
    tasks_.push_back({Task::Remove, tableFile, {}, 0});
    wake_.notify_one();
}

// Also returns after a failure, since fail sets unsynced_ to 0; compare synced() with handedOver()
// to learn whether the records reached the disk. Calling it from the failed callback would
// deadlock, because that callback runs on the thread that has to clear flushing_.
void JournalWriter::flush() {
    std::unique_lock lock(mutex_);
    flushing_ = true;
    wake_.notify_one();
    idle_.wait(lock, [this] { return !flushing_; });
}

void JournalWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!tasks_.empty()) {
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            // Released during the disk work, so that callers can go on handing over tasks.
            lock.unlock();
            perform(task);
            lock.lock();
            continue;
        }
        if (unsynced_ > 0) {
            // Records written in a burst share one sync, at most interval_ after the first.
            const auto due = lastSync_ + interval_;
            // With an interval of 1000 ms and the last sync at 0, a record written at 300 waits
            // until 1000, while one written at 5000 is already due and synced at once.
            if (flushing_ || stopping_ || std::chrono::steady_clock::now() >= due) {
                lock.unlock();
                sync();
                lock.lock();
            } else {
                wake_.wait_until(lock, due);
            }
            continue;
        }
        // Reached only with an empty queue and no unsynced records, which is what flush waits for;
        // stopping_ is tested after it so that a waiting flush is released first.
        if (flushing_) {
            flushing_ = false;
            idle_.notify_all();
        }
        if (stopping_) return;
        wake_.wait(lock);
    }
}

void JournalWriter::perform(Task& task) {
    switch (task.kind) {
        case Task::Begin:
            close();
            open(task);
            return;
        case Task::Append:
            if (fd_ < 0) return;  // given up after a failure: the next begin starts anew
            if (file_calls::writeAll(fd_, task.bytes)) {
                ++unsynced_;
                ++written_;
                return;
            }
            fail("write", path_);
            return;
        case Task::End:
            close();
            return;
        case Task::Remove:
            // No sync here, as the file is about to go. Its unsynced records are never added to
            // synced_, which then stays behind written_.
            if (fd_ >= 0 && path_ == journalPathOf(task.path)) {
                ::close(fd_);
                fd_ = -1;
                unsynced_ = 0;
            }
            ::unlink(journalPathOf(task.path).c_str());
            return;
    }
}

// Writes and syncs the start under a temporary name before the rename, so the journal's name never
// stands for a half-written start. The members are set only after every checked step has
// succeeded.
void JournalWriter::open(const Task& task) {
    const std::string dir = file_calls::directoryOf(task.path);
    const std::string name = file_calls::baseNameOf(journalPathOf(task.path));
    const std::string journal = journalPathOf(task.path);
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        fail("open", dir);
        return;
    }
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(name);
        fd = ::openat(folder, temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a taken name is worth another try; after 16 of them errno is still EEXIST and is
        // reported as a failed open.
        if (fd < 0 && errno != EEXIST) break;
    }
    const char* failed = nullptr;
    if (fd < 0) {
        failed = "open";
    } else if (::fchmod(fd, 0600) != 0) {  // whatever the umask left
        failed = "fchmod";
    } else {
        if (!file_calls::writeAll(fd, task.bytes)) {
            failed = "write";
        } else if (file_calls::injectedFailure("fsync") || ::fdatasync(fd) != 0) {
            failed = "fsync";
        } else if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
            failed = "rename";
        } else {
            [[maybe_unused]] const int durable = ::fsync(folder);
        }
    }
    if (failed) {
        // Saved because the cleanup calls below may overwrite errno, which fail reads.
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
            ::unlinkat(folder, temporary.c_str(), 0);
        }
        ::close(folder);
        errno = error;
        fail(failed, journal);
        return;
    }
    ::close(folder);
    fd_ = fd;
    path_ = journal;
    written_ += static_cast<std::uint64_t>(task.records);
    // The start was synced before the rename, so its records count as synced at once and do not
    // pass through unsynced_.
    synced_ += static_cast<std::uint64_t>(task.records);
    lastSync_ = std::chrono::steady_clock::now();
}

void JournalWriter::sync() {
    if (fd_ < 0) {
        unsynced_ = 0;
        return;
    }
    if (file_calls::injectedFailure("fsync") || ::fdatasync(fd_) != 0) {
        fail("fsync", path_);
        return;
    }
    // Counted only after success: if 5 records are written and the sync of the last 3 fails,
    // synced_ stays at 2.
    synced_ += unsynced_;
    unsynced_ = 0;
    lastSync_ = std::chrono::steady_clock::now();
}

void JournalWriter::close() {
    if (fd_ < 0) return;
    if (unsynced_ > 0) sync();
    // Tested again because a failed sync has already closed the descriptor through fail.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Takes errno before closing, which could change it, and resets the state before calling failed_.
void JournalWriter::fail(const char* call, const std::string& path) {
    const int error = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    unsynced_ = 0;
    failed_(SystemError{call, error, path});
}
