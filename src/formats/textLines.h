#pragma once
#include <QString>
#include <QStringList>

// The text-file conventions every reader shares.
namespace textLines {

// Every line of the text (blank ones included), split at CR LF, CR or a lone
// LF. Text after the last line end is a line; a final line end adds none.
QStringList splitLines(const QString &text);

// Trims spaces only: tabs and other white space are part of the text.
QString trimSpaces(const QString &text);

} // namespace textLines
