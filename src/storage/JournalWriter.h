#pragma once

// Writes edit journals (EditJournal.h) on a thread of its own, so that neither a write nor a
// sync ever waits on the caller's thread: the caller hands over bytes and goes on.
//
// One journal is open at a time. Each is made under a new name in the table's folder (opened
// relative to the folder, O_EXCL, O_NOFOLLOW), mode 0600 and this user's whoever owns the
// table: what stands under the table's name may be a link to someone else's file, and a
// journal given to another user could be rewritten by him and replayed by us. It is written
// with its start, synced, and only then renamed over the journal's name, replacing whatever
// stood there unread; records are appended only through the descriptor this writer made, and
// synced at most syncInterval after they were written. A failed call is reported to failed
// (on the writer's thread) and the open journal is given up: the records after it are dropped
// until the next begin. Paths are taken as given when handed over, so a later change of the
// working folder does not move them.
//
// Owned by the caller; the destructor writes and syncs what was handed over, then stops.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "storage/Outcome.h"

class JournalWriter {
  public:
    JournalWriter(std::function<void(const SystemError&)> failed,
                  std::chrono::milliseconds syncInterval);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Ends the open journal and makes the journal of tableFile anew, starting with start
    // (journalStart and any records that belong with it; records: how many steps it holds).
    void begin(const std::string& tableFile, std::string start, int records);
    // Appends one step's record to the open journal.
    void append(std::string record);
    // Syncs and closes the open journal.
    void end();
    // Removes the journal of tableFile (ending it first if it is the open one).
    void remove(const std::string& tableFile);
    // Waits until everything handed over is written and synced.
    void flush();

    // Step records handed over, written, and synced to disk since the writer was made.
    std::uint64_t handedOver() const { return handedOver_; }
    std::uint64_t written() const { return written_.load(); }
    std::uint64_t synced() const { return synced_.load(); }

  private:
    struct Task {
        enum Kind { Begin, Append, End, Remove } kind;
        std::string path;  // Begin, Remove: the table file, absolute
        std::string bytes;
        int records = 0;
    };
    void run();
    void perform(Task& task);
    void open(const Task& task);
    void close();
    void sync();
    void fail(const char* call, const std::string& path);

    std::function<void(const SystemError&)> failed_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    bool flushing_ = false;
    bool busy_ = false;
    std::uint64_t handedOver_ = 0;  // the caller's thread only
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> synced_{0};
    // The writer's thread only:
    int fd_ = -1;
    std::string path_;  // of the open journal
    std::uint64_t unsynced_ = 0;
    std::chrono::steady_clock::time_point lastSync_{};
    std::thread thread_;  // last: starts once the rest is made
};
