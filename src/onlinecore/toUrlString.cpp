/*
 * Percent-encodes each UTF-8 byte, letters and digits included, as "%" and two upper-case hex
 * digits; "é" becomes "%C3%A9".
 */
#include "onlinecore/toUrlString.h"

#include "platform/charset.h"

QString to_UrlString(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = charset::encodeUtf8(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += u'%';
        out += QLatin1Char(hex[b >> 4]);
        out += QLatin1Char(hex[b & 0x0F]);
    }
    return out;
}
