/*
 * Asks for a database target, opens it, and turns saves reported by the database into messages and
 * fresh row checks. The dialog only emits the chosen target; connectTo opens a place without
 * adopting it, and follow makes a place current and starts its watch. From then on savedHere
 * records the versions this window wrote, and savedElsewhere checks each reported save against
 * that record and against the version the grid was loaded from.
 */
#include "app/window/DatabaseSession.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>

#include "app/TableChoices.h"
#include "app/window/RowWarnings.h"
#include "app/window/SaveMerge.h"
#include "app/window/TableSession.h"
#include "app/window/parts/DatabaseWatch.h"
#include "app/window/parts/StatusLine.h"
#include "db/DatabasePlace.h"

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(DatabaseSession)
};
}  // namespace

namespace {

// A table missing from the choices is named by its file instead, so the message still names
// something.
QString itemOf(const TableInfo* table) {
    for (int k = 0; k < kTableCount; ++k) {
        if (tableChoice(k).table == table) return QString::fromUtf8(tableChoice(k).item);
    }
    return QString::fromUtf8(table->file);
}

}  // namespace

DatabaseSession::DatabaseSession(const Parts& parts)
    : window_(parts.window),
      session_(parts.session),
      merge_(parts.merge),
      warnings_(parts.warnings),
      status_(parts.status),
      open_(new QAction(Text::tr("Открыть &базу данных…"), &parts.window)) {
    open_->setToolTip(Text::tr("Реестр на сервере PostgreSQL, общий для многих клерков"));
    connect(open_, &QAction::triggered, this, &DatabaseSession::ask);
    connect(&session_, &TableSession::saved, this, [this](int k, bool) { savedHere(k); });
}

// Defined here because the header only forward-declares DatabaseWatch, and unique_ptr needs the
// complete type to delete it.
DatabaseSession::~DatabaseSession() = default;

void DatabaseSession::ask() {
    QInputDialog dialog(&window_);
    dialog.setWindowTitle(Text::tr("Открыть базу данных"));
    dialog.setLabelText(
        Text::tr("Адрес базы данных (postgresql://клерк@сервер/реестр) или имя службы "
                 "из файла служб.\nПароль здесь не вводится: его берут из ~/.pgpass, "
                 "переменных PG* или файла служб."));
    dialog.setTextValue(place_ ? QString::fromStdString(place_->target()) : QString());
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString target = dialog.textValue().trimmed();
    if (!target.isEmpty()) emit databaseChosen(target);
}

std::shared_ptr<DatabasePlace> DatabaseSession::connectTo(const QString& target) {
    std::string error;
    std::shared_ptr<DatabasePlace> place = DatabasePlace::open(target.toStdString(), error);
    if (!place) {
        status_.setMessage(
            Text::tr("База данных не открыта: %1").arg(QString::fromStdString(error).trimmed()));
    }
    return place;
}

void DatabaseSession::follow(std::shared_ptr<DatabasePlace> place) {
    // The old watch goes first, so that none of its news is judged against the new place; the
    // recorded versions belong to the old one too.
    watch_.reset();
    own_.clear();
    place_ = std::move(place);
    if (!place_) return;
    std::string error;
    watch_ = DatabaseWatch::start(place_->target(), error);
    if (!watch_) {
        status_.addToMessage(Text::tr(" Сохранения других клерков не будут видны сразу: %1")
                                 .arg(QString::fromStdString(error).trimmed()));
        // The place stays in use without a watch; only the live news is missing.
        return;
    }
    connect(watch_.get(), &DatabaseWatch::saved, this,
            [this](const TableInfo* table, qint64 version) { savedElsewhere(table, version); });
    connect(watch_.get(), &DatabaseWatch::lost, this, [this](const QString& why) {
        status_.setMessage(Text::tr("Связь с базой данных для вестей о сохранениях потеряна: %1")
                               .arg(why.trimmed()));
    });
}

void DatabaseSession::savedHere(int k) {
    if (!place_ || k < 0) return;
    // The session's identity yields the version to expect back from the watch; without one,
    // nothing is recorded.
    if (const auto version = DatabasePlace::versionOf(session_.identity())) {
        own_.insert({tableChoice(k).table, *version});
    }
}

void DatabaseSession::savedElsewhere(const TableInfo* table, std::int64_t version) {
    // Erasing both tests and consumes the record, so the set does not keep versions already
    // reported.
    if (!place_ || own_.erase({table, version}) > 0) return;
    place_->noteSaved(*table, version);
    const int k = session_.shown();
    const bool shown = k >= 0 && tableChoice(k).table == table;
    // What the grid already shows (its load came after that save) is no news.
    const std::optional<std::int64_t> loaded = DatabasePlace::versionOf(session_.identity());
    // With version 7 loaded, news of 7 or 6 stops here and news of 8 goes on; a grid with no known
    // version is always told.
    if (shown && loaded && *loaded >= version) return;
    const QString said = Text::tr("Таблицу «%1» сохранил другой клерк.").arg(itemOf(table));
    warnings_.rejudge();
    if (shown) {
        merge_.changedElsewhere(said +
                                Text::tr(" «Перечитать» загрузит её (ваши правки вернёт Ctrl+Z), "
                                         "«Объединить» соединит его изменения с вашими."));
        return;
    }
    status_.setMessage(said + Text::tr(" Отметки строк проверены заново."));
}
