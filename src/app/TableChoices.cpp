#include "app/TableChoices.h"

#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

template <class Record, RowFault (*Check)(const Record&)>
RowFault checkRow(const TStringGrid& grid, int row) {
    return Check(Record(grid, row));
}

const std::array<TableChoice, kTableCount> kChoices{{
    {.item = "Категории",
     .columns = 2,
     .widths = {100, 300},
     .titles = {"Идентификатор", "Описание"},
     .load = loadCategories,
     .save = saveCategories,
     .check = checkRow<Category, checkCategory>,
     .references = {}},
    {.item = "Топлива",
     .columns = 2,
     .widths = {100, 150},
     .titles = {"Название", "Энергия сгорания, (Дж/кг)"},
     .load = loadFuels,
     .save = saveFuels,
     .check = checkRow<Fuel, checkFuel>,
     .references = {}},
    {.item = "Модели",
     .columns = 5,
     .widths = {100, 100, 100, 100, 100},
     .titles = {"Модель", "Марка", "Фирма", "Категория", "Топливо"},
     .load = loadModels,
     .save = saveModels,
     .check = checkRow<Model, checkModel>,
     .references = {{{3, 0, "нет категории с таким идентификатором"},
                     {4, 1, "нет топлива с таким названием (важны регистр букв и пробелы)"}}}},
    {.item = "Техосмотры",
     .columns = 3,
     .widths = {150, 150, 150},
     .titles = {"Номер талона", "Дата прохождения", "Допуск к эксплуатации"},
     .load = loadInspections,
     .save = saveInspections,
     .check = checkRow<Inspection, checkInspection>,
     .references = {}},
    {.item = "Владельцы",
     .columns = 5,
     .widths = {100, 100, 100, 100, 100},
     .titles = {"Номер владельца", "Имя", "Адрес", "Телефон", "Это физ. лицо"},
     .load = loadOwners,
     .save = saveOwners,
     .check = checkRow<Owner, checkOwner>,
     .references = {}},
    {.item = "Транспортные средства",
     .columns = 4,
     .widths = {100, 100, 100, 100},
     .titles = {"Гос. номер", "Номер тех. талона", "Модель", "Номер владельца"},
     .load = loadTransports,
     .save = saveTransports,
     .check = checkRow<Transport, checkTransport>,
     .references = {{{1, 3, "нет техосмотра с таким номером талона"},
                     {2, 2, "нет модели с таким названием (важны регистр букв и пробелы)"},
                     {3, 4, "нет владельца с таким номером"}}}},
}};

}  // namespace

const TableChoice& tableChoice(int k) { return kChoices[static_cast<std::size_t>(k)]; }

const TableChoice::Reference* TableChoice::referenceAt(int col) const {
    for (const Reference& reference : references) {
        if (reference.column >= 0 && reference.column == col) return &reference;
    }
    return nullptr;
}
