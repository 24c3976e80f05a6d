#include "WindowFigures.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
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
#include "app/window/JournalKeeping.h"
#include "app/window/Unit1.h"
#include "app/window/parts/FindBar.h"
#include "app/window/parts/WindowSettings.h"
#include "platform/widgets/KeyPopup.h"
#include "platform/widgets/TextCodec.h"
#include "storage/EditJournal.h"
#include "storage/KeyIndex.h"
#include "tables/owners.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
constexpr int kInspectionColumn = 1;  // of the vehicles table
constexpr int kModelColumn = 2;
constexpr int kOwnerColumn = 3;

const char* const kKeysOption = "--child-key-list";
const char* const kPeakOption = "--child-peak-memory";
const char* const kSwitchesOption = "--child-peak-switches";
constexpr int kSwitches = 20;  // through all six tables, as a clerk's day goes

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

void paintGrid(TForm1& form);

// When the grid was first painted with rows in it: its paint event handled, then the clock
// read.
class FirstScreenClock : public QObject {
  public:
    explicit FirstScreenClock(TStringGridView& grid) : grid_(grid) {
        grid_.viewport()->installEventFilter(this);
    }
    ~FirstScreenClock() override {
        if (grid_.viewport() != nullptr) grid_.viewport()->removeEventFilter(this);
    }
    std::optional<Clock::time_point> painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (painted || event->type() != QEvent::Paint || grid_.model()->rowCount() < 2) {
            return false;
        }
        watched->event(event);
        painted = Clock::now();
        return true;
    }

  private:
    TStringGridView& grid_;
};

// How long an opening took until the grid was painted with its first rows, and until the load
// was over, the grid whole; from the form's making.
struct OpenTimes {
    double firstScreenMs = 0;
    double wholeMs = 0;
};

// Opens the window as on a first run: on the vehicles table, whatever an earlier form of the
// run remembered.
std::unique_ptr<TForm1> openForm(OpenTimes* times = nullptr) {
    WindowSettings().clear();
    const auto start = Clock::now();
    auto form = std::make_unique<TForm1>(nullptr);
    std::optional<FirstScreenClock> clock;
    if (times != nullptr) clock.emplace(*form->pTable);
    form->DoCreate();
    if (times != nullptr) times->wholeMs = msSince(start);
    form->show();
    QApplication::processEvents();
    form->grab();  // paints the whole form once, the visible rows of the grid included
    if (times != nullptr) {
        // A load too quick to show its first rows on its way paints them with the rest.
        if (!clock->painted) paintGrid(*form);
        times->firstScreenMs =
            clock->painted
                ? std::chrono::duration<double, std::milli>(*clock->painted - start).count()
                : times->wholeMs;
    }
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

// The selector item of the table kept in file, or -1.
int itemOf(const char* file) {
    for (int k = 0; k < kTableCount; ++k) {
        if (std::strcmp(tableChoice(k).table->file, file) == 0) return k;
    }
    return -1;
}

// Ctrl+V (its action) into the input row of the owners: kPastedRows new owners, each with a
// number no other owner has, as a spreadsheet puts them on the clipboard. The time runs from
// the command to the rows judged and painted.
constexpr int kPastedRows = 100000;
double pasteOwners(TForm1& form) {
    choose(form, itemOf(OwnerTable::kFile));
    paintGrid(form);
    QString text;
    text.reserve(kPastedRows * 40);
    for (int i = 0; i < kPastedRows; ++i) {
        text += QString::fromUtf8("%1\tВладелец %2\tул. Новая, %3\t\t1\n")
                    .arg(90000000 + i)
                    .arg(i)
                    .arg(i % 200);
    }
    QApplication::clipboard()->setText(text);
    form.pTable->goToRow(form.pTable->grid().RowCount() - 1);
    QAction* paste = nullptr;
    for (QAction* action : form.pTable->actions()) {
        if (action->shortcuts().contains(QKeySequence(QKeySequence::Paste))) paste = action;
    }
    if (paste == nullptr) return 0;
    return msOf([&] {
        paste->trigger();
        paintGrid(form);
    });
}

Report::Figure timeFigure(const char* name, const std::string& label, double ms, double goal,
                          const char* note = "median") {
    return {name, label, ms, false, goal, Report::Unit::Milliseconds, note};
}

}  // namespace

void addWindowTimes(Report& report, const fs::path& dir, const WindowRegistry& registry) {
    const InDir in(dir);
    const std::string& label = registry.label;
    const WindowGoals& goals = registry.goals;
    std::vector<double> opens, firstScreens, wholes;
    std::unique_ptr<TForm1> form;
    for (int i = 0; i < kRuns; ++i) {
        form.reset();
        forgetKeyIndexes();  // every opening reads the files, as a program just started does
        OpenTimes times;
        opens.push_back(msOf([&] { form = openForm(&times); }));
        firstScreens.push_back(times.firstScreenMs);
        wholes.push_back(times.wholeMs);
    }
    report.add(timeFigure("open to first paint", label, median(opens), goals.firstPaintMs));
    // The first rows painted while the rest is read.
    report.add(timeFigure("open to a painted first screen", label, median(firstScreens),
                          goals.firstScreenMs));
    report.add(timeFigure("open to the whole table", label, median(wholes), goals.wholeTableMs));
    const int rows = form->pTable->grid().RowCount();

    std::vector<double> switches;
    for (int i = 0; i < kRuns; ++i) {
        choose(*form, 0);
        switches.push_back(msOf([&] {
            choose(*form, kVehiclesItem);
            paintGrid(*form);
        }));
    }
    report.add(timeFigure("table switch (to vehicles)", label, median(switches), goals.switchMs));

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

    // An owner number typed over with another that exists: the repaint names the owner beside
    // every number in sight, each looked up in the kept owners' index.
    std::vector<double> named;
    for (int i = 0; i < kRuns; ++i) {
        const int row = rows / 2 + 500 + i * 1000;
        form->pTable->scrollTo(cellAt(*form, 0, row), QAbstractItemView::PositionAtCenter);
        paintGrid(*form);
        const QVariant other = cellAt(*form, kOwnerColumn, row - 1).data();
        form->pTable->model()->setData(cellAt(*form, kOwnerColumn, row), other);
        named.push_back(msOf([&] { paintGrid(*form); }));
    }
    report.add(timeFigure("owner number edit: repaint with names", label, median(named), 20));
    // The journal's share of an edit on the window's thread: the step encoded as it happens
    // (in the figure above) and handed to the writer when the turn ends; the writer's write
    // and sync are on its own thread.
    std::vector<double> handOvers;
    for (int i = 0; i < kRuns; ++i) {
        const int row = rows / 2 + i * 1000 + 7;
        const QVariant other = cellAt(*form, kModelColumn, row - 1).data();
        form->pTable->model()->setData(cellAt(*form, kModelColumn, row), other);
        handOvers.push_back(msOf([&] { QCoreApplication::processEvents(); }));
    }
    report.add(timeFigure("one edit: end of its step, journal hand-over included", label,
                          median(handOvers), 1));
    // A paste of 100,000 rows at the grid's end, and its journal written and synced after it.
    {
        QString text;
        for (int i = 0; i < 100000; ++i) text += QString("P%1\t%1\n").arg(i);
        form->pTable->setCurrentIndex(QModelIndex());
        const double paste = msOf([&] {
            form->pTable->pasteText(text);
            QCoreApplication::processEvents();
        });
        const double journaled = msOf([&] { form->journal().flush(); });
        report.add({"paste of 100,000 rows", label, paste, false, std::nullopt,
                    Report::Unit::Milliseconds, "once"});
        report.add(timeFigure("journal of that paste written and synced, after it", label,
                              journaled, paste));
        struct stat status {};
        const bool known =
            ::stat(journalPathOf(tableChoice(kVehiclesItem).table->file).c_str(), &status) == 0;
        report.add({"journal size after the edits and the paste (MB)", label,
                    known ? std::optional<double>(static_cast<double>(status.st_size) / 1e6)
                          : std::nullopt,
                    false, std::nullopt, Report::Unit::Ratio, "bounded by the edits"});
        form->undoStack->undo();
        QCoreApplication::processEvents();
    }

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
    report.add(timeFigure("Ctrl+S (vehicles)", label, median(saves), goals.saveMs));
    report.add(timeFigure("re-judge after save (repaint)", label, median(rejudged), 20));

    // The find bar on three digits of a plate, in every column: typed with the filter off
    // (the cursor goes to the next cell holding them), then the filter turned on with them;
    // and the filter's pass for each digit typed in turn with the filter on (what the form
    // does once typing pauses).
    for (QAction* action : form->findChildren<QAction*>()) {
        if (action->shortcuts().contains(QKeySequence(QKeySequence::Find))) action->trigger();
    }
    auto* bar = form->findChild<FindBar*>();
    auto* text = bar ? bar->findChild<QLineEdit*>() : nullptr;
    auto* filter = bar ? bar->findChild<QCheckBox*>() : nullptr;
    if (text && filter) {
        std::vector<double> finds, lookAlikes, filters, keystrokes;
        // A plate as a clerk may type it: Latin letters for the Cyrillic ones that look alike,
        // no blank.
        const auto typedInLatin = [](QString plate) {
            const QString cyrillic = QString::fromUtf8("АВЕКМНОРСТУХ");
            const QString latin = QStringLiteral("ABEKMHOPCTYX");
            for (int at = 0; at < cyrillic.size(); ++at) plate.replace(cyrillic[at], latin[at]);
            return plate.remove(u' ');
        };
        for (int i = 0; i < kRuns; ++i) {
            const QString plate = cellAt(*form, 0, rows / 3 + i * 1000).data().toString();
            finds.push_back(msOf([&] {
                text->setText(plate.mid(1, 3));
                paintGrid(*form);
            }));
            lookAlikes.push_back(msOf([&] {
                text->setText(typedInLatin(plate));
                paintGrid(*form);
            }));
            filters.push_back(msOf([&] {
                filter->setChecked(true);
                paintGrid(*form);
            }));
            filter->setChecked(false);
            paintGrid(*form);
            GridProxy& proxy = form->pTable->gridProxy();
            for (int typed = 1; typed <= 3; ++typed) {
                const std::optional<AnsiString> digits = toAnsiString(plate.mid(1, typed));
                keystrokes.push_back(msOf([&] {
                    proxy.setFilter(CellNeedle(digits.value_or(AnsiString())), -1);
                    paintGrid(*form);
                }));
            }
            proxy.setFilter(CellNeedle(), -1);
            paintGrid(*form);
        }
        report.add(timeFigure("find bar: next cell as a text is typed", label, median(finds), 50));
        report.add(timeFigure("find bar: a plate typed in Latin letters, no blank", label,
                              median(lookAlikes), 50));
        report.add(timeFigure("find bar: filter turned on", label, median(filters), 50));
        report.add(timeFigure("find bar: filter per keystroke", label, median(keystrokes), 50));
    }
    // Once: the rows pasted stay, and a second paste would meet twice as many.
    report.add(timeFigure("paste of 100,000 owners (Ctrl+V into the input row)", label,
                          pasteOwners(*form), 5000, "one run"));
    form.reset();
    forgetKeyIndexes();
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
                     const WindowRegistry& registry, double sixFilesBytes) {
    const std::string& label = registry.label;
    const double limitSeconds = registry.keyListSeconds;
    const std::vector<std::string> keys = childLines(self, kKeysOption, dir, limitSeconds);
    const Reading first = readingOf(keys, "first");
    const Reading open = readingOf(keys, "open");
    const Reading filter = readingOf(keys, "filter");
    char limit[64];
    std::snprintf(limit, sizeof limit, "stopped after %.0f s", limitSeconds);
    report.add({"key list of an inspection cell: first open (made from the file)", label,
                first.value, first.lowerBound, std::nullopt, Report::Unit::Milliseconds,
                first.lowerBound ? limit : "one run"});
    report.add({"key list of an inspection cell: open", label, open.value, open.lowerBound, 50,
                Report::Unit::Milliseconds,
                !open.value       ? "the first open did not end in time"
                : open.lowerBound ? limit
                                  : "median"});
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
    report.add({"window peak memory / six files", label, ratio, false, registry.goals.peakRatio,
                Report::Unit::Ratio, note});

    const Reading walked = readingOf(childLines(self, kSwitchesOption, dir), "peak");
    std::optional<double> walkedRatio;
    if (walked.value) walkedRatio = *walked.value / sixFilesBytes;
    std::snprintf(note, sizeof note, "%.0f MB of the process / %.1f MB of six files",
                  walked.value.value_or(0) / 1e6, sixFilesBytes / 1e6);
    report.add({"window peak memory after 20 table switches / six files", label, walkedRatio, false,
                registry.goals.peakAfterSwitches, Report::Unit::Ratio, note});
}

namespace {

// The open editor of cell, if any.
QLineEdit* openEditor(TForm1& form, const QModelIndex& cell) {
    return qobject_cast<QLineEdit*>(form.pTable->indexWidget(cell));
}

// A key typed as the user types it: pressed and released where the focus is.
void typeKey(QWidget* target, QChar typed) {
    const auto key = static_cast<Qt::Key>(typed.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(typed));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(typed));
    QApplication::sendEvent(target, &release);
}

// Opens the key list of an inspection cell in the middle of the table twice (the first time
// it is made from the file), then types a key into it one digit at a time as key events;
// prints "first MS", "open MS" and "filter MS" (the median per keystroke, the list filtered
// and painted). Work that is still running after the limit is reported as "first> MS",
// "open> MS" or "filter> MS" and ended.
int keyListChild(double limitSeconds) {
    std::unique_ptr<TForm1> form = openForm();
    const int row = form->pTable->grid().RowCount() / 2;
    const QModelIndex cell = cellAt(*form, kInspectionColumn, row);
    const QString key = cell.data().toString();

    // Static: the watchdog may still look at them while the process ends.
    static std::atomic<int> stage{0};  // 0 first open, 1 open, 2 filtering, 3 done
    static std::atomic<double> stageStartMs{0};
    const auto start = Clock::now();
    std::thread([start, limitSeconds] {
        const auto deadline = start + std::chrono::duration<double>(limitSeconds);
        while (Clock::now() < deadline) {
            if (stage.load() == 3) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const int at = stage.load();
        if (at == 3) return;
        const char* const names[] = {"first", "open", "filter"};
        std::printf("%s> %.0f\n", names[at], msSince(start) - stageStartMs);
        std::fflush(stdout);
        std::_Exit(0);
    }).detach();

    // Open to the list painted under the editor.
    const auto openList = [&] {
        form->pTable->setCurrentIndex(cell);
        form->pTable->edit(cell);
        QApplication::processEvents();  // the list follows the editor from the event loop
        if (KeyPopup* popup = KeyPopup::of(openEditor(*form, cell))) popup->grab();
    };
    std::printf("first %.3f\n", msOf(openList));
    std::fflush(stdout);
    form->pTable->commitEdit();
    QApplication::processEvents();
    stageStartMs = msSince(start);
    stage = 1;
    std::vector<double> opens;
    for (int i = 0; i < kRuns; ++i) {
        form->pTable->commitEdit();
        QApplication::processEvents();
        opens.push_back(msOf(openList));
    }
    std::printf("open %.3f\n", median(opens));
    std::fflush(stdout);
    QLineEdit* editor = openEditor(*form, cell);
    KeyPopup* popup = KeyPopup::of(editor);
    if (!popup) {
        stage = 3;
        return 0;  // no list to filter: the figure stays n/a
    }
    editor->clear();
    stageStartMs = msSince(start);
    stage = 2;
    std::vector<double> keystrokes;
    for (const QChar digit : key) {
        keystrokes.push_back(msOf([&] {
            typeKey(editor, digit);
            QApplication::processEvents();
            popup->grab();
        }));
    }
    stage = 3;
    if (!keystrokes.empty()) std::printf("filter %.3f\n", median(keystrokes));
    return 0;
}

// Opens the window, then (switches > 0) chooses that many tables in turn, each one painted,
// going through all six; prints "peak BYTES": the highest resident set of this process.
int peakMemoryChild(int switches) {
    const std::unique_ptr<TForm1> form = openForm();
    for (int i = 0; i < switches; ++i) {
        choose(*form, (kVehiclesItem + 1 + i) % kTableCount);
        paintGrid(*form);
    }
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
    const bool walk = std::strcmp(argv[1], kSwitchesOption) == 0;
    if (!keys && !peak && !walk) return -1;
    const InDir in(argv[2]);
    if (keys) return keyListChild(std::stod(argv[3]));
    return peakMemoryChild(walk ? kSwitches : 0);
}
