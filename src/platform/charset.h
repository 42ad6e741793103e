#pragma once
#include <QByteArray>
#include <QString>

// Text at the file and network edges. The Linux "ANSI" code page is UTF-8:
// what we write is UTF-8; what we read is UTF-8 when it is valid, else GB18030
// (files and pages made on Chinese Windows). A leading UTF-8 BOM is dropped.
namespace charset {

bool isValidUtf8(const QByteArray &bytes);

// UTF-8 when valid, else GB18030. A UTF-8 BOM is stripped; a UTF-16 BOM selects UTF-16.
QString decode(const QByteArray &bytes);

// Line-based text (playlists, lyrics): each line decided on its own, UTF-8
// when that line is valid UTF-8, else GB18030, so one line brought from
// Windows does not turn every other line into mojibake. Line ends (CR LF, CR,
// LF) are kept as they stand. BOMs as for decode(); a UTF-16 file is whole.
QString decodeLines(const QByteArray &bytes);

// Bytes in a named charset ("gb2312", "gbk", "gb18030", "utf-8", "big5", ...) to text.
// GB2312 and GBK are read as GB18030, their superset. Unknown names fall back to decode().
QString decodeAs(const QByteArray &bytes, const QString &charsetName);

QByteArray encodeUtf8(const QString &text);

// UTF-8 bytes made into a whole file that decode() reads back unchanged: when
// the text itself begins with U+FEFF, a byte-order mark goes in front, since
// decode() takes the first mark as the encoding's.
QByteArray asUtf8File(QByteArray utf8);

// Text to a named charset (for URL parameters of services that expect GB2312).
QByteArray encodeAs(const QString &text, const QString &charsetName);

} // namespace charset
