// The window's figures on made-up registries of 100,000 and 1,000,000 vehicles (--quick: the
// first only): opening, table switch, an edit, scrolling, Ctrl+S, the key list of a reference
// cell and the peak memory, each with its goal. Run on Qt's offscreen platform when there is
// no display.

#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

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
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;

    std::string pattern = (fs::temp_directory_path() / "registry-window-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    Report report;
    // The key list takes time quadratic in its keys: it is let run long enough on 100,000
    // vehicles for its figures, and stopped soon on a million, where it would take far longer.
    struct Size {
        const char* label;
        int vehicles;
        double keyListSeconds;
    };
    for (const auto& [label, vehicles, keyListSeconds] :
         {Size{"100k", 100000, 45}, Size{"1M", 1000000, 8}}) {
        if (quick && vehicles > 100000) continue;
        const fs::path dir = root / label;
        fs::create_directories(dir);
        writeRegistry(dir, {vehicles, 1000, 100, 100, vehicles, vehicles}, 20240601);
        double bytes = 0;
        for (const char* file : kRegistryFiles) bytes += double(fileBytes(dir, file));
        std::printf("Window on %s vehicles (%.1f MB in six files)...\n", label, bytes / 1e6);
        std::fflush(stdout);
        addWindowTimes(report, dir, label);
        addChildFigures(report, self, dir, label, bytes, keyListSeconds);
        fs::remove_all(dir);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    report.print("Goals of the window (offscreen Qt; times are medians of 3 runs):");
    return 0;
}
