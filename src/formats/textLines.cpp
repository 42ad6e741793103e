/*
 * Splits text into lines at CR LF, CR or LF, and trims only spaces at both ends.
 */
#include "formats/textLines.h"

namespace textLines {

QStringList splitLines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        out.append(text.mid(start, i - start));
        // A CR then LF is one line end: skipping the LF keeps "a\r\nb" at two lines, not three.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // After a final line end, start equals n, so "a\n" gives only "a".
    if (start < n)
        out.append(text.mid(start));
    return out;
}

QString trimSpaces(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b) == u' ')
        ++b;
    while (e > b && text.at(e - 1) == u' ')
        --e;
    return text.mid(b, e - b);
}

} // namespace textLines
