/*
 * Reads one whole response through four states. feed passes bytes to HeadReader until a final head
 * is in, and headDone picks the framing. Body bytes then go into m_body by count, through
 * ChunkedReader, or as they come. take hands them out from the offset m_taken, and finish is the
 * only way a body framed until close becomes Done.
 */
#include "platform/net/httpResponse.h"

namespace net {

void ResponseReader::headDone()
{
    const ResponseHead &h = m_heads.head();
    // 101 would switch protocols, which we never ask for.
    if (h.status == 101) {
        m_state = State::Broken;
        return;
    }
    // Other interim heads are dropped. The same HeadReader starts again, and feed's loop passes it
    // the bytes that are left.
    if (h.status < 200) {
        m_heads.next();
        return;
    }
    m_headIn = true;
    m_framing = framingOf(h, m_headRequest);
    switch (m_framing.kind) {
    case Framing::Kind::None:
        // There is no body, but the size is still reported: a reply to HEAD with "Content-Length:
        // 1234" gives 1234.
        m_contentLength = announcedLength(h);
        m_state = State::Done;
        break;
    case Framing::Kind::Length:
        m_contentLength = m_framing.length;
        m_left = m_framing.length;
        m_state = m_left == 0 ? State::Done : State::Body;
        break;
    case Framing::Kind::Chunked:
    case Framing::Kind::UntilClose:
        m_state = State::Body;
        break;
    case Framing::Kind::Broken:
        m_state = State::Broken;
        break;
    }
}

void ResponseReader::feed(QByteArrayView data)
{
    while (!data.isEmpty() && (m_state == State::Head || m_state == State::Body)) {
        if (m_state == State::Head) {
            data = data.sliced(m_heads.feed(data));
            if (m_heads.state() == HeadReader::State::Broken)
                m_state = State::Broken;
            else if (m_heads.state() == HeadReader::State::Done)
                headDone();
            continue;
        }
        switch (m_framing.kind) {
        case Framing::Kind::Length: {
            // With 10 bytes left and 25 arriving, 10 are kept and the state becomes Done. The
            // other 15 are dropped when the loop ends.
            const qsizetype n = static_cast<qsizetype>(qMin<qint64>(m_left, data.size()));
            m_body.append(data.data(), n);
            m_left -= n;
            data = data.sliced(n);
            if (m_left == 0)
                m_state = State::Done;
            break;
        }
        case Framing::Kind::Chunked:
            data = data.sliced(m_chunks.feed(data, m_body));
            if (m_chunks.state() == ChunkedReader::State::Done)
                m_state = State::Done;
            else if (m_chunks.state() == ChunkedReader::State::Broken)
                m_state = State::Broken;
            break;
        // Only UntilClose reaches here, so every byte belongs to the body.
        default:
            m_body.append(data.data(), data.size());
            data = {};
        }
    }
}

void ResponseReader::finish()
{
    if (m_state == State::Head)
        m_state = State::Broken;
    else if (m_state == State::Body)
        m_state = m_framing.kind == Framing::Kind::UntilClose ? State::Done : State::Broken;
}

QByteArray ResponseReader::take(qint64 maxBytes)
{
    // Of 100 buffered bytes, taking 30 leaves m_taken at 30 with nothing moved. Taking another 30
    // brings it to 60, past half, so the first 60 bytes are removed.
    const qsizetype n = static_cast<qsizetype>(qMin<qint64>(maxBytes, buffered()));
    if (n <= 0)
        return {};
    QByteArray out = m_body.mid(m_taken, n);
    m_taken += n;
    // Taken bytes are dropped in one go once they are the larger part.
    if (m_taken == m_body.size()) {
        m_body.clear();
        m_taken = 0;
    } else if (m_taken > m_body.size() / 2) {
        m_body.remove(0, m_taken);
        m_taken = 0;
    }
    return out;
}

} // namespace net
