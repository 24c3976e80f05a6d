#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"
#include "tables/categories.h"
#include "tables/fuels.h"

// The models table, "models.txt": name (the key by which vehicles refer to a model), make and
// firm, and the model's category and fuel. A model never keeps the key texts of its
// references: they are resolved when it is built, and it owns the records found.
class Model {
  public:
    Model() = default;
    // Texts as they stand; the category cell looked up with findCategory (which trims it),
    // the fuel cell with findFuel (untrimmed). Both lookups run for every row.
    Model(const TStringGrid& grid, int row);
    // Field values in file order; resolves categoryKey and fuelKey at once.
    Model(AnsiString name, AnsiString make, AnsiString firm, AnsiString categoryKey,
          AnsiString fuelKey);
    // A deep copy: the copy owns copies of the category and fuel.
    Model(const Model& other);
    Model& operator=(const Model&) = delete;

    AnsiString TrimmedName() const;

    AnsiString name;
    AnsiString make;
    AnsiString firm;
    std::unique_ptr<Category> category;  // null: the category key did not resolve
    std::unique_ptr<Fuel> fuel;          // null: the fuel key did not resolve
};

// The table's reader, formatter and validity rule, as ModelTable below declares them; what
// each does is said once, in RecordLayout.h.
// A reference that names no record is written as an empty field; a save never writes such a
// record, since the rule fails it.
std::unique_ptr<Model> readModel(RecordStream& in);
AnsiString formatModel(const Model& model);
RowFault checkModel(const Model& model);

// The table as the protocols, the window and the tools see it.
struct ModelTable {
    using Record = Model;
    enum Column : int { Name, Make, Firm, CategoryId, FuelName };
    static constexpr const char* kFile = "models.txt";
    static constexpr std::array kColumns{
        keyTextColumn("name", WINDOW_TEXT("Columns", "Модель"), 100),
        requiredTextColumn("make", WINDOW_TEXT("Columns", "Марка"), 100),
        requiredTextColumn("firm", WINDOW_TEXT("Columns", "Фирма"), 100),
        referenceColumn<CategoryTable>(
            "category", WINDOW_TEXT("Columns", "Категория"), 100,
            WINDOW_TEXT("Columns", "нет категории с таким идентификатором")),
        referenceColumn<FuelTable>(
            "fuel", WINDOW_TEXT("Columns", "Топливо"), 100,
            WINDOW_TEXT("Columns", "нет топлива с таким названием (важны регистр букв и пробелы)")),
    };
    static constexpr std::tuple kMembers{&Model::name, &Model::make, &Model::firm, &Model::category,
                                         &Model::fuel};
    static constexpr std::array kLayout{field(Name), field(Make), field(Firm), field(CategoryId),
                                        field(FuelName)};

    using Key = AnsiString;
    static constexpr auto prepareKey = exactTextKey;
    // A vehicle shows the model it names by its trimmed name.
    static AnsiString referredAs(const AnsiString& key);
    static constexpr int kDetailColumn = Make;
};

template <>
struct TableOfRecord<Model> {
    using type = ModelTable;
};

void loadModels(TStringGrid& grid);
// Returns true if "models.txt" was rewritten. Does nothing and returns false when
// "categories.txt" or "fuels.txt" cannot be read, since no row could then be written.
bool saveModels(const TStringGrid& grid);

// The first model whose name equals the key exactly (untrimmed, byte for byte), with its own
// category and fuel resolved; nullptr if none.
std::unique_ptr<Model> findModel(AnsiString key);
