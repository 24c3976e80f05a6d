// The window's figures on made-up registries of 100,000 and 1,000,000 vehicles (--quick: the
// first only; --huge: also ten million, about 1.7 GB of files): opening, table switch, an
// edit, scrolling, Ctrl+S, the key list of a reference cell and the peak memory, each with its
// goal. Run on Qt's offscreen platform when there is no display.

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RegistryFiles.h"
#include "Report.h"
#include "WindowFigures.h"
#include "app/LargeBlocks.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    mapLargeBlocksApart();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Settings of this run alone: the window opens on the vehicles in every process, and the
    // user's own settings are left alone.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    if (const int status = childMain(argc, argv); status >= 0) return status;
    bool quick = false;
    bool huge = false;
    for (int i = 1; i < argc; ++i) {
        quick = quick || std::strcmp(argv[i], "--quick") == 0;
        huge = huge || std::strcmp(argv[i], "--huge") == 0;
    }

    std::string pattern = (fs::temp_directory_path() / "registry-window-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    Report report;
    // Every registry goes through the same figures; a goal of a figure whose work grows with
    // the table may differ by size. At ten million vehicles the first screen may take 0.3 s
    // and the whole table ten times what it takes at a million: six seconds to open it (and so
    // to the form's first paint, which waits for the load), to save it and, as the open, to
    // switch to it.
    WindowGoals country;
    country.firstPaintMs = 6000;
    country.firstScreenMs = 300;
    country.wholeTableMs = 6000;
    country.switchMs = 6000;
    country.saveMs = 6000;
    const std::vector<WindowRegistry> registries{
        {"100k", 100000, 1000, 45, {}},
        {"1M", 1000000, 1000, 8, {}},
        {"10M", 10000000, 10000, 8, country},
    };
    for (const WindowRegistry& registry : registries) {
        const bool wanted = registry.vehicles >= 10000000 ? huge
                            : registry.vehicles > 100000  ? !quick
                                                          : true;
        if (!wanted) continue;
        const fs::path dir = root / registry.label;
        fs::create_directories(dir);
        const int vehicles = registry.vehicles;
        const auto start = std::chrono::steady_clock::now();
        writeRegistry(dir, {vehicles, registry.models, 100, 100, vehicles, vehicles}, 20240601);
        const std::chrono::duration<double> made = std::chrono::steady_clock::now() - start;
        double bytes = 0;
        for (const char* file : kRegistryFiles) bytes += double(fileBytes(dir, file));
        std::printf("Window on %s vehicles (%.1f MB in six files, made in %.1f s)...\n",
                    registry.label.c_str(), bytes / 1e6, made.count());
        std::fflush(stdout);
        addWindowTimes(report, dir, registry);
        // What the window freed goes back to the system before the children take theirs: on
        // the largest registry it is gigabytes.
        ::malloc_trim(0);
        addChildFigures(report, self, dir, registry, bytes);
        fs::remove_all(dir);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    report.print("Goals of the window (offscreen Qt; times are medians of 3 runs):");
    return 0;
}
