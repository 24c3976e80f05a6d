#include "tables/models.h"

#include "platform/SysUtils.h"
#include "storage/TableProtocol.h"

namespace {
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T>& record) {
    return record ? std::make_unique<T>(*record) : nullptr;
}
}  // namespace

Model::Model(const TStringGrid& grid, int row)
    : name(grid.Cells(ModelTable::Name, row)),
      make(grid.Cells(ModelTable::Make, row)),
      firm(grid.Cells(ModelTable::Firm, row)),
      category(findCategory(grid.Cells(ModelTable::CategoryId, row))),
      fuel(findFuel(grid.Cells(ModelTable::FuelName, row))) {}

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
    return firstFault({textFault(model.name, ModelTable::Name, true),
                       textFault(model.make, ModelTable::Make, true),
                       textFault(model.firm, ModelTable::Firm, true),
                       unresolvedFault(model.category.get(), ModelTable::CategoryId),
                       unresolvedFault(model.fuel.get(), ModelTable::FuelName)});
}

void ModelTable::show(const Model& model, TStringGrid& grid, int row) {
    grid.setCells(Name, row, model.name);
    grid.setCells(Make, row, model.make);
    grid.setCells(Firm, row, model.firm);
    grid.setCells(CategoryId, row, model.category ? model.category->id : AnsiString());
    grid.setCells(FuelName, row, model.fuel ? model.fuel->name : AnsiString());
}
const AnsiString& ModelTable::keyOf(const Model& model) { return model.name; }
template const TableInfo* tableInfoOf<ModelTable>();

void loadModels(TStringGrid& grid) { loadTable<ModelTable>(grid); }

bool saveModels(const TStringGrid& grid) { return saveTable<ModelTable>(grid); }

std::unique_ptr<Model> findModel(AnsiString key) { return findRecord<ModelTable>(key); }
