#pragma once

#include <QByteArray>
#include <QString>

// A file the window writes at the user's word (an export): replaced whole or left as it was,
// as the command line's outputs are (see writeOutputFile).

// Writes bytes to path. An empty text, or why nothing was written, in plain Russian.
QString writeWindowOutput(const QString& path, const QByteArray& bytes);
