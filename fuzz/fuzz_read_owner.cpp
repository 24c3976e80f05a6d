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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::checkTable<Ops>(data, size);
    return 0;
}
