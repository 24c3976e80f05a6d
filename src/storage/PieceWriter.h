#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// Writes pieces of a text through write on a thread of its own, in the order they are added,
// while the caller goes on with the next ones: the writing of a large file overlaps whatever
// the caller does meanwhile (its rows formatted, the text joined). Where no thread can be had,
// each piece is written as it is added. write must stay valid while this lives; it is called
// on one thread at a time. Not copied; for one calling thread.
class PieceWriter {
  public:
    explicit PieceWriter(const std::function<bool(std::string_view)>& write);
    // Waits for the pieces added (see finish).
    ~PieceWriter();
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // Written after the pieces added before; once a write has failed, dropped.
    void add(std::string piece);
    // Waits until every piece added is written (or dropped); returns whether every write went
    // through.
    bool finish();

  private:
    void work();

    const std::function<bool(std::string_view)>& write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pieces_;  // under mutex_
    bool done_ = false;               // no more pieces come; under mutex_
    bool failed_ = false;             // under mutex_
    std::thread thread_;
};
