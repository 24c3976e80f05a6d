#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A CSV file as a spreadsheet saves it, read into rows of texts: UTF-8 (with or without a
// byte order mark) or Windows-1251, fields separated by ';', ',' or a tab, quoted fields with
// doubled quotes and line ends inside, lines ended by CRLF, LF or CR.

struct CsvText {
    enum class Encoding { Utf8, Windows1251 };
    Encoding encoding = Encoding::Utf8;
    char separator = ',';
    QList<QStringList> rows;  // every line of the file, the header first; no empty last line
};

// Reads bytes. The encoding: UTF-8 when they start with its byte order mark or are valid
// UTF-8, Windows-1251 otherwise (every byte has a meaning there, so nothing is refused). The
// separator: of ';', ',' and tab the one found most often outside quotes on the first line
// (',' when none is). A quote left open takes the rest of the file into its field.
CsvText readCsv(const QByteArray& bytes);
