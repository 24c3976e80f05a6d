/*
 * Measures how much memory a piece of work adds by running it in a forked child. The child samples
 * itself before and after the work and sends the differences through a pipe. The parent reads
 * them, then reaps the child, and accepts the figures only if they arrived whole and the child
 * exited with 0.
 */
#include "MemoryUse.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

struct Sample {
    std::int64_t resident;
    std::int64_t heapInUse;
    std::int64_t peakResident;
};

std::int64_t statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // stoll skips the blanks after the colon and stops at the unit, so "VmHWM:   5120 kB"
        // gives 5120.
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    }
    return 0;
}

Sample sample() {
    std::int64_t pages = 0;
    std::int64_t residentPages = 0;
    std::ifstream("/proc/self/statm") >> pages >> residentPages;
    // Blocks mapped on their own count in hblkhd, not in uordblks, hence the sum.
    const struct mallinfo2 heap = ::mallinfo2();
    return {residentPages * ::sysconf(_SC_PAGESIZE),
            static_cast<std::int64_t>(heap.uordblks + heap.hblkhd),
            statusKilobytes("VmHWM") * 1024};
}

}  // namespace

MeasuredGrowth measureInChild(const std::function<std::shared_ptr<void>()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {};
    }
    if (child == 0) {
        ::close(channel[0]);
        // Memory that this process freed before the fork would otherwise be reused unseen,
        // and its peak would stand for the work's.
        ::malloc_trim(0);
        // Writing 5 resets VmHWM to the current resident size, so this must precede the work.
        std::ofstream("/proc/self/clear_refs") << "5";
        const Sample before = sample();
        const std::shared_ptr<void> kept = work();
        const Sample after = sample();
        const MemoryGrowth growth{after.resident - before.resident,
                                  after.heapInUse - before.heapInUse,
                                  after.peakResident - before.resident};
        const bool sent = ::write(channel[1], &growth, sizeof growth) == sizeof growth;
        ::_exit(sent ? 0 : 1);  // no destructors, no atexit handlers of the parent's
    }
    ::close(channel[1]);
    MeasuredGrowth measured;
    // With the parent's write end closed, a child that dies before writing gives end of file here,
    // not an endless wait.
    measured.ok = ::read(channel[0], &measured.growth, sizeof measured.growth) ==
                  static_cast<ssize_t>(sizeof measured.growth);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    measured.ok = measured.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return measured;
}
