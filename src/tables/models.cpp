/*
 * Builds models that own the category and fuel records their keys resolve to, and runs the models
 * table through the shared templates with ModelTable.
 */
#include "tables/models.h"

#include "platform/SysUtils.h"
#include "storage/TableProtocol.h"

namespace {
// Null stays null, so copying a model with an unresolved reference keeps it unresolved instead of
// dereferencing an empty pointer.
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T>& record) {
    return record ? std::make_unique<T>(*record) : nullptr;
}
}  // namespace

Model::Model(const TStringGrid& grid, int row) { fillFromRow<ModelTable>(*this, grid, row); }

Model::Model(AnsiString name_, AnsiString make_, AnsiString firm_, AnsiString categoryKey,
             AnsiString fuelKey)
    : name(std::move(name_)),
      make(std::move(make_)),
      firm(std::move(firm_)),
      category(findCategory(std::move(categoryKey))),
      fuel(findFuel(std::move(fuelKey))) {}

// Spelled out because the unique_ptr members rule out an implicit copy.
Model::Model(const Model& other)
    : name(other.name),
      make(other.make),
      firm(other.firm),
      category(copyOf(other.category)),
      fuel(copyOf(other.fuel)) {}

AnsiString Model::TrimmedName() const { return ModelTable::referredAs(name); }

std::unique_ptr<Model> readModel(RecordStream& in) { return readRecord<ModelTable>(in); }

AnsiString formatModel(const Model& model) { return formatRecord<ModelTable>(model); }

RowFault checkModel(const Model& model) { return checkRecord<ModelTable>(model); }

// Trimmed for display only: a model named " A1 " shows as "A1", yet findModel("A1") misses it
// because lookup keys stay exact.
AnsiString ModelTable::referredAs(const AnsiString& key) { return Trim(key); }

template const TableInfo* tableInfoOf<ModelTable>();

void loadModels(TStringGrid& grid) { loadTable<ModelTable>(grid); }

bool saveModels(const TStringGrid& grid) { return saveTable<ModelTable>(grid); }

std::unique_ptr<Model> findModel(AnsiString key) { return findRecord<ModelTable>(key); }
