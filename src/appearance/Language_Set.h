#pragma once
#include <QString>

// The interface languages: 0 Chinese, 1 English, 2 French, 3 Japanese.

// Fills the 41 shared texts of publciParameter for now_Language from the text
// table in resources (texts/public_texts.tsv). A code outside 0-3 sets nothing.
void language_Set_Public();

// The window procedures (language_Set_<window>, one file each) are run in
// their fixed order by the application's window list.

namespace Language_Set {
// The shared text `id` in language `code` (0-3) from the table; an empty
// string when the table has no such row or code.
QString sharedText(const QString &id, int code);
// The table's built-in column for `id`.
QString builtInText(const QString &id);
// Number of rows the table holds.
int sharedTextRows();
} // namespace Language_Set
