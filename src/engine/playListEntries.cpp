/*
 * Keeps the entries as one vector of title and path records, plus a hash counting how many entries
 * carry each path, so holdsPath is one look-up. Each change keeps the count in step before it
 * emits its signal with the 0-based index it touched.
 */
#include "engine/playListEntries.h"


playListEntries &playListEntries::instance()
{
    static playListEntries entries;
    return entries;
}

QString playListEntries::title(int index) const
{
    return index >= 0 && index < count() ? m_entries[size_t(index)].title : QString();
}

QString playListEntries::path(int index) const
{
    return index >= 0 && index < count() ? m_entries[size_t(index)].path : QString();
}

QStringList playListEntries::paths() const
{
    QStringList out;
    out.reserve(count());
    for (const Entry &e : m_entries)
        out << e.path;
    return out;
}

int playListEntries::indexOfPath(const QString &path) const
{
    // A hash miss skips the scan; a hit still scans for the first index.
    if (!holdsPath(path))
        return -1;
    for (int i = 0; i < count(); ++i)
        if (m_entries[size_t(i)].path == path)
            return i;
    return -1;
}

void playListEntries::insert(int index, const QString &title, const QString &path)
{
    // On a list of 5, insert(-1, …) and insert(99, …) both land at index 5.
    if (index < 0 || index > count())
        index = count();
    m_entries.insert(m_entries.begin() + index, Entry{title, path});
    countPath(path, 1);
    emit inserted(index);
}

void playListEntries::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    countPath(m_entries[size_t(index)].path, -1);
    m_entries.erase(m_entries.begin() + index);
    emit removed(index);
}

void playListEntries::clear()
{
    m_entries.clear();
    m_pathCounts.clear();
    emit cleared();
}

void playListEntries::setEntry(int index, const QString &title, const QString &path)
{
    if (index < 0 || index >= count())
        return;
    Entry &e = m_entries[size_t(index)];
    // The old path is uncounted before the new one is counted, so setting an entry to its own path
    // leaves its count as it was.
    countPath(e.path, -1);
    e = Entry{title, path};
    countPath(path, 1);
    emit changed(index);
}

void playListEntries::countPath(const QString &path, int delta)
{
    const int n = m_pathCounts.value(path) + delta;
    // A count that falls to zero removes the key: two entries with path p give 2, removing one
    // leaves 1, removing the other drops p.
    if (n > 0)
        m_pathCounts.insert(path, n);
    else
        m_pathCounts.remove(path);
}
