#pragma once

// Switches of the lookups for tests and benchmarks, which compare the ways a lookup can be
// answered. The program itself never uses them. Both are for the thread that runs the loads
// and saves, as ReadingScope is.

#include "storage/ReadingScope.h"

// While a PlainLookups lives, no ReadingScope comes into force: every lookup reads its file
// from the start, as the plain table protocols do. For comparisons in tests and benchmarks.
class PlainLookups {
  public:
    PlainLookups();
    ~PlainLookups();
    PlainLookups(const PlainLookups&) = delete;
    PlainLookups& operator=(const PlainLookups&) = delete;
};

// While a RereadRecords lives, readings keep no records, however small their files: every
// lookup reads its record again from the bytes, as it does in large files. For tests.
class RereadRecords {
  public:
    RereadRecords();
    ~RereadRecords();
    RereadRecords(const RereadRecords&) = delete;
    RereadRecords& operator=(const RereadRecords&) = delete;
};
