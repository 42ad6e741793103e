#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace net {

// One response head as the server sent it.
struct ResponseHead {
    QByteArray statusLine; // without its line end
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> fields; // names as written, values without outer blanks

    // First value of a field, names compared without regard to case.
    QByteArray value(QByteArrayView name) const;
    bool has(QByteArrayView name) const;
    // Every value of a field, comma lists split, each trimmed, empty ones dropped.
    QList<QByteArray> listValues(QByteArrayView name) const;
    // The status line and each "name: value", each followed by a NUL, then one more NUL.
    QByteArray rawBlock() const;
};

// Token characters only (a method or a field name), never empty.
bool isToken(QByteArrayView text);

// "HTTP/1.<digit> NNN[ reason]"; false for anything else.
bool parseStatusLine(QByteArrayView line, ResponseHead &head);

// Reads response heads from bytes split anywhere.
//
// Policy: lines end in CRLF or a bare LF; a CR not followed by LF, a NUL, a
// line without a colon or a field name that is not a token break the head
// at once. Folded continuation lines are joined to the field above with one
// space. Blank lines before the status line are skipped. All heads read by
// one reader (interim 1xx ones too) share one cap of 64 KiB and 200 lines,
// so an endless stream of interim heads ends as a broken response.
class HeadReader
{
public:
    enum class State { Reading, Done, Broken };

    // Uses bytes up to the end of the head; returns how many were used.
    qsizetype feed(QByteArrayView data);
    // Starts on the next head (after an interim one); the caps keep counting.
    void next();

    State state() const { return m_state; }
    const ResponseHead &head() const { return m_head; }

    static constexpr qsizetype maxBytes = 64 * 1024;
    static constexpr int maxLines = 200;

private:
    bool lineEnded();

    State m_state = State::Reading;
    ResponseHead m_head;
    QByteArray m_line;
    bool m_crSeen = false;
    bool m_statusIn = false;
    qsizetype m_bytes = 0;
    int m_lines = 0;
};

// How the body after a head is delimited (RFC 9112 section 6).
struct Framing {
    enum class Kind { None, Length, Chunked, UntilClose, Broken };
    Kind kind = Kind::UntilClose;
    qint64 length = -1; // Length: the body's size
};
Framing framingOf(const ResponseHead &head, bool headRequest);

// The Content-Length the head announces; -1 when none, not a number or
// conflicting.
qint64 announcedLength(const ResponseHead &head);

} // namespace net
