#pragma once

// What the status line says after a load, a save or a refused input: the outcomes of the
// storage turned into one line of plain Russian each.

#include <QString>

#include "app/TableChoices.h"
#include "platform/TStringGrid.h"
#include "platform/widgets/GridView.h"
#include "storage/Outcome.h"

// The Russian text of an errno value ("нет места на диске") for every error a load, a save, a
// backup or a lock commonly meets; strerror's text only for the rare others.
QString errnoText(int error);

// "не удалось записать «owners.txt»: нет места на диске".
QString systemErrorText(const SystemError& error);

// After table choice was loaded: how many rows were read, or why nothing was; where reading
// ended early and that the next save keeps the whole old file as a backup.
QString loadReport(const TableChoice& choice, const LoadOutcome& outcome);

// After a save of grid as table choice: rows written and rows left out, the first of them
// named with its reason (empty rows are not counted), and what went less well; or the
// refusal or failure with its reason, the file being as it was.
QString saveReport(const TableChoice& choice, const TStringGrid& grid, const SaveOutcome& outcome);

// Why text cannot go into a cell: the characters Windows-1251 has no code for, or a word that
// begins with '<'. Empty if it can.
QString refusalReason(const QString& text);

// What a paste left out, or an empty text when it put everything in.
QString pasteReport(const TStringGridView::PasteResult& result);
