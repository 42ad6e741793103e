#pragma once
#include <QString>

// Module routines of the download class.

// Makes every missing folder of a file path and normalises the path in the
// caller's variable: "\" becomes "/", repeated separators become one, NUL
// characters go. False only for a path that is not absolute; a folder that
// cannot be made shows up later when the file is opened.
bool make_File_Dir(QString &path);

// A short size text with up to three significant digits and a unit, as the
// shell gives it: "532 bytes", "1.30 KB", "22.9 KB", "117 MB". Empty from
// 2147483648 bytes up and for negative sizes.
QString format_Byte_Size(double bytes);
