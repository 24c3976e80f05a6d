// Loads and saves of the vehicles and models tables on made-up registries, with one reading
// per referenced file and with the plain protocols (every lookup reads its file anew), against
// the floor (Floor.h): the least a vehicles load or save must do, taken in the same run. Prints
// the figures, their ratios and goals, and the memory that the vehicles table takes in the
// grid. --quick leaves out the registry of a million vehicles and the plain protocols' runs;
// --huge adds one of ten million (about 1.7 GB of files).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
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

#include "Floor.h"
#include "MemoryUse.h"
#include "RegistryFiles.h"
#include "Report.h"
#include "storage/KeyIndex.h"
#include "storage/ReadingScopeTesting.h"
#include "tables/models.h"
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
Registry gLarge{"100k", {100000, 1000, 100, 100, 100000, 100000}, {}};
Registry gHuge{"1M", {1000000, 1000, 100, 100, 1000000, 1000000}, {}};
Registry gCountry{"10M", {10000000, 10000, 100, 100, 10000000, 10000000}, {}};
Registry gEmpty{"empty", {0, 0, 0, 0, 0, 0}, {}};  // no files at all: what a load costs alone
bool gQuick = false;       // --quick: no registry of a million vehicles, no plain protocols
bool gCountryToo = false;  // --huge: the registry of ten million vehicles as well

// The registries that are measured, small ones first.
std::vector<Registry*> measured() {
    std::vector<Registry*> registries{&gSmall, &gLarge};
    if (!gQuick) registries.push_back(&gHuge);
    if (gCountryToo) registries.push_back(&gCountry);
    return registries;
}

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
        // Each run reads the referenced files as the first load of a session does, not
        // sparing itself that with the key indexes the run before kept.
        state.PauseTiming();
        forgetKeyIndexes();
        ::malloc_trim(0);
        state.ResumeTiming();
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
        state.PauseTiming();
        forgetKeyIndexes();
        state.ResumeTiming();
        if (!table.table.save(grid)) state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(registry.*table.bytes));
}

// The processors this thread may run on.
cpu_set_t allowedProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) CPU_SET(0, &allowed);
    return allowed;
}

// While it lives, this thread runs on one processor only, the first it may run on: a load then
// reads on this thread alone, as on a machine of one processor.
class OnOneProcessor {
  public:
    OnOneProcessor() : previous_(allowedProcessors()) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &previous_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneProcessor() { ::sched_setaffinity(0, sizeof previous_, &previous_); }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

  private:
    cpu_set_t previous_;
};

int processors() {
    const cpu_set_t allowed = allowedProcessors();
    return CPU_COUNT(&allowed);
}

// The vehicles load with one reading per referenced file, on one processor.
void benchLoadOnOneProcessor(benchmark::State& state, const Registry& registry) {
    const OnOneProcessor one;
    benchLoad(state, registry, kVehicles, Lookups::OneReading);
}

// The floor of a vehicles load: Floor.h's load of the six files.
void benchFloorLoad(benchmark::State& state, const Registry& registry) {
    const InRegistry in(registry);
    for (auto _ : state) {
        const FloorGrid grid = floorLoadVehicles();
        benchmark::DoNotOptimize(grid.rows());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(registry.allBytes));
}

// The floor of a vehicles save, of the cells of the floor's load, to a file of its own.
void benchFloorSave(benchmark::State& state, const Registry& registry) {
    const InRegistry in(registry);
    const FloorGrid grid = floorLoadVehicles();
    for (auto _ : state) {
        if (floorSaveVehicles(grid, "floor-transports.txt") < 0) {
            state.SkipWithError("the floor's save failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(registry.allBytes));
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
    for (const Registry* registry : measured()) {
        for (const char* run :
             {"vehicles/load/one-reading", "vehicles/load/one-processor", "vehicles/load/plain",
              "vehicles/save/one-reading",
              "vehicles/save/plain", "models/load/one-reading", "models/load/plain",
              "models/save/one-reading", "models/save/plain", "floor/load", "floor/save"}) {
            const std::string name = std::string(registry->name) + "/" + run;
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
        auto grid = std::make_shared<TStringGrid>(columnCount<TransportTable>(), 1);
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
    std::vector<const Registry*> registries{&gEmpty};
    for (const Registry* r : measured()) registries.push_back(r);
    for (const Registry* r : registries) {
        const MemoryGrowth g = gridMemory(*r);
        if (r == &gEmpty) none = g;
        std::printf("  %-6s %9.2f MB %11.2f MB %11.2f MB %11.2f MB\n", r->name,
                    mb(double(r->allBytes)), mb(double(g.resident)), mb(double(g.heapInUse)),
                    mb(double(g.peakResident)));
        if (r == &gEmpty || r == &gSmall) continue;
        const double bytes = double(r->allBytes);
        std::printf(
            "  %s, less what the empty registry takes, per byte of the six files: "
            "kept %.2fx, peak %.2fx (transports.txt alone: kept %.2fx)\n",
            r->name, double(g.resident - none.resident) / bytes,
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

// The floor must do the same job as the load and the save: the same cells, row for row, and
// the same bytes written.
bool floorDoesTheSameJob(const TStringGrid& loaded) {
    const FloorGrid floor = floorLoadVehicles();
    if (floor.rows() + 1 != loaded.RowCount()) {
        std::fprintf(stderr, "the floor gives %d rows, the load %d and the input row\n",
                     floor.rows(), loaded.RowCount() - 1);
        return false;
    }
    for (int row = 0; row < floor.rows(); ++row) {
        for (int col = 0; col < FloorGrid::kColumns; ++col) {
            if (floor.cell(col, row) != loaded.Cells(col, row).str()) {
                std::fprintf(stderr, "the floor's cell %d of row %d differs from the load's\n", col,
                             row);
                return false;
            }
        }
    }
    const int written = floorSaveVehicles(floor, "floor-transports.txt");
    if (written != floor.rows() ||
        bytesOf("floor-transports.txt") != bytesOf(TransportTable::kFile)) {
        std::fprintf(stderr, "the floor's save does not write what the save writes\n");
        return false;
    }
    return true;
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
        if (table == &kVehicles.table && !floorDoesTheSameJob(grid)) {
            std::fprintf(stderr, "%s: the floor does another job than the program\n",
                         registry.name);
            return false;
        }
    }
    return true;
}

// The goals of loads and saves: ratios against the floor of the same run, and the times they
// are taken from.
void printGoals(const SummaryReporter& figures) {
    Report report;
    for (const Registry* r : measured()) {
        if (r == &gSmall) continue;
        const std::string p = std::string(r->name) + "/";
        const auto* floorLoad = figures.figure(p + "floor/load");
        const auto* floorSave = figures.figure(p + "floor/save");
        const auto* load = figures.figure(p + "vehicles/load/one-reading");
        const auto* save = figures.figure(p + "vehicles/save/one-reading");
        const auto ratio = [](const SummaryReporter::Figure* a, const SummaryReporter::Figure* b) {
            return a && b ? std::optional<double>(a->seconds / b->seconds) : std::nullopt;
        };
        const auto ms = [](const SummaryReporter::Figure* f) {
            return f ? std::optional<double>(f->seconds * 1e3) : std::nullopt;
        };
        const auto of = [&](const SummaryReporter::Figure* a, const SummaryReporter::Figure* b) {
            if (!a || !b) return std::string("not run");
            char note[80];
            std::snprintf(note, sizeof note, "(%.0f ms / %.0f ms)", a->seconds * 1e3,
                          b->seconds * 1e3);
            return std::string(note);
        };
        report.add({"vehicles load / floor load", r->name, ratio(load, floorLoad), false, 1.5,
                    Report::Unit::Ratio, of(load, floorLoad)});
        report.add({"vehicles save / floor save", r->name, ratio(save, floorSave), false, 1.5,
                    Report::Unit::Ratio, of(save, floorSave)});
        // Reading in parallel: on four processors or more, a large registry loads in half the
        // time the single-threaded floor takes; on one, as fast as it always did.
        const auto* oneProcessor = figures.figure(p + "vehicles/load/one-processor");
        const int cores = processors();
        const bool parallelGoal = r == &gHuge && cores >= 4;
        report.add({"vehicles load on " + std::to_string(cores) +
                        (cores == 1 ? " processor" : " processors") + " / floor load",
                    r->name, ratio(load, floorLoad), false,
                    parallelGoal ? std::optional<double>(0.5) : std::nullopt, Report::Unit::Ratio,
                    of(load, floorLoad) + (cores < 4 ? " (goal needs 4 processors)" : "")});
        report.add({"vehicles load on 1 processor / floor load", r->name,
                    ratio(oneProcessor, floorLoad), false, 1.5, Report::Unit::Ratio,
                    of(oneProcessor, floorLoad)});
        for (const auto& [name, f] : {std::pair{"vehicles load", load},
                                      {"vehicles load on 1 processor", oneProcessor},
                                      {"vehicles save", save},
                                      {"floor load", floorLoad},
                                      {"floor save", floorSave}}) {
            report.add({name, r->name, ms(f), false, std::nullopt, Report::Unit::Milliseconds,
                        f ? "median" : "not run"});
        }
    }
    report.print("Goals of loads and saves (medians of interleaved runs):");
}

void makeRegistry(Registry& registry, const fs::path& root) {
    registry.dir = root / registry.name;
    fs::create_directories(registry.dir);
    if (registry.size.vehicles == 0) return;
    writeRegistry(registry.dir, registry.size, kSeed);
    for (const char* file : kRegistryFiles) registry.allBytes += fileBytes(registry.dir, file);
    for (const char* file : {CategoryTable::kFile, FuelTable::kFile, ModelTable::kFile}) {
        registry.modelBytes += fileBytes(registry.dir, file);
    }
    registry.vehicleBytes = fileBytes(registry.dir, TransportTable::kFile);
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
    for (const Registry* registry : measured()) {
        const std::string prefix = std::string(registry->name) + "/";
        const auto reg = std::cref(*registry);
        for (const auto& [table, label] :
             {std::pair{&kVehicles, "vehicles"}, {&kModels, "models"}}) {
            for (Lookups lookups : {Lookups::OneReading, Lookups::Plain}) {
                // The plain protocols on the large registries would take hours.
                if (lookups == Lookups::Plain && (registry != &gSmall || gQuick)) continue;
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
        registered(benchmark::RegisterBenchmark((prefix + "vehicles/load/one-processor").c_str(),
                                                benchLoadOnOneProcessor, reg),
                   true);
        registered(
            benchmark::RegisterBenchmark((prefix + "floor/load").c_str(), benchFloorLoad, reg),
            true);
        registered(
            benchmark::RegisterBenchmark((prefix + "floor/save").c_str(), benchFloorSave, reg),
            true);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--quick") {
            gQuick = true;
        } else if (std::string(argv[i]) == "--huge") {
            gCountryToo = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    std::string pattern = (fs::temp_directory_path() / "registry-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    int status = 0;
    try {
        makeRegistry(gEmpty, root);
        for (Registry* r : measured()) makeRegistry(*r, root);
        std::printf("Registries (seed %u) in %s:\n", kSeed, root.c_str());
        for (const Registry* r : measured()) {
            std::printf("  %-5s V=%d M=%d K=%d F=%d I=%d O=%d: %.2f MB in six files\n", r->name,
                        r->size.vehicles, r->size.models, r->size.categories, r->size.fuels,
                        r->size.inspections, r->size.owners, double(r->allBytes) / 1e6);
        }
        bool same = true;
        for (const Registry* r : measured()) same = same && savesGiveTheFilesBack(*r);
        // The key indexes those kept would be let go in the children that measure memory,
        // each load there reading other files, and make the growth they report negative.
        forgetKeyIndexes();
        if (!same) {
            status = 1;
        } else {
            std::printf("\n");
            printMemory();
            std::printf("\n");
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
            printRates(reporter);
            printGoals(reporter);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "registry_bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
