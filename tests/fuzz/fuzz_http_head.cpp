// The response reader on bytes alone: the same input read in one piece,
// byte by byte and in pieces of a size taken from the input must give the
// same head, the same body and the same end, and a body said to be whole
// must match its announced length.
#include "fuzz/fuzzSupport.h"

#include "platform/net/httpResponse.h"

#include <cstdlib>

namespace {

struct Read {
    net::ResponseReader::State state;
    QByteArray head;
    QByteArray body;
    qint64 length;
};

Read readInPieces(const QByteArray &in, qsizetype piece, bool headRequest)
{
    net::ResponseReader reader(headRequest);
    QByteArray body;
    for (qsizetype i = 0; i < in.size(); i += piece) {
        reader.feed(QByteArrayView(in).sliced(i, qMin(piece, in.size() - i)));
        // Taking part of the body between pieces must not change it.
        body += reader.take(7);
    }
    reader.finish();
    body += reader.take(reader.buffered());
    if (reader.buffered() != 0)
        std::abort();
    return {reader.state(), reader.headIn() ? reader.head().rawBlock() : QByteArray(), body, reader.contentLength()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = fuzz::bytes(data, size);
    const bool headRequest = size % 5 == 4;
    const Read whole = readInPieces(in, qMax<qsizetype>(1, in.size()), headRequest);
    for (const qsizetype piece : {qsizetype(1), qsizetype(size % 13 + 2)}) {
        const Read part = readInPieces(in, piece, headRequest);
        if (part.state != whole.state || part.head != whole.head || part.body != whole.body
            || part.length != whole.length)
            std::abort();
    }
    if (whole.state == net::ResponseReader::State::Done && whole.length >= 0 && !headRequest
        && !whole.head.isEmpty() && !whole.body.isEmpty() && whole.body.size() != whole.length)
        std::abort();
    return 0;
}
