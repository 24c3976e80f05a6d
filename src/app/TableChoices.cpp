#include "app/TableChoices.h"

#include <cstddef>

#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

using Texts = std::array<const char*, TableChoice::kMaxColumns>;

// The choice of a table: the window's texts and widths, and the descriptor's columns and
// protocols. missing holds, at each reference column, what it means when the key names
// nothing.
template <TableDescriptor Table>
TableChoice choiceOf(const char* item, std::array<int, TableChoice::kMaxColumns> widths,
                     Texts titles, Texts missing = {}) {
    static_assert(columnCount<Table>() <= TableChoice::kMaxColumns);
    const TableInfo* info = tableInfoOf<Table>();
    TableChoice choice{.item = item,
                       .widths = widths,
                       .titles = titles,
                       .table = info,
                       .columns = info->columnCount(),
                       .load = info->load,
                       .save = info->save,
                       .check = info->checkRow,
                       .references = {}};
    std::size_t next = 0;
    for (int col = 0; col < info->columnCount(); ++col) {
        if (const TableInfo* referenced = info->referencedBy(col)) {
            choice.references.at(next++) = {col, referenced,
                                            missing[static_cast<std::size_t>(col)]};
        }
    }
    return choice;
}

const auto kChoices = std::to_array<TableChoice>({
    choiceOf<CategoryTable>("Категории", {100, 300}, {"Идентификатор", "Описание"}),
    choiceOf<FuelTable>("Топлива", {100, 150}, {"Название", "Энергия сгорания, (Дж/кг)"}),
    choiceOf<ModelTable>("Модели", {100, 100, 100, 100, 100},
                         {"Модель", "Марка", "Фирма", "Категория", "Топливо"},
                         {nullptr, nullptr, nullptr, "нет категории с таким идентификатором",
                          "нет топлива с таким названием (важны регистр букв и пробелы)"}),
    choiceOf<InspectionTable>("Техосмотры", {150, 150, 150},
                              {"Номер талона", "Дата прохождения", "Допуск к эксплуатации"}),
    choiceOf<OwnerTable>("Владельцы", {100, 100, 100, 100, 100},
                         {"Номер владельца", "Имя", "Адрес", "Телефон", "Это физ. лицо"}),
    choiceOf<TransportTable>("Транспортные средства", {100, 100, 100, 100},
                             {"Гос. номер", "Номер тех. талона", "Модель", "Номер владельца"},
                             {nullptr, "нет техосмотра с таким номером талона",
                              "нет модели с таким названием (важны регистр букв и пробелы)",
                              "нет владельца с таким номером"}),
});
static_assert(kChoices.size() == kTableCount, "kTableCount is the length of this list");

}  // namespace

const TableChoice& tableChoice(int k) { return kChoices[static_cast<std::size_t>(k)]; }

const TableChoice::Reference* TableChoice::referenceAt(int col) const {
    for (const Reference& reference : references) {
        if (reference.column >= 0 && reference.column == col) return &reference;
    }
    return nullptr;
}
