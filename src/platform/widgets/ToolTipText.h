#pragma once

// Tooltips that show texts as they are written.

#include <QString>
#include <QStringList>

// Rich text for a tooltip: each of texts a paragraph of its own, every character shown as it
// is ("<b>" stays "<b>"), and each line kept on one line up to about 80 characters, broken at
// a word's end beyond. An empty text for no texts.
//
// Qt shapes a rich-text tooltip into a box about five wide to three high, which stood a
// sentence in five short lines; a plain text, on the other hand, is taken for rich text as
// soon as it looks like a tag.
QString toolTipText(const QStringList& texts);
