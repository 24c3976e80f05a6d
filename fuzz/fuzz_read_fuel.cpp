// Feeds arbitrary bytes to the fuels table as its file "fuels.txt".

#include "FuzzSupport.h"
#include "tables/fuels.h"

namespace {
struct Ops {
    using Record = Fuel;
    static constexpr const char* kFile = "fuels.txt";
    static constexpr int kColumns = 2;
    static std::unique_ptr<Record> read(RecordStream& in) { return readFuel(in); }
    static AnsiString format(const Record& record) { return formatFuel(record); }
    static RowFault check(const Record& record) { return checkFuel(record); }
    static void load(TStringGrid& grid) { loadFuels(grid); }
    static bool save(const TStringGrid& grid) { return saveFuels(grid); }
    static void find(const AnsiString& key) { (void)findFuel(key); }
};
}  // namespace

REGISTRY_TABLE_FUZZ_TARGET(Ops)
