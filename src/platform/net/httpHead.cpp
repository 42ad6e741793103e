/*
 * Parses HTTP/1.x response heads from bytes that may arrive split anywhere, then decides how the
 * body after a head is delimited. HeadReader::feed takes one byte at a time and builds the current
 * line in m_line. It hands each finished line to lineEnded, which fills m_head with the status
 * line or a field. Any broken rule sets the state to Broken and stops consumption. The
 * ResponseHead lookups compare names without regard to case, and announcedLength and framingOf use
 * them to choose the body's framing once a final head is in.
 */
#include "platform/net/httpHead.h"

#include <utility>

namespace net {

namespace {

// The token characters of HTTP are ASCII letters, digits and fifteen marks; any other byte,
// including those above 127, is refused.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

} // namespace

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// 1 to 18 digits and nothing else: the value fits a qint64.
qint64 parseLength(QByteArrayView v)
{
    // Eighteen nines still fit a qint64, but nineteen digits might not. Signs, blanks and an empty
    // value all give -1, while leading zeros pass, so "007" is 7.
    if (v.isEmpty() || v.size() > 18)
        return -1;
    qint64 n = 0;
    for (const char c : v) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

// Only the first matching field counts. A missing field and an empty one both give an empty array,
// which is what has() tells apart.
QByteArray ResponseHead::value(QByteArrayView name) const
{
    for (const auto &f : fields) {
        if (QByteArrayView(f.first).compare(name, Qt::CaseInsensitive) == 0)
            return f.second;
    }
    return {};
}

bool ResponseHead::has(QByteArrayView name) const
{
    for (const auto &f : fields) {
        if (QByteArrayView(f.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QByteArray> ResponseHead::listValues(QByteArrayView name) const
{
    QList<QByteArray> out;
    for (const auto &f : fields) {
        if (QByteArrayView(f.first).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Every field line with the name contributes, in order. So "Transfer-Encoding: gzip"
        // followed by a later "Transfer-Encoding: chunked" gives {"gzip", "chunked"}, as does the
        // single line "gzip, , chunked".
        for (const QByteArray &part : f.second.split(',')) {
            const QByteArrayView t = trimmedBlanks(part);
            if (!t.isEmpty())
                out.append(t.toByteArray());
        }
    }
    return out;
}

QByteArray ResponseHead::rawBlock() const
{
    // A NUL can separate the entries because feed refuses NUL bytes, so none can sit inside a line
    // or a value.
    QByteArray block = statusLine + '\0';
    for (const auto &f : fields)
        block += f.first + ": " + f.second + '\0';
    block += '\0';
    return block;
}

bool parseStatusLine(QByteArrayView line, ResponseHead &head)
{
    // Twelve bytes is the shortest form, "HTTP/1.1 200". Index 7 is the minor version digit and
    // index 8 the space before the code.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || line[7] < '0' || line[7] > '9' || line[8] != ' ')
        return false;
    const QByteArrayView code = line.sliced(9, 3);
    if (code[0] < '1' || code[0] > '9' || code[1] < '0' || code[1] > '9' || code[2] < '0' || code[2] > '9')
        return false;
    // After the code there is either nothing or a space. So "HTTP/1.1 200OK" is refused, while
    // "HTTP/1.1 404 Not Found" gives status 404 and reason "Not Found".
    if (line.size() > 12 && line[12] != ' ')
        return false;
    head.statusLine = line.toByteArray();
    head.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    head.reason = line.size() > 13 ? trimmedBlanks(line.sliced(13)).toByteArray() : QByteArray();
    return true;
}

// m_bytes and m_lines are left as they are, so every interim head draws on the one shared budget.
void HeadReader::next()
{
    m_state = State::Reading;
    m_head = ResponseHead();
    m_line.clear();
    m_crSeen = false;
    m_statusIn = false;
}

bool HeadReader::lineEnded()
{
    const QByteArray line = std::exchange(m_line, QByteArray());
    // Blank lines skipped before the status line count too, so a stream of bare line ends also
    // reaches the cap.
    if (++m_lines > maxLines)
        return false;
    if (!m_statusIn) {
        if (line.isEmpty())
            return true;
        m_statusIn = parseStatusLine(line, m_head);
        return m_statusIn;
    }
    if (line.isEmpty()) {
        m_state = State::Done;
        return true;
    }
    // A line starting with a blank continues the last field: "X: a" followed by "  b" gives "a b".
    // With no field yet, right after the status line, the head is broken.
    if (isBlank(line.front())) {
        if (m_head.fields.isEmpty())
            return false;
        QByteArray &value = m_head.fields.last().second;
        const QByteArrayView more = trimmedBlanks(line);
        if (!more.isEmpty())
            value = (value.isEmpty() ? QByteArray() : value + ' ') + more.toByteArray();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    // A colon at index 0 means an empty name, and -1 means there is no colon at all; both break
    // the head.
    if (colon <= 0)
        return false;
    const QByteArrayView name = QByteArrayView(line).first(colon);
    // The name runs right up to the colon, so "Name : v" fails here because a space is not a token
    // character.
    if (!isToken(name))
        return false;
    m_head.fields.append({name.toByteArray(), trimmedBlanks(QByteArrayView(line).sliced(colon + 1)).toByteArray()});
    return true;
}

qsizetype HeadReader::feed(QByteArrayView data)
{
    qsizetype i = 0;
    while (i < data.size() && m_state == State::Reading) {
        const char c = data[i++];
        // The byte is counted before it is judged, so byte 65537 across all heads together breaks
        // the head whatever it is.
        bool ok = ++m_bytes <= maxBytes;
        // A CR must be followed at once by LF. m_crSeen carries over between calls, so a CR that
        // ends one chunk is matched against the first byte of the next.
        if (ok && m_crSeen) {
            m_crSeen = false;
            ok = c == '\n' && lineEnded();
        } else if (ok && c == '\r') {
            m_crSeen = true;
        } else if (ok && c == '\n') {
            ok = lineEnded();
        } else if (ok && c == '\0') {
            ok = false;
        } else if (ok) {
            m_line.append(c);
        }
        if (!ok)
            m_state = State::Broken;
    }
    // The count includes the byte that ended or broke the head, so the caller's remaining bytes
    // start at the body.
    return i;
}

qint64 announcedLength(const ResponseHead &head)
{
    const QList<QByteArray> values = head.listValues("Content-Length");
    if (values.isEmpty())
        return -1;
    const qint64 first = parseLength(values.front());
    // Every value must parse to the same number: "5, 5" gives 5 and "5, 6" gives -1. When none
    // parse, the result is -1 as well.
    for (const QByteArray &v : values) {
        if (parseLength(v) != first)
            return -1;
    }
    return first;
}

Framing framingOf(const ResponseHead &head, bool headRequest)
{
    Framing f;
    // These responses have no body, whatever their fields say.
    if (headRequest || head.status == 204 || head.status == 304 || head.status < 200) {
        f.kind = Framing::Kind::None;
        return f;
    }
    const QList<QByteArray> codings = head.listValues("Transfer-Encoding");
    if (!codings.isEmpty()) {
        // Content-Length is ignored beside a transfer coding; a final coding
        // other than chunked can only end at close.
        f.kind = codings.back().compare("chunked", Qt::CaseInsensitive) == 0 ? Framing::Kind::Chunked
                                                                            : Framing::Kind::UntilClose;
        return f;
    }
    // With neither field present, the default UntilClose stands, and the body runs until the
    // connection ends.
    if (!head.has("Content-Length"))
        return f;
    f.length = announcedLength(head);
    // A Content-Length that is present but unusable makes the framing Broken rather than falling
    // back to reading until close.
    f.kind = f.length < 0 ? Framing::Kind::Broken : Framing::Kind::Length;
    return f;
}

} // namespace net
