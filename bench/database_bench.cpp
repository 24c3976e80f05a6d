// A registry in PostgreSQL beside the same registry in a folder: the vehicles table's load and
// save at 100,000 and 1,000,000 vehicles (--quick: 100,000 only), on a local server the
// benchmark starts itself (the tests' own, PgServer.h), with the goal that each takes at most
// three times the file's. The file save writes the whole file whatever changed; the database
// save is of a thousand changed vehicles, as a clerk's is, and a save that changes every row
// is printed beside it. Times are the best of 3 runs; the machine's cores and its load when
// the run began are printed with them, since a shared machine's figures move with its load.
// The server is set up as the tests' is: no fsync, asynchronous commits and no full-page
// writes, since nothing it holds need outlive the run; the WAL is written as on a server that
// archives it (wal_level replica), the level a backup by continuous archiving needs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "PgServer.h"
#include "RegistryFiles.h"
#include "Report.h"
#include "db/DatabaseTable.h"
#include "db/Schema.h"
#include "db/Transfer.h"

namespace fs = std::filesystem;

namespace {

// first, when given, is set to the first run's time.
double bestOf3(const std::function<void()>& work, double* first = nullptr) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        if (run == 0 && first != nullptr) *first = took.count();
    }
    return best;
}

// "15 cores, load average 4.20": what the figures were measured on.
std::string machine() {
    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    loadavg >> load;
    return std::to_string(std::thread::hardware_concurrency()) + " cores, load average " +
           (load.empty() ? std::string("unknown") : load);
}

// A plate no vehicle of the generated registry has: a Cyrillic letter, the run, the row.
std::string plate(char letter, int run, int row) {
    std::string text(1, letter);
    text += std::to_string(run);
    text += '-';
    text += std::to_string(row);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const std::string measuredOn = machine();
    PgServer server;
    if (const std::string failure = server.start(); !failure.empty()) {
        std::fprintf(stderr, "database_bench: %s\n", failure.c_str());
        return 1;
    }
    const fs::path root = fs::temp_directory_path() / "registry-database-bench";
    const fs::path previous = fs::current_path();
    Report report;
    const TableInfo& vehicles = *tableInfoOf<TransportTable>();
    for (const auto& [label, count] : {std::pair{"100k", 100000}, std::pair{"1M", 1000000}}) {
        if (quick && count > 100000) continue;
        const fs::path dir = root / label;
        fs::create_directories(dir);
        writeRegistry(dir, {count, 1000, 100, 100, count, count}, 20240601);
        fs::current_path(dir);
        std::printf("Database and folder on %s vehicles...\n", label);
        std::fflush(stdout);

        TStringGrid grid(vehicles.columnCount(), 1);
        const double fileLoad = bestOf3([&] { (void)vehicles.loadOutcome(grid); });
        const double fileSave = bestOf3([&] { (void)vehicles.saveOutcome(grid, ReplaceOptions{}); });

        std::string error;
        auto db = Connection::open(server.freshDatabase(), error);
        if (!db || initDatabase(*db) || !importFolder(*db, ".").ok()) {
            std::fprintf(stderr, "database_bench: cannot make the database: %s\n", error.c_str());
            return 1;
        }
        const DatabaseTable& table = databaseTableOf(vehicles);
        std::int64_t version = 0;
        // The first load reads the keys of the referenced tables; the later ones, as later
        // loads and saves on the same connection, use them again while those tables stay at
        // their versions, as the file's loads use the key indexes of unchanged files again.
        double dbFirstLoad = 0;
        const double dbLoad =
            bestOf3([&] { version = table.load(*db, grid).version; }, &dbFirstLoad);
        // A clerk's save: a thousand vehicles' plates changed since the last load or save (a
        // tenth of a percent of a million), the rows that differ written; then a save after
        // every plate changed, which writes the table whole.
        constexpr int kChanged = 1000;
        const int rows = grid.RowCount() - 1;
        double dbSave = 1e300;
        for (int run = 0; run < 3; ++run) {
            for (int k = 0; k < kChanged; ++k) {
                const int row = static_cast<int>(static_cast<long long>(k) * rows / kChanged) + run;
                grid.setCells(TransportTable::Plate, std::min(row, rows - 1),
                              plate('\xC1', run, row));
            }
            const auto start = std::chrono::steady_clock::now();
            version = table.save(*db, grid, version).version;
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            dbSave = std::min(dbSave, took.count());
        }
        // The rows those saves changed are stored apart from the others, and a load puts them
        // back in order.
        const double dbLoadAfterChanges = bestOf3([&] { version = table.load(*db, grid).version; });
        double dbWholeSave = 1e300;
        for (int run = 0; run < 3; ++run) {
            for (int row = 0; row < rows; ++row) {
                grid.setCells(TransportTable::Plate, row, plate('\xC2', run, row));
            }
            const auto start = std::chrono::steady_clock::now();
            version = table.save(*db, grid, version).version;
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            dbWholeSave = std::min(dbWholeSave, took.count());
        }

        report.add({"database load / file load", label, dbLoad / fileLoad, false, 3.0, Report::Unit::Ratio, ""});
        report.add({"database save / file save", label, dbSave / fileSave, false, 3.0, Report::Unit::Ratio, ""});
        report.add({"vehicles file load", label, fileLoad, false, {}, Report::Unit::Milliseconds, ""});
        report.add({"vehicles file save", label, fileSave, false, {}, Report::Unit::Milliseconds, ""});
        report.add({"vehicles database load", label, dbLoad, false, {}, Report::Unit::Milliseconds, ""});
        report.add({"vehicles database first load", label, dbFirstLoad, false, {},
                    Report::Unit::Milliseconds, "reads the referenced tables' keys too"});
        report.add({"vehicles database save", label, dbSave, false, {}, Report::Unit::Milliseconds,
                    "1,000 vehicles changed: writes those, keeps the rows they replace"});
        report.add({"database load after saves of changes / file load", label,
                    dbLoadAfterChanges / fileLoad, false, 3.0, Report::Unit::Ratio, ""});
        report.add({"database save of every row / file save", label, dbWholeSave / fileSave, false,
                    {}, Report::Unit::Ratio, ""});
        report.add({"vehicles database save of every row", label, dbWholeSave, false, {},
                    Report::Unit::Milliseconds, "keeps the replaced table as a version"});
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    server.stop();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    const std::string title = "Goals of a registry in PostgreSQL (local server, Unix socket; best of 3 runs; " +
                              measuredOn + " at the start):";
    report.print(title.c_str());
    return 0;
}
