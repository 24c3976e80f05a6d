// Feeds arbitrary bytes to the inspections table as its file "inspections.txt".

#include "FuzzSupport.h"
#include "tables/inspections.h"

namespace {
struct Ops {
    using Record = Inspection;
    static constexpr const char* kFile = "inspections.txt";
    static constexpr int kColumns = 3;
    static std::unique_ptr<Record> read(RecordStream& in) { return readInspection(in); }
    static AnsiString format(const Record& record) { return formatInspection(record); }
    static RowFault check(const Record& record) { return checkInspection(record); }
    static void load(TStringGrid& grid) { loadInspections(grid); }
    static bool save(const TStringGrid& grid) { return saveInspections(grid); }
    static void find(const AnsiString& key) { (void)findInspection(key); }
};
}  // namespace

REGISTRY_TABLE_FUZZ_TARGET(Ops)
