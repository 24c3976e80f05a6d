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

AnsiString Model::TrimmedName() const { return ModelTable::referredAs(name); }

std::unique_ptr<Model> readModel(RecordStream& in) {
    std::optional<ModelTable::Fields> fields = readFields<5>(in);
    if (!fields) return nullptr;
    auto& [name, make, firm, categoryKey, fuelKey] = *fields;
    return std::make_unique<Model>(std::move(name), std::move(make), std::move(firm),
                                   std::move(categoryKey), std::move(fuelKey));
}

namespace {
// The model as its rules see it: the category and fuel as a model row shows them.
ResolvedRow<5> resolvedOf(const Model& model) {
    ResolvedRow<5> row{{model.name, model.make, model.firm}, {}};
    resolveWith<CategoryTable>(row, ModelTable::CategoryId, model.category.get());
    resolveWith<FuelTable>(row, ModelTable::FuelName, model.fuel.get());
    return row;
}
}  // namespace

AnsiString formatModel(const Model& model) {
    return formattedResolved<ModelTable>(resolvedOf(model));
}

RowFault checkModel(const Model& model) { return ModelTable::checkResolved(resolvedOf(model)); }

void ModelTable::show(const Model& model, TStringGrid& grid, int row) {
    showResolved(resolvedOf(model), grid, row);
}

RowFault ModelTable::checkResolved(const ResolvedRow<5>& row) {
    return firstFault({textFault(row.cells[Name], Name, true),
                       textFault(row.cells[Make], Make, true),
                       textFault(row.cells[Firm], Firm, true),
                       unresolvedFault(row.resolved[CategoryId], CategoryId),
                       unresolvedFault(row.resolved[FuelName], FuelName)});
}

void ModelTable::formatResolved(const ResolvedRow<5>& row, std::string& out) {
    for (const int col : {Name, Make, Firm}) (out += Trim(row.cells[col]).str()) += kFieldBreak;
    (out += row.cells[CategoryId].str()) += kFieldBreak;
    (out += row.cells[FuelName].str()) += kFieldBreak;
}

AnsiString ModelTable::referredAs(const AnsiString& key) { return Trim(key); }
const AnsiString& ModelTable::keyOf(const Model& model) { return model.name; }
template const TableInfo* tableInfoOf<ModelTable>();

void loadModels(TStringGrid& grid) { loadTable<ModelTable>(grid); }

bool saveModels(const TStringGrid& grid) { return saveTable<ModelTable>(grid); }

std::unique_ptr<Model> findModel(AnsiString key) { return findRecord<ModelTable>(key); }
