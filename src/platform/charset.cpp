/*
 * Turns bytes read from files and the network into text, and text back into bytes. Reading first
 * looks for a byte-order mark, then checks whether the bytes are valid UTF-8, and otherwise falls
 * back to GB18030 through iconv; decodeLines() makes that choice line by line. All iconv work goes
 * through convert(), with charset names taken from iconvName(). Every UTF-8 result passes through
 * utf8Text(), so a U+FEFF after the stripped mark is kept as text.
 */
#include "platform/charset.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace charset {

namespace {

// QString::fromUtf8 drops a leading byte-order mark. Callers strip the one
// mark that belongs to the encoding themselves, so any further U+FEFF is text.
// Stateless: a sequence cut off at the end is replaced, not held back.
QString utf8Text(const QByteArray &bytes)
{
    // ConvertInitialBom turns a leading mark into a U+FEFF character instead of skipping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray stripUtf8Bom(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    return bytes;
}

// One iconv pass; invalid sequences are replaced (decoding) or skipped so a
// bad byte never loses the rest of the text.
QByteArray convert(const QByteArray &in, const char *to, const char *from, bool *ok)
{
    if (ok)
        *ok = false;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.reserve(in.size() * 2 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    std::vector<char> buf(16384);
    bool clean = true;
    while (srcLeft > 0) {
        char *dst = buf.data();
        size_t dstLeft = buf.size();
        // iconv advances src and dst, and what it produced before stopping is appended before the
        // error is examined, so no output is lost.
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), static_cast<qsizetype>(buf.size() - dstLeft));
        if (r == static_cast<size_t>(-1)) {
            // E2BIG only means the 16 KiB buffer filled up; the loop empties it and carries on
            // from where src stopped.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated tail): skip one byte, mark it.
            clean = false;
            out.append(std::strcmp(to, "UTF-8") == 0 ? QByteArray("\xEF\xBF\xBD") : QByteArray("?"));
            ++src;
            --srcLeft;
        }
    }
    char *dst = buf.data();
    size_t dstLeft = buf.size();
    // A call with no input writes any closing shift sequence the target encoding needs.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf.data(), static_cast<qsizetype>(buf.size() - dstLeft));
    iconv_close(cd);
    if (ok)
        *ok = clean;
    return out;
}

const char *iconvName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    // Every GB name maps to GB18030, which also reads GB2312 and GBK bytes.
    if (n == u"gb2312" || n == u"gbk" || n == u"gb18030" || n == u"cp936" || n == u"x-gbk" || n == u"euc-cn")
        return "GB18030";
    if (n == u"big5")
        return "BIG5";
    if (n == u"utf-16" || n == u"unicode")
        return "UTF-16";
    if (n == u"utf-16le")
        return "UTF-16LE";
    if (n == u"utf-16be")
        return "UTF-16BE";
    if (n == u"iso-8859-1" || n == u"latin1")
        return "ISO-8859-1";
    if (n == u"windows-1252")
        return "WINDOWS-1252";
    if (n == u"shift_jis" || n == u"sjis")
        return "SHIFT_JIS";
    return nullptr;
}

} // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        // A lead byte gives the sequence length and its payload bits; a stray continuation byte
        // (10xxxxxx), or a byte of 0xF8 or above, is rejected.
        if (c < 0x80) { ++i; continue; }
        int len;
        unsigned int cp;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // E2 82 AC builds 2, then 0x82, then 0x20AC and passes; C0 80 yields 0 in two bytes and
        // fails as overlong; ED A0 80 yields the surrogate 0xD800 and fails.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)
            || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

QString decode(const QByteArray &raw)
{
    // Either UTF-16 mark sends the whole buffer through iconv's UTF-16, which takes the byte order
    // from the mark; ok is not checked.
    if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
        bool ok = false;
        const QByteArray utf8 = convert(raw, "UTF-8", "UTF-16", &ok);
        return utf8Text(utf8);
    }
    const QByteArray bytes = stripUtf8Bom(raw);
    if (isValidUtf8(bytes))
        return utf8Text(bytes);
    return utf8Text(convert(bytes, "UTF-8", "GB18030", nullptr));
}

QString decodeLines(const QByteArray &raw)
{
    if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF"))
        return decode(raw);
    const QByteArray bytes = stripUtf8Bom(raw);
    if (isValidUtf8(bytes))
        return utf8Text(bytes);
    // CR and LF never occur inside a UTF-8 or GB18030 sequence, so the bytes
    // can be cut at them before decoding.
    QString out;
    out.reserve(bytes.size());
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        // A line runs up to the next CR or LF. The whole run of breaks after it, blank lines
        // included, is copied through as Latin-1. For a CR LF LF b the pieces are "a", "CR LF LF"
        // and "b".
        while (end < n && bytes.at(end) != '\r' && bytes.at(end) != '\n')
            ++end;
        const QByteArray line = bytes.mid(start, end - start);
        out += isValidUtf8(line) ? utf8Text(line) : utf8Text(convert(line, "UTF-8", "GB18030", nullptr));
        qsizetype next = end;
        while (next < n && (bytes.at(next) == '\r' || bytes.at(next) == '\n'))
            ++next;
        out += QString::fromLatin1(bytes.mid(end, next - end));
        start = next;
    }
    return out;
}

QString decodeAs(const QByteArray &bytes, const QString &charsetName)
{
    const QString n = charsetName.trimmed().toLower();
    // UTF-8 is decoded directly, without the validity check, so bad bytes become replacement
    // characters instead of being read as GB18030.
    if (n == u"utf-8" || n == u"utf8")
        return utf8Text(stripUtf8Bom(bytes));
    const char *name = iconvName(n);
    if (!name)
        return decode(bytes);
    return utf8Text(convert(bytes, "UTF-8", name, nullptr));
}

QByteArray encodeUtf8(const QString &text)
{
    return text.toUtf8();
}

QByteArray asUtf8File(QByteArray utf8)
{
    // Only text that already starts with the mark gets a second one; decode() strips the first and
    // keeps the second as U+FEFF.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.prepend("\xEF\xBB\xBF");
    return utf8;
}

QByteArray encodeAs(const QString &text, const QString &charsetName)
{
    const char *name = iconvName(charsetName);
    if (!name)
        return text.toUtf8();
    return convert(text.toUtf8(), name, "UTF-8", nullptr);
}

} // namespace charset
