#pragma once

// Small helpers of the tests that save files and look at what the save left.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "storage/AtomicFile.h"

// Options of a save that keeps backups, as the window's saves do.
inline ReplaceOptions withBackups() {
    ReplaceOptions options;
    options.keepBackups = kBackupsKept;
    return options;
}

// What lstat says of path (no link followed); a failure fails the test.
inline struct stat statusOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}
