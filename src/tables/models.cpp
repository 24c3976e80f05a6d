#include "tables/models.h"

#include <array>

#include "platform/SysUtils.h"
#include "storage/TableProtocol.h"

namespace {
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T>& record) {
    return record ? std::make_unique<T>(*record) : nullptr;
}
}  // namespace

Model::Model(const TStringGrid& grid, int row)
    : name(grid.Cells(0, row)),
      make(grid.Cells(1, row)),
      firm(grid.Cells(2, row)),
      category(findCategory(grid.Cells(3, row))),
      fuel(findFuel(grid.Cells(4, row))) {}

Model::Model(AnsiString name_, AnsiString make_, AnsiString firm_, AnsiString categoryKey,
             AnsiString fuelKey)
    : name(std::move(name_)),
      make(std::move(make_)),
      firm(std::move(firm_)),
      category(findCategory(std::move(categoryKey))),
      fuel(findFuel(std::move(fuelKey))) {}

Model::Model(const Model& other)
    : name(other.name),
      make(other.make),
      firm(other.firm),
      category(copyOf(other.category)),
      fuel(copyOf(other.fuel)) {}

AnsiString Model::TrimmedName() const { return Trim(name); }

std::unique_ptr<Model> readModel(RecordStream& in) {
    AnsiString name = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString make = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString firm = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString categoryKey = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString fuelKey = readField(in);
    return std::make_unique<Model>(std::move(name), std::move(make), std::move(firm),
                                   std::move(categoryKey), std::move(fuelKey));
}

AnsiString formatModel(const Model& model) {
    const AnsiString categoryId = model.category ? model.category->id : AnsiString();
    const AnsiString fuelName = model.fuel ? model.fuel->name : AnsiString();
    return Trim(model.name) + kFieldBreak + Trim(model.make) + kFieldBreak + Trim(model.firm) +
           kFieldBreak + categoryId + kFieldBreak + fuelName + kFieldBreak;
}

RowFault checkModel(const Model& model) {
    return firstFault({textFault(model.name, 0, true), textFault(model.make, 1, true),
                       textFault(model.firm, 2, true), unresolvedFault(model.category.get(), 3),
                       unresolvedFault(model.fuel.get(), 4)});
}

namespace {

struct ModelTable {
    using Record = Model;
    using Key = AnsiString;
    static constexpr const char* kFile = "models.txt";
    static constexpr int kColumns = 5;
    static constexpr std::array<const char*, 2> kReferences{"categories.txt", "fuels.txt"};

    static std::unique_ptr<Model> read(RecordStream& in) { return readModel(in); }
    static AnsiString format(const Model& model) { return formatModel(model); }
    static RowFault check(const Model& model) { return checkModel(model); }
    static void show(const Model& model, TStringGrid& grid, int row) {
        grid.setCells(0, row, model.name);
        grid.setCells(1, row, model.make);
        grid.setCells(2, row, model.firm);
        grid.setCells(3, row, model.category ? model.category->id : AnsiString());
        grid.setCells(4, row, model.fuel ? model.fuel->name : AnsiString());
    }
    static const AnsiString& keyOf(const Model& model) { return model.name; }
    static std::optional<AnsiString> prepareKey(const AnsiString& key) { return key; }
};

}  // namespace

void loadModels(TStringGrid& grid) { loadTable<ModelTable>(grid); }

bool saveModels(const TStringGrid& grid) { return saveTable<ModelTable>(grid); }

std::unique_ptr<Model> findModel(AnsiString key) { return findRecord<ModelTable>(key); }
