// Feeds arbitrary bytes to the models table as its file "models.txt".

#include "FuzzSupport.h"
#include "tables/models.h"

namespace {
struct Ops {
    using Record = Model;
    static constexpr const char* kFile = "models.txt";
    static constexpr int kColumns = 5;
    static std::unique_ptr<Record> read(RecordStream& in) { return readModel(in); }
    static AnsiString format(const Record& record) { return formatModel(record); }
    static RowFault check(const Record& record) { return checkModel(record); }
    static void load(TStringGrid& grid) { loadModels(grid); }
    static bool save(const TStringGrid& grid) { return saveModels(grid); }
    static void find(const AnsiString& key) { (void)findModel(key); }
};
}  // namespace

REGISTRY_TABLE_FUZZ_TARGET(Ops)
