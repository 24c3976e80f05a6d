#include "app/TableChoices.h"

#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

const std::array<TableChoice, kTableCount> kChoices{{
    {"Категории", 2, {100, 300}, {"Идентификатор", "Описание"}, loadCategories, saveCategories},
    {"Топлива", 2, {100, 150}, {"Название", "Энергия сгорания, (Дж/кг)"}, loadFuels, saveFuels},
    {"Модели",
     5,
     {100, 100, 100, 100, 100},
     {"Модель", "Марка", "Фирма", "Категория", "Топливо"},
     loadModels,
     saveModels},
    {"Техосмотры",
     3,
     {150, 150, 150},
     {"Номер талона", "Дата прохождения", "Допуск к эксплуатации"},
     loadInspections,
     saveInspections},
    {"Владельцы",
     5,
     {100, 100, 100, 100, 100},
     {"Номер владельца", "Имя", "Адрес", "Телефон", "Это физ. лицо"},
     loadOwners,
     saveOwners},
    {"Транспортные средства",
     4,
     {100, 100, 100, 100},
     {"Гос. номер", "Номер тех. талона", "Модель", "Номер владельца"},
     loadTransports,
     saveTransports},
}};

}  // namespace

const TableChoice& tableChoice(int k) { return kChoices[static_cast<std::size_t>(k)]; }
