#include "WindowFigures.h"

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/TableChoices.h"
#include "app/Unit1.h"
#include "app/WindowSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
constexpr int kInspectionColumn = 1;  // of the vehicles table
constexpr int kModelColumn = 2;

const char* const kKeysOption = "--child-key-list";
const char* const kPeakOption = "--child-peak-memory";

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <class Work>
double msOf(Work work) {
    const auto start = Clock::now();
    work();
    return msSince(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Works in dir while it lives, since the tables find their files by bare name.
class InDir {
  public:
    explicit InDir(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
    ~InDir() { fs::current_path(previous_); }
    InDir(const InDir&) = delete;
    InDir& operator=(const InDir&) = delete;

  private:
    fs::path previous_;
};

// Opens the window on the vehicles table, whatever table an earlier run left it on.
std::unique_ptr<TForm1> openForm() {
    WindowSettings().setTable(kVehiclesItem);
    auto form = std::make_unique<TForm1>(nullptr);
    form->DoCreate();
    form->show();
    QApplication::processEvents();
    form->grab();  // paints the whole form once, the visible rows of the grid included
    return form;
}

// What the user does when picking item k in the drop-down list.
void choose(TForm1& form, int k) {
    form.cmbSelect->setCurrentIndex(k);
    emit form.cmbSelect->activated(k);
}

// Paints what the grid shows now, judging the rows shown that are not judged yet.
void paintGrid(TForm1& form) {
    QApplication::processEvents();
    form.pTable->viewport()->grab();
}

QModelIndex cellAt(TForm1& form, int col, int row) { return form.pTable->model()->index(row, col); }

Report::Figure timeFigure(const char* name, const std::string& label, double ms, double goal,
                          const char* note = "median") {
    return {name, label, ms, false, goal, Report::Unit::Milliseconds, note};
}

}  // namespace

void addWindowTimes(Report& report, const fs::path& dir, const std::string& label) {
    const InDir in(dir);
    std::vector<double> opens;
    std::unique_ptr<TForm1> form;
    for (int i = 0; i < kRuns; ++i) {
        form.reset();
        opens.push_back(msOf([&] { form = openForm(); }));
    }
    report.add(timeFigure("open to first paint", label, median(opens), 1500));
    const int rows = form->pTable->grid().RowCount();

    std::vector<double> switches;
    for (int i = 0; i < kRuns; ++i) {
        choose(*form, 0);
        switches.push_back(msOf([&] {
            choose(*form, kVehiclesItem);
            paintGrid(*form);
        }));
    }
    report.add(timeFigure("table switch (to vehicles)", label, median(switches), 1500));

    // Edits in the middle of the table, on rows painted (and so judged) before: a model name
    // replaced by the one of the row above, which resolves.
    std::vector<double> edits, judging, repaints;
    for (int i = 0; i < kRuns; ++i) {
        const int row = rows / 2 + i * 1000;
        form->pTable->scrollTo(cellAt(*form, 0, row), QAbstractItemView::PositionAtCenter);
        paintGrid(*form);
        const QVariant other = cellAt(*form, kModelColumn, row - 1).data();
        edits.push_back(
            msOf([&] { form->pTable->model()->setData(cellAt(*form, kModelColumn, row), other); }));
        judging.push_back(msOf([&] { cellAt(*form, 0, row).data(Qt::ToolTipRole); }));
        repaints.push_back(msOf([&] { paintGrid(*form); }));
    }
    report.add(timeFigure("one edit: judging its row", label, median(judging), 1));
    report.add(timeFigure("one edit: repaint", label, median(repaints), 20));
    report.add({"one edit: grid, model and edit tracking", label, median(edits), false,
                std::nullopt, Report::Unit::Milliseconds, "median"});

    std::vector<double> scrolls;
    for (int i = 0; i < kRuns; ++i) {
        const int row = rows / 5 + i * (rows / 5);  // rows no paint has judged yet
        scrolls.push_back(msOf([&] {
            form->pTable->scrollTo(cellAt(*form, 0, row), QAbstractItemView::PositionAtTop);
            paintGrid(*form);
        }));
    }
    report.add(timeFigure("scroll batch into rows not judged", label, median(scrolls), 20));

    std::vector<double> saves, rejudged;
    for (int i = 0; i < kRuns; ++i) {
        // The save only forgets the marks; the paint after it judges the rows shown again.
        saves.push_back(msOf([&] { form->pBtnSaveClick(form->pBtnSave); }));
        rejudged.push_back(msOf([&] { paintGrid(*form); }));
    }
    report.add(timeFigure("Ctrl+S (vehicles)", label, median(saves), 2000));
    report.add(timeFigure("re-judge after save (repaint)", label, median(rejudged), 20));
    form.reset();
}

namespace {

// Runs this program again as a child with option on dir, and gives the lines it prints.
std::vector<std::string> childLines(const std::string& self, const char* option,
                                    const fs::path& dir, double limitSeconds = 0) {
    const std::string command =
        "'" + self + "' " + option + " '" + dir.string() + "' " + std::to_string(limitSeconds);
    std::vector<std::string> lines;
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child) return lines;
    char line[256];
    while (std::fgets(line, sizeof line, child)) {
        lines.emplace_back(line, std::strcspn(line, "\n"));
    }
    ::pclose(child);
    return lines;
}

// The value after "name " in lines, and whether it was given as a bound ("name> value").
struct Reading {
    std::optional<double> value;
    bool lowerBound = false;
};
Reading readingOf(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines) {
        if (line.rfind(name + " ", 0) == 0) return {std::stod(line.substr(name.size() + 1))};
        if (line.rfind(name + "> ", 0) == 0) return {std::stod(line.substr(name.size() + 2)), true};
    }
    return {};
}

}  // namespace

void addChildFigures(Report& report, const std::string& self, const fs::path& dir,
                     const std::string& label, double sixFilesBytes, double limitSeconds) {
    const std::vector<std::string> keys = childLines(self, kKeysOption, dir, limitSeconds);
    const Reading open = readingOf(keys, "open");
    const Reading filter = readingOf(keys, "filter");
    char limit[64];
    std::snprintf(limit, sizeof limit, "stopped after %.0f s", limitSeconds);
    report.add({"key list of an inspection cell: open", label, open.value, open.lowerBound, 50,
                Report::Unit::Milliseconds, open.lowerBound ? limit : "one run"});
    report.add({"key list: filter per keystroke", label, filter.value, filter.lowerBound, 50,
                Report::Unit::Milliseconds,
                !filter.value       ? "the list did not open in time"
                : filter.lowerBound ? limit
                                    : "median"});

    const Reading peak = readingOf(childLines(self, kPeakOption, dir), "peak");
    std::optional<double> ratio;
    if (peak.value) ratio = *peak.value / sixFilesBytes;
    char note[96];
    std::snprintf(note, sizeof note, "%.0f MB of the process / %.1f MB of six files",
                  peak.value.value_or(0) / 1e6, sixFilesBytes / 1e6);
    report.add(
        {"window peak memory / six files", label, ratio, false, 2.5, Report::Unit::Ratio, note});
}

namespace {

// Opens the key list of an inspection cell in the middle of the table, then types a key into
// it one letter at a time; prints "open MS" and "filter MS" (the median per keystroke). Work
// that is still running after the limit is reported as "open> MS" or "filter> MS" and ended.
int keyListChild(double limitSeconds) {
    std::unique_ptr<TForm1> form = openForm();
    const int row = form->pTable->grid().RowCount() / 2;
    const QModelIndex cell = cellAt(*form, kInspectionColumn, row);
    const QString key = cell.data().toString();

    // Static: the watchdog may still look at them while the process ends.
    static std::atomic<int> stage{0};  // 0 opening, 1 filtering, 2 done
    static std::atomic<double> stageStartMs{0};
    const auto start = Clock::now();
    std::thread([start, limitSeconds] {
        const auto deadline = start + std::chrono::duration<double>(limitSeconds);
        while (Clock::now() < deadline) {
            if (stage.load() == 2) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const int at = stage.load();
        if (at == 2) return;
        std::printf("%s> %.0f\n", at == 0 ? "open" : "filter", msSince(start) - stageStartMs);
        std::fflush(stdout);
        std::_Exit(0);
    }).detach();

    form->pTable->setCurrentIndex(cell);
    const double openMs = msOf([&] {
        form->pTable->edit(cell);
        QApplication::processEvents();  // the list pops up from the event loop
    });
    std::printf("open %.3f\n", openMs);
    std::fflush(stdout);
    auto* editor = form->pTable->findChild<QLineEdit*>();
    QCompleter* completer = editor ? editor->completer() : nullptr;
    if (!completer) {
        stage = 2;
        return 0;  // no list to filter: the figure stays n/a
    }
    stageStartMs = msSince(start);
    stage = 1;
    std::vector<double> keystrokes;
    for (qsizetype typed = 1; typed <= key.size(); ++typed) {
        keystrokes.push_back(msOf([&] {
            completer->setCompletionPrefix(key.left(typed));
            completer->completionCount();
        }));
    }
    stage = 2;
    if (!keystrokes.empty()) std::printf("filter %.3f\n", median(keystrokes));
    return 0;
}

// Opens the window and prints "peak BYTES": the highest resident set of this process.
int peakMemoryChild() {
    const std::unique_ptr<TForm1> form = openForm();
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::printf("peak %.0f\n", std::stod(line.substr(6)) * 1024);
            return 0;
        }
    }
    return 1;
}

}  // namespace

int childMain(int argc, char** argv) {
    if (argc != 4) return -1;
    const bool keys = std::strcmp(argv[1], kKeysOption) == 0;
    const bool peak = std::strcmp(argv[1], kPeakOption) == 0;
    if (!keys && !peak) return -1;
    const InDir in(argv[2]);
    return keys ? keyListChild(std::stod(argv[3])) : peakMemoryChild();
}
