#pragma once
#include "platform/net/chunkedReader.h"
#include "platform/net/httpHead.h"

#include <QByteArray>
#include <QByteArrayView>

namespace net {

// One HTTP/1.1 response read from the bytes of its connection: interim 1xx
// heads skipped, the final head, then the body by its framing. No sockets:
// the exchange feeds it what arrives and tells it when the connection ended.
class ResponseReader
{
public:
    enum class State {
        Head,   // waiting for the final head
        Body,   // head in, body coming
        Done,   // the framing says the body is whole
        Broken, // malformed, or the connection ended too soon
    };

    explicit ResponseReader(bool headRequest = false) : m_headRequest(headRequest) {}

    // Takes the next bytes of the connection. Bytes after a whole response
    // are dropped (one request per connection).
    void feed(QByteArrayView data);
    // The connection ended: whole only for a body that ends at close.
    void finish();

    State state() const { return m_state; }
    bool headIn() const { return m_headIn; }
    const ResponseHead &head() const { return m_heads.head(); }
    // The announced body size; -1 when none (or the body is chunked).
    qint64 contentLength() const { return m_contentLength; }

    // Body bytes decoded and not yet taken.
    qint64 buffered() const { return m_body.size() - m_taken; }
    QByteArray take(qint64 maxBytes);

private:
    void headDone();

    bool m_headRequest;
    State m_state = State::Head;
    bool m_headIn = false;
    HeadReader m_heads;
    Framing m_framing;
    ChunkedReader m_chunks;
    qint64 m_left = 0; // Length framing: bytes still to come
    qint64 m_contentLength = -1;
    QByteArray m_body;
    qsizetype m_taken = 0;
};

} // namespace net
