#pragma once
#include <QHash>
#include <QString>

// A description the maker's server sends (the update and the news
// descriptions): an INI text read with the profile-string rules of
// read_INI_Key (names without regard to case, only the first matching
// section, the first matching key, values trimmed, one pair of enclosing
// quotes stripped, at most 999 characters), but never written: a missing key
// reads as empty and leaves the file alone. The file is read once, so a
// description with hundreds of keys costs one pass, not one per key.
class descriptionFile
{
public:
    // False when the file cannot be read or is larger than the largest
    // description we accept; every key then reads as empty.
    bool load(const QString &path);

    QString value(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;

    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;
    static constexpr int maxValueChars = 999;

private:
    QHash<QString, QHash<QString, QString>> m_sections; // lower-case names
};
