// How long the window takes to open on the large registry: the main form created as the
// program creates it (which loads the vehicles table and judges its rows), shown and painted.
// Prints the times of a few openings; run on Qt's offscreen platform when there is no display.

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "RegistryFiles.h"
#include "app/Unit1.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::string pattern = (fs::temp_directory_path() / "registry-window-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const RegistrySize large{100000, 1000, 100, 100, 100000, 100000};
    writeRegistry(dir, large, 20240601);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);

    std::vector<double> seconds;
    int rows = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto form = std::make_unique<TForm1>(nullptr);
        form->DoCreate();
        form->show();
        QApplication::processEvents();
        form->grab();  // paints the whole form once, visible rows of the grid included
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        rows = form->pTable->grid().RowCount();
    }

    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(dir, ignored);

    std::sort(seconds.begin(), seconds.end());
    std::printf(
        "Window on the large registry (%d grid rows): created, loaded, shown and painted "
        "in %.3f s (fastest of %zu), %.3f s (slowest); target under 1 s: %s\n",
        rows, seconds.front(), seconds.size(), seconds.back(),
        seconds.back() < 1.0 ? "met" : "MISSED");
    return 0;
}
