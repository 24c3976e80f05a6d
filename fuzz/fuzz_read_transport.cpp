// Feeds arbitrary bytes to the vehicles table as its file "transports.txt".

#include "FuzzSupport.h"
#include "tables/transports.h"

namespace {
struct Ops {
    using Record = Transport;
    static constexpr const char* kFile = "transports.txt";
    static constexpr int kColumns = 4;
    static std::unique_ptr<Record> read(RecordStream& in) { return readTransport(in); }
    static AnsiString format(const Record& record) { return formatTransport(record); }
    static RowFault check(const Record& record) { return checkTransport(record); }
    static void load(TStringGrid& grid) { loadTransports(grid); }
    static bool save(const TStringGrid& grid) { return saveTransports(grid); }
    static void find(const AnsiString&) {}  // nothing refers to a vehicle: no finder
};
}  // namespace

REGISTRY_TABLE_FUZZ_TARGET(Ops)
