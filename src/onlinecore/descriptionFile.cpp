/*
 * Parses a description text once into a two-level table keyed by lower-cased section and key
 * names, which value and hasSection then look up. load decodes the whole file and unifies line
 * ends. It keeps the first section and the first key of each name and cuts values to
 * maxValueChars. The lookups lower-case and trim their arguments the same way, so names match
 * without regard to case.
 */
#include "onlinecore/descriptionFile.h"

#include "platform/charset.h"

#include <QFile>
#include <QStringList>

namespace {

// Strips one pair of matching quotes, single or double: 'abc' gives abc, while a lone quote or a
// mismatched pair such as "abc' stays as it is.
QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

bool descriptionFile::load(const QString &path)
{
    m_sections.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxFileSize)
        return false;
    QString text = charset::decode(f.read(maxFileSize + 1));
    // CRLF is replaced before a lone CR, so a Windows line end gives one break and not an empty
    // line between two lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.remove(QChar(0));
    QString current; // the section being read; empty while skipping
    bool inSection = false;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView t = line.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // A header without "]" still names a section: "[News" reads as news, and "[ A ]x"
            // reads as a.
            const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString().toLower();
            // Only the first section of a name counts; a later one is skipped.
            inSection = !m_sections.contains(name);
            if (inSection) {
                current = name;
                m_sections.insert(name, {});
            }
            continue;
        }
        if (!inSection)
            continue;
        // Lines before the first section, and lines of a repeated section, never reach this point;
        // a line without "=" inside a section is ignored.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toString().toLower();
        QHash<QString, QString> &keys = m_sections[current];
        if (!keys.contains(key))
            keys.insert(key, unquote(line.mid(eq + 1).trimmed().toString()).left(maxValueChars));
    }
    return true;
}

QString descriptionFile::value(const QString &section, const QString &key) const
{
    const auto s = m_sections.constFind(section.trimmed().toLower());
    if (s == m_sections.constEnd())
        return {};
    // The value is trimmed again after unquoting, so blanks inside the quotes go too: a line
    // holding a = " b " reads as b.
    return s->value(key.trimmed().toLower()).trimmed();
}

bool descriptionFile::hasSection(const QString &section) const
{
    return m_sections.contains(section.trimmed().toLower());
}
