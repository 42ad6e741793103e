#pragma once
#include <QString>

// Rules for what the maker's server sends: versions, change lists, links and
// numbers. Nothing here touches a window or the network.

// True when `newVersion` is greater than `ownVersion`. Both are split at
// "."; each part counts as the number at its start (blanks skipped, the rest
// ignored, 0 when there is none). The first three parts decide, in order;
// parts after the third are never looked at, and a part the comparison needs
// that either version lacks makes the answer False.
bool compare_Version_Text(const QString &newVersion, const QString &ownVersion);

// A version that may become part of a file name: three or four groups of 1
// to 5 ASCII digits joined by ".".
bool is_Update_Version(const QString &version);

// The first three numbers of a version, as major, minor and revision; False
// when it has fewer than three parts or a part is not plain digits.
bool version_Numbers(const QString &version, int &major, int &minor, int &revision);

// A change list of items separated by "|" as shown in the question: every
// item followed by CR LF, the last one too. Empty stays empty.
QString change_List_Text(const QString &list);

// A whole decimal number (optional sign, digits only, blanks around ignored)
// that fits in 32 bits. "2.5", "x", "" and "10^6" are not.
bool read_Whole_Number(const QString &text, int &value);

// A plain decimal number (optional sign, digits with at most one point, no
// exponent), blanks around ignored.
bool read_Decimal_Number(const QString &text, double &value);

// The news description's [check] update: it counts as 1 only when its whole
// value is a decimal number equal to 1 ("1", "01", "1.0").
bool is_Update_Required(const QString &text);
