// Feeds arbitrary bytes to the owners table as its file "owners.txt".

#include "FuzzSupport.h"
#include "tables/owners.h"

namespace {
struct Ops {
    using Record = Owner;
    static constexpr const char* kFile = "owners.txt";
    static constexpr int kColumns = 5;
    static std::unique_ptr<Record> read(RecordStream& in) { return readOwner(in); }
    static AnsiString format(const Record& record) { return formatOwner(record); }
    static RowFault check(const Record& record) { return checkOwner(record); }
    static void load(TStringGrid& grid) { loadOwners(grid); }
    static bool save(const TStringGrid& grid) { return saveOwners(grid); }
    static void find(const AnsiString& key) { (void)findOwner(key); }
};
}  // namespace

REGISTRY_TABLE_FUZZ_TARGET(Ops)
