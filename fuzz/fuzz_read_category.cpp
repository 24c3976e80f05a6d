// Feeds arbitrary bytes to the categories table as its file "categories.txt".

#include "FuzzSupport.h"
#include "tables/categories.h"

namespace {
struct Ops {
    using Record = Category;
    static constexpr const char* kFile = "categories.txt";
    static constexpr int kColumns = 2;
    static std::unique_ptr<Record> read(RecordStream& in) { return readCategory(in); }
    static AnsiString format(const Record& record) { return formatCategory(record); }
    static RowFault check(const Record& record) { return checkCategory(record); }
    static void load(TStringGrid& grid) { loadCategories(grid); }
    static bool save(const TStringGrid& grid) { return saveCategories(grid); }
    static void find(const AnsiString& key) { (void)findCategory(key); }
};
}  // namespace

REGISTRY_TABLE_FUZZ_TARGET(Ops)
