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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::checkTable<Ops>(data, size);
    return 0;
}
