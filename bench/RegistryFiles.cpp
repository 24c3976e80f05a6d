#include "RegistryFiles.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "storage/TableRow.h"

namespace {

// The Russian letters of a UTF-8 literal as Windows-1251 bytes (the files' encoding); other
// bytes pass unchanged. Only what the pools below use is handled.
std::string cp1251(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if ((lead == 0xD0 || lead == 0xD1) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            const unsigned code = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);  // U+0410..U+044F
            bytes += static_cast<char>(code - 0x410 + 0xC0);
        } else {
            bytes += static_cast<char>(lead);
        }
    }
    return bytes;
}

std::vector<std::string> cp1251(std::initializer_list<const char*> words) {
    std::vector<std::string> converted;
    for (const char* word : words) converted.push_back(cp1251(word));
    return converted;
}

// Choices from std::mt19937's raw output, whose sequence the standard fixes.
class Chooser {
  public:
    explicit Chooser(std::uint32_t seed) : engine_(seed) {}
    std::size_t below(std::size_t n) { return engine_() % n; }
    const std::string& pick(const std::vector<std::string>& items) {
        return items[below(items.size())];
    }
    std::string digits(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += static_cast<char>('0' + below(10));
        return text;
    }
    // 0..n-1 in random order.
    std::vector<int> shuffled(int n) {
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[below(i)]);
        return order;
    }

  private:
    std::mt19937 engine_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void writeRegistry(const std::filesystem::path& dir, const RegistrySize& size, std::uint32_t seed) {
    Chooser choose(seed);
    const auto surnames = cp1251({"Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов"});
    const auto names = cp1251({"Иван", "Павел", "Сергей", "Анна", "Мария", "Ольга", "Николай"});
    const auto streets = cp1251({"ул. Ленина", "пр. Мира", "ул. Садовая", "наб. Речная"});
    const auto towns = cp1251({"г. Тверь", "г. Казань", "г. Омск", "г. Тула"});
    const auto makes = cp1251({"ГАЗ", "ВАЗ", "УАЗ", "КамАЗ", "ЗИЛ", "ПАЗ", "МАЗ"});
    const auto firms = cp1251({"ОАО Автозавод", "АО Моторс", "ООО Техника"});
    const auto kinds = cp1251({"Легковые", "Грузовые", "Автобусы", "Мотоциклы", "Прицепы"});
    const auto fuelKinds = cp1251({"Бензин АИ", "Дизельное", "Газ", "Керосин"});
    const auto plateLetters = cp1251({"А", "В", "Е", "К", "М", "Н", "О", "Р", "С", "Т", "У", "Х"});

    // Every choice is a statement of its own, so that the bytes do not depend on the order in
    // which a compiler evaluates the operands of one expression. Within a record the choices
    // are made from its last cell to its first, the order in which the registries of a seed
    // were first made, so that they keep their bytes.
    std::vector<std::string> categoryIds;
    std::string categories;
    for (int i : choose.shuffled(size.categories)) {
        std::string id = "C";
        id += std::to_string(i + 1);
        categoryIds.push_back(std::move(id));
        Row<CategoryTable> row;
        row[CategoryTable::Id] = categoryIds.back();
        row[CategoryTable::Description] = choose.pick(kinds) + " " + std::to_string(i + 1);
        categories += recordText(row);
    }

    std::vector<std::string> fuelNames;
    std::string fuels;
    for (int i : choose.shuffled(size.fuels)) {
        fuelNames.push_back(choose.pick(fuelKinds) + "-" + std::to_string(i + 1));
        Row<FuelTable> row;
        row[FuelTable::Name] = fuelNames.back();
        row[FuelTable::Energy] = std::to_string(40000000 + choose.below(10000000));
        fuels += recordText(row);
    }

    std::vector<std::string> modelNames;
    std::string models;
    for (int i : choose.shuffled(size.models)) {
        const std::string& make = choose.pick(makes);
        modelNames.push_back(make + " " + std::to_string(1000 + i));
        Row<ModelTable> row;
        row[ModelTable::FuelName] = choose.pick(fuelNames);
        row[ModelTable::CategoryId] = choose.pick(categoryIds);
        row[ModelTable::Firm] = choose.pick(firms);
        row[ModelTable::Make] = make;
        row[ModelTable::Name] = modelNames.back();
        models += recordText(row);
    }

    std::vector<std::string> inspectionNumbers;
    std::string inspections;
    for (int i : choose.shuffled(size.inspections)) {
        inspectionNumbers.push_back(std::to_string(100000 + i));
        const std::string year = std::to_string(2015 + choose.below(10));
        const std::string month = std::to_string(1 + choose.below(9));
        const std::string day = std::to_string(10 + choose.below(18));
        const std::string date = day + ".0" + month + "." + year;
        Row<InspectionTable> row;
        row[InspectionTable::Number] = inspectionNumbers.back();
        row[InspectionTable::PassedOn] = date;
        row[InspectionTable::Admitted] = choose.below(10) < 9 ? "1" : "0";
        inspections += recordText(row);
    }

    std::vector<std::string> ownerNumbers;
    std::string owners;
    for (int i : choose.shuffled(size.owners)) {
        ownerNumbers.push_back(std::to_string(i + 1));
        Row<OwnerTable> row;
        std::array<std::string, 4> phone;  // its groups of digits, the last chosen first
        for (std::size_t group = phone.size(); group-- > 0;) {
            phone[group] = choose.digits(group == 1 ? 3 : 2);
        }
        row[OwnerTable::Phone] =
            "+7 9" + phone[0] + " " + phone[1] + "-" + phone[2] + "-" + phone[3];
        const std::string house = std::to_string(1 + choose.below(120));
        const std::string& street = choose.pick(streets);
        const std::string& town = choose.pick(towns);
        row[OwnerTable::Address] = town + ", " + street + ", " + house;
        const std::string& name = choose.pick(names);
        const std::string& surname = choose.pick(surnames);
        row[OwnerTable::Name] = surname + " " + name;
        row[OwnerTable::IsPerson] = choose.below(5) < 4 ? "1" : "0";
        row[OwnerTable::Number] = ownerNumbers.back();
        owners += recordText(row);
    }

    std::string transports;
    const std::vector<int> inspectionOrder = choose.shuffled(size.inspections);
    for (int v = 0; v < size.vehicles; ++v) {
        const std::string region = std::to_string(10 + choose.below(190));
        const std::string& third = choose.pick(plateLetters);
        const std::string& second = choose.pick(plateLetters);
        const std::string digits = choose.digits(3);
        const std::string& first = choose.pick(plateLetters);
        const auto inspection = static_cast<std::size_t>(
            inspectionOrder[static_cast<std::size_t>(v) % inspectionOrder.size()]);
        Row<TransportTable> row;
        row[TransportTable::OwnerNumber] = choose.pick(ownerNumbers);
        row[TransportTable::ModelName] = choose.pick(modelNames);
        row[TransportTable::InspectionNumber] = inspectionNumbers[inspection];
        row[TransportTable::Plate] = first + digits + second + third + region;
        transports += recordText(row);
    }

    const std::array<const std::string*, kRegistryFiles.size()> contents{
        &categories, &fuels, &models, &inspections, &owners, &transports};
    for (std::size_t i = 0; i < kRegistryFiles.size(); ++i) {
        writeFile(dir / kRegistryFiles[i], *contents[i]);
    }
}

std::uint64_t fileBytes(const std::filesystem::path& dir, const std::string& name) {
    return std::filesystem::file_size(dir / name);
}
