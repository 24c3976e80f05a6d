// Loads and saves of the vehicles and models tables on made-up registries, with one reading
// per referenced file and with the plain protocols (every lookup reads its file anew), against
// the floor: each of the six files read once with its reader. Prints the figures, their ratios
// and the memory that the large vehicles table takes in the grid.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "MemoryUse.h"
#include "RegistryFiles.h"
#include "storage/ReadingScopeTesting.h"
#include "storage/RecordStream.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSeed = 20240601;

struct Registry {
    const char* name;
    RegistrySize size;
    fs::path dir;
    std::uint64_t allBytes = 0;    // the six files: what a vehicles load reads
    std::uint64_t modelBytes = 0;  // models, categories, fuels: what a models load reads
    std::uint64_t vehicleBytes = 0;
};

Registry gSmall{"small", {2000, 200, 20, 20, 2000, 2000}, {}};
Registry gLarge{"large", {100000, 1000, 100, 100, 100000, 100000}, {}};
Registry gEmpty{"empty", {0, 0, 0, 0, 0, 0}, {}};  // no files at all: what a load costs alone

// Works in the registry's folder while it lives, since the tables find files by bare name.
class InRegistry {
  public:
    explicit InRegistry(const Registry& registry) : previous_(fs::current_path()) {
        fs::current_path(registry.dir);
    }
    ~InRegistry() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

enum class Lookups { OneReading, Plain };

struct TableCalls {
    const TableInfo& table;
    std::uint64_t Registry::*bytes;  // the bytes a load of the table reads
};
const TableCalls kVehicles{*tableInfoOf<TransportTable>(), &Registry::allBytes};
const TableCalls kModels{*tableInfoOf<ModelTable>(), &Registry::modelBytes};

void benchLoad(benchmark::State& state, const Registry& registry, const TableCalls& table,
               Lookups lookups) {
    const InRegistry in(registry);
    std::optional<PlainLookups> plain;
    if (lookups == Lookups::Plain) plain.emplace();
    for (auto _ : state) {
        TStringGrid grid(table.table.columnCount(), 1);
        table.table.load(grid);
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(registry.*table.bytes));
}

void benchSave(benchmark::State& state, const Registry& registry, const TableCalls& table,
               Lookups lookups) {
    const InRegistry in(registry);
    TStringGrid grid(table.table.columnCount(), 1);
    table.table.load(grid);
    std::optional<PlainLookups> plain;
    if (lookups == Lookups::Plain) plain.emplace();
    for (auto _ : state) {
        if (!table.table.save(grid)) state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(registry.*table.bytes));
}

// The floor of a vehicles load: each of the six files read once with its reader. The readers
// of models and vehicles resolve their references, and so take them from the readings of the
// files they refer to, which the first lookups make.
void readSixFilesOnce() {
    const ReadingScope scope;
    benchmark::DoNotOptimize(findCategory(""));
    benchmark::DoNotOptimize(findFuel(""));
    benchmark::DoNotOptimize(findInspection("0"));
    benchmark::DoNotOptimize(findOwner("0"));
    benchmark::DoNotOptimize(findModel(""));
    RecordStream in;
    if (!in.open("transports.txt")) return;
    do {
        std::unique_ptr<Transport> transport = readTransport(in);
        benchmark::DoNotOptimize(transport.get());
    } while (!atEnd(in));
}

template <class Read>
void readEachRecord(const char* file, Read read) {
    RecordStream in;
    if (!in.open(file)) return;
    do {
        benchmark::DoNotOptimize(read(in));
    } while (!atEnd(in));
}

// The n text fields of one record, by the reader pattern, without building the record.
template <int N>
AnsiString fieldsOfOne(RecordStream& in) {
    AnsiString field;
    for (int i = 0; i < N; ++i) {
        field = readField(in);
        if (i + 1 < N && atEnd(in)) break;
    }
    return field;
}

// Below the floor, for comparison: the records of the six files taken apart once, the
// references of models and vehicles not resolved at all.
void parseSixFilesOnce() {
    readEachRecord("categories.txt", [](RecordStream& in) { return readCategory(in); });
    readEachRecord("fuels.txt", [](RecordStream& in) { return readFuel(in); });
    readEachRecord("models.txt", fieldsOfOne<5>);
    readEachRecord("inspections.txt", [](RecordStream& in) { return readInspection(in); });
    readEachRecord("owners.txt", [](RecordStream& in) { return readOwner(in); });
    readEachRecord("transports.txt", fieldsOfOne<4>);
}

// The floor of a models load: categories, fuels and models read once each with their readers.
void readModelFilesOnce() {
    const ReadingScope scope;
    benchmark::DoNotOptimize(findModel(""));
}

void benchFloor(benchmark::State& state, const Registry& registry, void (*read)(),
                std::uint64_t Registry::*bytes) {
    const InRegistry in(registry);
    for (auto _ : state) read();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(registry.*bytes));
}

// Seconds per iteration and bytes per second of every run, by name, for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    struct Figure {
        double seconds;
        double bytesPerSecond;
    };
    SummaryReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            // Of repeated runs, the median stands for them all.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const auto rate = run.counters.find("bytes_per_second");
            const std::string& name = run.run_name.function_name;
            figures_[name] = {seconds,
                              rate == run.counters.end() ? 0.0 : static_cast<double>(rate->second)};
        }
    }
    const Figure* figure(const std::string& name) const {
        const auto found = figures_.find(name);
        return found == figures_.end() ? nullptr : &found->second;
    }

  private:
    std::map<std::string, Figure> figures_;
};

void printRatio(const SummaryReporter& figures, const std::string& label, const std::string& top,
                const std::string& bottom, const char* target = nullptr, bool atLeast = true,
                double bound = 0) {
    const auto* a = figures.figure(top);
    const auto* b = figures.figure(bottom);
    if (!a || !b) {
        std::printf("  %-48s not run\n", label.c_str());
        return;
    }
    const double ratio = a->seconds / b->seconds;
    std::printf("  %-48s %8.2f   (%.3f ms / %.3f ms)", label.c_str(), ratio, a->seconds * 1e3,
                b->seconds * 1e3);
    if (target) {
        const bool met = atLeast ? ratio >= bound : ratio <= bound;
        std::printf("   target %s: %s", target, met ? "met" : "MISSED");
    }
    std::printf("\n");
}

void printRates(const SummaryReporter& figures) {
    std::printf("\nMB/s (bytes of the files each run reads, per second):\n");
    for (const char* registry : {"small", "large"}) {
        for (const char* run :
             {"vehicles/load/one-reading", "vehicles/load/plain", "vehicles/save/one-reading",
              "vehicles/save/plain", "models/load/one-reading", "models/load/plain",
              "models/save/one-reading", "models/save/plain", "floor/six-files", "floor/parse-only",
              "floor/model-files"}) {
            const std::string name = std::string(registry) + "/" + run;
            if (const auto* f = figures.figure(name)) {
                std::printf("  %-40s %10.1f MB/s   %10.3f ms\n", name.c_str(),
                            f->bytesPerSecond / 1e6, f->seconds * 1e3);
            }
        }
    }
}

MemoryGrowth gridMemory(const Registry& registry) {
    const InRegistry in(registry);
    const MeasuredGrowth measured = measureInChild([] {
        auto grid = std::make_shared<TStringGrid>(4, 1);
        loadTransports(*grid);
        return std::shared_ptr<void>(grid);
    });
    if (!measured.ok) throw std::runtime_error("the memory could not be measured");
    return measured.growth;
}

void printMemory() {
    std::printf(
        "Memory of the vehicles table loaded into a grid (each in a process of its own):\n");
    std::printf("  %-6s %12s %14s %14s %14s\n", "", "six files", "resident kept", "heap kept",
                "resident peak");
    const auto mb = [](double bytes) { return bytes / 1e6; };
    MemoryGrowth none;
    for (const Registry* r : {&gEmpty, &gSmall, &gLarge}) {
        const MemoryGrowth g = gridMemory(*r);
        if (r == &gEmpty) none = g;
        std::printf("  %-6s %9.2f MB %11.2f MB %11.2f MB %11.2f MB\n", r->name,
                    mb(double(r->allBytes)), mb(double(g.resident)), mb(double(g.heapInUse)),
                    mb(double(g.peakResident)));
        if (r != &gLarge) continue;
        const double bytes = double(r->allBytes);
        std::printf(
            "  large, less what the empty registry takes, per byte of the six files: "
            "kept %.2fx, peak %.2fx (transports.txt alone: kept %.2fx)\n",
            double(g.resident - none.resident) / bytes,
            double(g.peakResident - none.peakResident) / bytes,
            double(g.resident - none.resident) / double(r->vehicleBytes));
        const bool met = double(g.peakResident) <= 3.0 * bytes + double(none.peakResident);
        std::printf("  target resident peak <= 3x the files' bytes + the empty registry's: %s\n",
                    met ? "met" : "MISSED");
    }
}

// Saving a loaded table must give its file back, or the saves would change what later runs
// measure.
std::string bytesOf(const char* file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool savesGiveTheFilesBack(const Registry& registry) {
    const InRegistry in(registry);
    for (const TableInfo* table : {&kModels.table, &kVehicles.table}) {
        const char* file = table->file;
        const std::string before = bytesOf(file);
        TStringGrid grid(table->columnCount(), 1);
        table->load(grid);
        if (!table->save(grid) || bytesOf(file) != before) {
            std::fprintf(stderr, "%s/%s: a save does not give the file back\n", registry.name,
                         file);
            return false;
        }
    }
    return true;
}

void makeRegistry(Registry& registry, const fs::path& root) {
    registry.dir = root / registry.name;
    fs::create_directories(registry.dir);
    if (registry.size.vehicles == 0) return;
    writeRegistry(registry.dir, registry.size, kSeed);
    for (const char* file : kRegistryFiles) registry.allBytes += fileBytes(registry.dir, file);
    for (const char* file : {"categories.txt", "fuels.txt", "models.txt"}) {
        registry.modelBytes += fileBytes(registry.dir, file);
    }
    registry.vehicleBytes = fileBytes(registry.dir, "transports.txt");
}

// Every run in milliseconds of wall time (saves wait for the disk), repeated five times, the
// repetitions of all runs interleaved at random, so that a moment's load on the machine does
// not make a figure or a ratio; the median counts. The plain protocols' runs take seconds
// each and are not repeated.
void registered(benchmark::internal::Benchmark* run, bool repeated) {
    run->Unit(benchmark::kMillisecond)->UseRealTime();
    if (repeated) run->Repetitions(5)->ReportAggregatesOnly(true);
}

void registerRuns() {
    for (const Registry* registry : {&gSmall, &gLarge}) {
        const std::string prefix = std::string(registry->name) + "/";
        const auto reg = std::cref(*registry);
        for (const auto& [table, label] :
             {std::pair{&kVehicles, "vehicles"}, {&kModels, "models"}}) {
            for (Lookups lookups : {Lookups::OneReading, Lookups::Plain}) {
                // The plain protocols on the large registry would take hours.
                if (lookups == Lookups::Plain && registry == &gLarge) continue;
                const std::string how = lookups == Lookups::Plain ? "plain" : "one-reading";
                const auto calls = std::cref(*table);
                registered(benchmark::RegisterBenchmark((prefix + label + "/load/" + how).c_str(),
                                                        benchLoad, reg, calls, lookups),
                           lookups == Lookups::OneReading);
                registered(benchmark::RegisterBenchmark((prefix + label + "/save/" + how).c_str(),
                                                        benchSave, reg, calls, lookups),
                           lookups == Lookups::OneReading);
            }
        }
        registered(benchmark::RegisterBenchmark((prefix + "floor/six-files").c_str(), benchFloor,
                                                reg, readSixFilesOnce, &Registry::allBytes),
                   true);
        registered(benchmark::RegisterBenchmark((prefix + "floor/parse-only").c_str(), benchFloor,
                                                reg, parseSixFilesOnce, &Registry::allBytes),
                   true);
        registered(benchmark::RegisterBenchmark((prefix + "floor/model-files").c_str(), benchFloor,
                                                reg, readModelFilesOnce, &Registry::modelBytes),
                   true);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (fs::temp_directory_path() / "registry-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    int status = 0;
    try {
        makeRegistry(gEmpty, root);
        makeRegistry(gSmall, root);
        makeRegistry(gLarge, root);
        std::printf("Registries (seed %u) in %s:\n", kSeed, root.c_str());
        for (const Registry* r : {&gSmall, &gLarge}) {
            std::printf("  %-5s V=%d M=%d K=%d F=%d I=%d O=%d: %.2f MB in six files\n", r->name,
                        r->size.vehicles, r->size.models, r->size.categories, r->size.fuels,
                        r->size.inspections, r->size.owners, double(r->allBytes) / 1e6);
        }
        if (!savesGiveTheFilesBack(gSmall) || !savesGiveTheFilesBack(gLarge)) {
            status = 1;
        } else {
            std::printf("\n");
            printMemory();
            std::printf("\n");
            std::vector<char*> args(argv, argv + argc);
            std::string interleave = "--benchmark_enable_random_interleaving=true";
            args.insert(args.begin() + 1, interleave.data());  // a later flag still wins
            int count = static_cast<int>(args.size());
            benchmark::Initialize(&count, args.data());
            registerRuns();
            SummaryReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();

            std::printf("\nRatios of times:\n");
            printRatio(reporter, "small: vehicles load, plain / one-reading",
                       "small/vehicles/load/plain", "small/vehicles/load/one-reading", ">= 300",
                       true, 300);
            printRatio(reporter, "small: vehicles save, plain / one-reading",
                       "small/vehicles/save/plain", "small/vehicles/save/one-reading");
            printRatio(reporter, "small: models load, plain / one-reading",
                       "small/models/load/plain", "small/models/load/one-reading");
            printRatio(reporter, "small: models save, plain / one-reading",
                       "small/models/save/plain", "small/models/save/one-reading");
            for (const char* r : {"small", "large"}) {
                const std::string p = std::string(r) + "/";
                const std::string label = std::string(r) + ": ";
                printRatio(reporter, label + "vehicles load, one-reading / floor",
                           p + "vehicles/load/one-reading", p + "floor/six-files",
                           r == std::string("large") ? "<= 1.5" : nullptr, false, 1.5);
                printRatio(reporter, label + "vehicles load, one-reading / parse only",
                           p + "vehicles/load/one-reading", p + "floor/parse-only");
                printRatio(reporter, label + "vehicles save, one-reading / floor",
                           p + "vehicles/save/one-reading", p + "floor/six-files");
                printRatio(reporter, label + "models load, one-reading / model floor",
                           p + "models/load/one-reading", p + "floor/model-files");
                printRatio(reporter, label + "models save, one-reading / model floor",
                           p + "models/save/one-reading", p + "floor/model-files");
            }
            printRates(reporter);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "registry_bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
