#include "storage/ReadingScope.h"

namespace {
// One GUI thread runs every load and save, so plain globals suffice.
ReadingScope* gCurrent = nullptr;
int gPlainDepth = 0;
}  // namespace

ReadingScope::ReadingScope() {
    if (gCurrent == nullptr && gPlainDepth == 0) {
        gCurrent = this;
        inForce_ = true;
    }
}

ReadingScope::~ReadingScope() {
    if (inForce_) gCurrent = nullptr;
}

ReadingScope* ReadingScope::current() { return gPlainDepth == 0 ? gCurrent : nullptr; }

PlainLookups::PlainLookups() { ++gPlainDepth; }
PlainLookups::~PlainLookups() { --gPlainDepth; }
