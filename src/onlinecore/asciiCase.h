#pragma once
// Letter case of ASCII letters only. The search pages are read by position:
// a Unicode case mapping can change a text's length ("ß" -> "SS") and shift
// every position found in the copy, and it folds look-alikes ("ſ" -> "s")
// into addresses' schemes.
#include <QChar>
#include <QString>

namespace asciiCase {

inline QChar upper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

inline QString upper(const QString &s)
{
    QString out(s);
    for (QChar &c : out)
        c = upper(c);
    return out;
}

inline QString lower(const QString &s)
{
    QString out(s);
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

inline bool equalAt(const QString &s, qsizetype at, const QString &what)
{
    if (at < 0 || at + what.size() > s.size())
        return false;
    for (qsizetype i = 0; i < what.size(); ++i) {
        if (upper(s[at + i]) != upper(what[i]))
            return false;
    }
    return true;
}

inline bool startsWith(const QString &s, const QString &prefix)
{
    return equalAt(s, 0, prefix);
}

inline bool endsWith(const QString &s, const QString &suffix)
{
    return equalAt(s, s.size() - suffix.size(), suffix);
}

inline bool contains(const QString &s, const QString &what)
{
    return upper(s).contains(upper(what));
}

} // namespace asciiCase
