#pragma once
#include <QString>

// INI files with the Windows profile-string rules: section and key names
// compared without regard to case, the first match wins, values trimmed and
// one pair of enclosing quotes stripped, at most 999 characters returned.
// Files are decoded by charset:: (BOM stripped, UTF-8 else GB18030).
namespace profile {

constexpr int maxValueChars = 999;

// The value, or `defaultValue` when the file, section or key is missing.
QString getString(const QString &section, const QString &key, const QString &defaultValue, const QString &file);

// Writes or replaces key=value in place, creating the file or section as
// needed and keeping every other line. Atomic; false when it failed.
bool writeString(const QString &section, const QString &key, const QString &value, const QString &file);

} // namespace profile
