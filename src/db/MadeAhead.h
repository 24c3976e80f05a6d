#pragma once

// Pieces of a sequence made on threads of their own while the caller uses those made before,
// handed to the caller in order: a save's rows formatted on several processors while one
// sends them.
//
//   MadeAhead<Piece> ahead(count, threads, window, make)
//       Starts threads (none: take makes each piece itself) that make pieces 0 to count - 1,
//       make(k, piece) filling piece k (on any of the threads, in any order, into a Piece
//       used before), no more than window pieces past the last one taken.
//   Piece& take()
//       The next piece, once it is made, for the caller until its next take; an exception make
//       threw comes out here. At most count times.
//
// The destructor stops the threads, after the pieces they are making.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

template <class Piece>
class MadeAhead {
  public:
    MadeAhead(std::size_t count, std::size_t threads, std::size_t window,
              std::function<void(std::size_t, Piece&)> make)
        : count_(count),
          window_(std::max<std::size_t>(window, 1)),
          make_(std::move(make)),
          slots_(threads == 0 ? 1 : window_),
          made_(slots_.size(), kNone),
          failures_(slots_.size()) {
        for (std::size_t k = 0; k < threads; ++k) threads_.emplace_back([this] { work(); });
    }
    ~MadeAhead() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    MadeAhead(const MadeAhead&) = delete;
    MadeAhead& operator=(const MadeAhead&) = delete;

    Piece& take() {
        const std::size_t k = taken_++;
        if (threads_.empty()) {
            make_(k, slots_[0]);
            return slots_[0];
        }
        std::unique_lock lock(mutex_);
        released_ = k;  // the piece taken before is the caller's no more
        changed_.notify_all();
        const std::size_t slot = k % window_;
        changed_.wait(lock, [&] { return made_[slot] == k; });
        if (failures_[slot]) std::rethrow_exception(failures_[slot]);
        return slots_[slot];
    }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Piece k goes where piece k - window was, which must be released.
            changed_.wait(lock, [&] {
                return stop_ || next_ >= count_ || next_ < released_ + window_;
            });
            if (stop_ || next_ >= count_) return;
            const std::size_t k = next_++;
            const std::size_t slot = k % window_;
            lock.unlock();
            std::exception_ptr failure;
            try {
                make_(k, slots_[slot]);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            failures_[slot] = failure;
            made_[slot] = k;
            changed_.notify_all();
        }
    }

    const std::size_t count_;
    const std::size_t window_;
    const std::function<void(std::size_t, Piece&)> make_;
    std::vector<Piece> slots_;
    std::vector<std::size_t> made_;  // which piece each slot holds, once made
    std::vector<std::exception_ptr> failures_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;      // the next piece to make
    std::size_t released_ = 0;  // every piece before it is released
    std::size_t taken_ = 0;     // the caller's thread only
    bool stop_ = false;
};
