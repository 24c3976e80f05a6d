#pragma once

#include <QString>
#include <optional>

#include "platform/AnsiString.h"

// The one place where cell bytes (Windows-1251) and Qt's Unicode text meet.

// The Unicode text of Windows-1251 bytes. Every byte has a meaning, so nothing is lost.
QString toQString(const AnsiString& text);

// The Windows-1251 bytes of text, or nullopt when some character has no Windows-1251 code:
// such a text is refused rather than stored with a stand-in character.
std::optional<AnsiString> toAnsiString(const QString& text);

// The characters of text that have no Windows-1251 code, each once, in text order.
QString charactersWithoutCode(const QString& text);
// text without those characters.
QString withoutCharactersWithoutCode(const QString& text);

// The Windows-1251 bytes of one of the program's own texts, written in the source as UTF-8.
// The texts are chosen to fit; one that does not is a programming error and throws.
AnsiString ansiText(const char* utf8);
