/*
 * Drives ChunkedReader's state machine: feed copies chunk data in bulk and reads everything else
 * one byte at a time through the size line, chunk end and trailer steps. sizeLineDone and
 * lineEnded finish lines; Broken or Done stops the loop just after the byte that caused it.
 */
#include "platform/net/chunkedReader.h"

namespace net {

namespace {

// Counted over every byte of one size line, CR and LF included; the trailer limit counts all
// trailer lines together.
constexpr qsizetype maxSizeLine = 4096;
constexpr qsizetype maxTrailer = 64 * 1024;
// 15 hex digits (2^60 bytes) is beyond any body we take, and the count
// cannot overflow while it is built.
constexpr int maxSizeDigits = 15;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isChunkBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool ChunkedReader::sizeLineDone()
{
    // A size of zero marks the last chunk, so the trailer follows instead of data.
    if (!m_anyDigit)
        return false;
    m_lineBytes = 0;
    m_step = m_left == 0 ? Step::Trailer : Step::Data;
    return true;
}

void ChunkedReader::lineEnded()
{
    // A trailer line with nothing before its line end closes the body: after a zero size line, an
    // immediate CRLF ends it.
    if (m_lineBytes == 0) {
        m_state = State::Done;
        return;
    }
    m_lineBytes = 0;
    m_step = Step::Trailer;
}

qsizetype ChunkedReader::feed(QByteArrayView data, QByteArray &out)
{
    qsizetype i = 0;
    const qsizetype n = data.size();
    while (i < n && m_state == State::Reading) {
        if (m_step == Step::Data) {
            // With 10 bytes left and 4 given, all 4 are appended, 6 stay left and the step remains
            // Data.
            const qsizetype take = static_cast<qsizetype>(qMin<qint64>(m_left, n - i));
            out.append(data.data() + i, take);
            i += take;
            m_left -= take;
            if (m_left == 0)
                m_step = Step::DataEnd;
            continue;
        }
        const char c = data[i++];
        bool ok = true;
        switch (m_step) {
        case Step::Size:
        case Step::SizeBlank:
        case Step::Extension:
            if (++m_lineBytes > maxSizeLine) {
                ok = false;
                break;
            }
            if (c == '\r') {
                m_step = Step::SizeCr;
            } else if (c == '\n') {
                ok = sizeLineDone();
            } else if (m_step == Step::Extension) {
                // extensions are not ours to read
            } else if (c == ';') {
                // Blanks or an extension before any digit break the size line.
                ok = m_anyDigit;
                m_step = Step::Extension;
            } else if (isChunkBlank(c)) {
                ok = m_anyDigit;
                m_step = Step::SizeBlank;
            } else if (m_step == Step::Size && hexValue(c) >= 0) {
                m_anyDigit = true;
                // Leading zeros are not counted, so a zero-padded size passes; at most 15
                // significant digits keep m_left below 2 to the 60th, inside qint64.
                if (m_digits > 0 || c != '0')
                    ++m_digits;
                ok = m_digits <= maxSizeDigits;
                if (ok)
                    m_left = m_left * 16 + hexValue(c);
            } else {
                ok = false;
            }
            break;
        case Step::SizeCr:
            ok = c == '\n' && sizeLineDone();
            break;
        case Step::DataEnd:
        case Step::DataEndCr:
            // A bare LF also ends the chunk; a CR followed by anything else breaks it.
            if (c == '\r' && m_step == Step::DataEnd) {
                m_step = Step::DataEndCr;
            } else if (c == '\n') {
                m_step = Step::Size;
                m_left = 0;
                m_digits = 0;
                m_anyDigit = false;
                m_lineBytes = 0;
            } else {
                ok = false;
            }
            break;
        case Step::Trailer:
            if (c == '\r') {
                m_step = Step::TrailerCr;
            } else if (c == '\n') {
                lineEnded();
            } else {
                ++m_lineBytes;
                ok = ++m_trailerBytes <= maxTrailer;
            }
            break;
        case Step::TrailerCr:
            ok = c == '\n';
            if (ok)
                lineEnded();
            break;
        case Step::Data:
            break;
        }
        if (!ok)
            m_state = State::Broken;
    }
    return i;
}

} // namespace net
