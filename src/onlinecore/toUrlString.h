#pragma once
#include <QString>

// Every byte of the text (UTF-8, the system's "ANSI" code page here) as "%"
// and two upper-case hex digits; letters and digits included, so nothing a
// user typed can change the shape of a request.
QString to_UrlString(const QString &text);
