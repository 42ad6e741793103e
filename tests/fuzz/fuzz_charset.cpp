// charset:: on page and file bytes: the head (before the first NUL) names the
// charset, as a page's meta tag would.
#include "fuzz/fuzzSupport.h"

#include "platform/charset.h"

#include <QStringDecoder>

#include <cstdlib>

static bool startsWithBom(const QByteArray &b)
{
    return b.startsWith("\xEF\xBB\xBF") || b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QString text = charset::decode(input);

    // Valid UTF-8 must come back exactly (less one BOM); other bytes must still
    // give text: a bad byte is replaced, never the end of what was read.
    if (charset::isValidUtf8(input)) {
        const QByteArray body = input.startsWith("\xEF\xBB\xBF") ? input.mid(3) : input;
        QStringDecoder exact(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        if (text != QString(exact.decode(body)))
            std::abort();
    }
    if (!input.isEmpty() && !startsWithBom(input) && text.isEmpty())
        std::abort();

    const fuzz::Split split = fuzz::splitAtNul(input);
    const QString named = charset::decodeAs(split.body, QString::fromLatin1(split.head));
    if (!split.body.isEmpty() && !startsWithBom(split.body) && named.isEmpty())
        std::abort();

    // Whatever was read can be written back in the charsets the services use.
    charset::encodeAs(named, QString::fromLatin1(split.head));
    charset::encodeAs(text, QStringLiteral("gb2312"));
    charset::encodeUtf8(text);
    return 0;
}
