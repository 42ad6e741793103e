#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

// The playlist's entries: a display title and a full path at each index.
// The engine plays from it and the playlist window's two lists (titles shown,
// paths hidden) are its views, refreshed from its signals; title and path of
// an entry are one record, so the two lists cannot drift apart. Indexes are
// 0-based; current_Play_Index (1-based) stays with the engine.
class playListEntries : public QObject
{
    Q_OBJECT
public:
    static playListEntries &instance();

    int count() const { return int(m_entries.size()); }
    // "" outside the list.
    QString title(int index) const;
    QString path(int index) const;
    QStringList paths() const;

    // True when an entry's path is exactly `path` (case-sensitive); one hash
    // look-up, as lists of ten thousand entries are checked per added file.
    bool holdsPath(const QString &path) const { return m_pathCounts.contains(path); }
    // The first index whose path is exactly `path`, -1 when none.
    int indexOfPath(const QString &path) const;

    // Inserts at `index`; -1 or past the end appends, and the index is clamped.
    void insert(int index, const QString &title, const QString &path);
    void remove(int index);
    void clear();
    // Replaces title and path of an existing entry.
    void setEntry(int index, const QString &title, const QString &path);

signals:
    void inserted(int index);
    void removed(int index);
    void changed(int index);
    void cleared();

private:
    struct Entry {
        QString title;
        QString path;
    };
    void countPath(const QString &path, int delta);
    std::vector<Entry> m_entries;
    QHash<QString, int> m_pathCounts;
};
