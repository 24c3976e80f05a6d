#include "RegistryFiles.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <future>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>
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
    // Moves on as if below() had been called count times.
    void skip(std::uint64_t count) { engine_.discard(count); }

  private:
    std::mt19937 engine_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Writes count records to path, record k appended to a text by make(chooser, k, text) with a
// chooser standing where one making the records in turn would stand before record k: each
// record makes exactly draws choices. The records are made in chunks on a thread per processor
// and written in file order, so the bytes are those of a making in one pass while only a few
// chunks are held at a time (a registry of ten million vehicles is gigabytes). choose is left
// after the last record.
template <class Make>
void writeRecords(const std::filesystem::path& path, std::size_t count, std::uint64_t draws,
                  Chooser& choose, const Make& make) {
    constexpr std::size_t kChunk = 1 << 16;
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::deque<std::future<std::string>> pending;
    std::size_t next = 0;
    // Where the chooser stands before record next: moved on a chunk at a time, since moving
    // a copy from the start for every chunk would take time quadratic in the records.
    Chooser cursor = choose;
    const auto launch = [&] {
        const std::size_t first = next;
        const std::size_t last = std::min(count, first + kChunk);
        next = last;
        const Chooser from = cursor;
        cursor.skip((last - first) * draws);
        pending.push_back(std::async(std::launch::async, [first, last, from, &make] {
            Chooser chooser = from;
            std::string text;
            for (std::size_t k = first; k < last; ++k) make(chooser, k, text);
            return text;
        }));
    };
    while (pending.size() < 2 * threads && next < count) launch();
    while (!pending.empty()) {
        const std::string text = pending.front().get();
        pending.pop_front();
        if (next < count) launch();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
    choose = cursor;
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
    // were first made, so that they keep their bytes. The small tables are made in memory;
    // the large ones (inspections, owners, vehicles) by writeRecords, with the number of
    // choices of each of their records stated beside it.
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

    const std::array<const std::string*, 3> small{&categories, &fuels, &models};
    for (std::size_t i = 0; i < small.size(); ++i) writeFile(dir / kRegistryFiles[i], *small[i]);

    // The number of the inspection in place k, and of the owner.
    const std::vector<int> inspectionPlaces = choose.shuffled(size.inspections);
    const auto inspectionNumber = [&](std::size_t k) {
        return std::to_string(100000 + inspectionPlaces[k]);
    };
    writeRecords(dir / InspectionTable::kFile, inspectionPlaces.size(), 4, choose,
                 [&](Chooser& from, std::size_t k, std::string& text) {
                     const std::string year = std::to_string(2015 + from.below(10));
                     const std::string month = std::to_string(1 + from.below(9));
                     const std::string day = std::to_string(10 + from.below(18));
                     const std::string date = day + ".0" + month + "." + year;
                     Row<InspectionTable> row;
                     row[InspectionTable::Number] = inspectionNumber(k);
                     row[InspectionTable::PassedOn] = date;
                     row[InspectionTable::Admitted] = from.below(10) < 9 ? "1" : "0";
                     text += recordText(row);
                 });

    const std::vector<int> ownerPlaces = choose.shuffled(size.owners);
    const auto ownerNumber = [&](std::size_t k) { return std::to_string(ownerPlaces[k] + 1); };
    writeRecords(dir / OwnerTable::kFile, ownerPlaces.size(), 9 + 6, choose,
                 [&](Chooser& from, std::size_t k, std::string& text) {
                     Row<OwnerTable> row;
                     std::array<std::string, 4> phone;  // its groups of digits, the last first
                     for (std::size_t group = phone.size(); group-- > 0;) {
                         phone[group] = from.digits(group == 1 ? 3 : 2);
                     }
                     row[OwnerTable::Phone] =
                         "+7 9" + phone[0] + " " + phone[1] + "-" + phone[2] + "-" + phone[3];
                     const std::string house = std::to_string(1 + from.below(120));
                     const std::string& street = from.pick(streets);
                     const std::string& town = from.pick(towns);
                     row[OwnerTable::Address] = town + ", " + street + ", " + house;
                     const std::string& name = from.pick(names);
                     const std::string& surname = from.pick(surnames);
                     row[OwnerTable::Name] = surname + " " + name;
                     row[OwnerTable::IsPerson] = from.below(5) < 4 ? "1" : "0";
                     row[OwnerTable::Number] = ownerNumber(k);
                     text += recordText(row);
                 });

    const std::vector<int> inspectionOrder = choose.shuffled(size.inspections);
    writeRecords(dir / TransportTable::kFile, static_cast<std::size_t>(size.vehicles), 7 + 2,
                 choose, [&](Chooser& from, std::size_t v, std::string& text) {
                     const std::string region = std::to_string(10 + from.below(190));
                     const std::string& third = from.pick(plateLetters);
                     const std::string& second = from.pick(plateLetters);
                     const std::string digits = from.digits(3);
                     const std::string& first = from.pick(plateLetters);
                     const auto inspection =
                         static_cast<std::size_t>(inspectionOrder[v % inspectionOrder.size()]);
                     Row<TransportTable> row;
                     row[TransportTable::OwnerNumber] = ownerNumber(from.below(ownerPlaces.size()));
                     row[TransportTable::ModelName] = from.pick(modelNames);
                     row[TransportTable::InspectionNumber] = inspectionNumber(inspection);
                     row[TransportTable::Plate] = first + digits + second + third + region;
                     text += recordText(row);
                 });
}

std::uint64_t fileBytes(const std::filesystem::path& dir, const std::string& name) {
    return std::filesystem::file_size(dir / name);
}
