#pragma once
#include <QByteArray>
#include <QByteArrayView>

namespace net {

// Decodes a chunked body as it arrives, in pieces split anywhere.
//
// Policy: the size is hex digits, optionally followed by blanks and
// ";extensions" (ignored); the size line and the CRLF after each chunk may
// also end in a bare LF. A CR not followed by LF, any other byte where a
// line end belongs, a size line without digits or a size that would not fit
// make the body broken at the byte that shows it, so a cut connection never
// waits for a line end that cannot come. Trailer lines are read and dropped.
class ChunkedReader
{
public:
    enum class State { Reading, Done, Broken };

    // Appends the body bytes found in `data` to `out`; returns how many input
    // bytes were used (all of them unless the body ended or broke inside).
    qsizetype feed(QByteArrayView data, QByteArray &out);

    State state() const { return m_state; }

private:
    enum class Step { Size, SizeBlank, Extension, SizeCr, Data, DataEnd, DataEndCr, Trailer, TrailerCr };

    bool sizeLineDone();
    void lineEnded();

    State m_state = State::Reading;
    Step m_step = Step::Size;
    qint64 m_left = 0;     // bytes of the current chunk still to come
    int m_digits = 0;      // significant hex digits of the size so far
    bool m_anyDigit = false;
    qsizetype m_lineBytes = 0;  // length of the current size or trailer line
    qsizetype m_trailerBytes = 0;
};

} // namespace net
