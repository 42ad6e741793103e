/*
 * Parses one MCI command string into a Command. parseCommand trims the text, splits it into words,
 * matches the verb without regard to case and takes the second word as the alias. It then hands
 * off to a per-verb parser that fills the matching fields. Each parser stops at the first fault,
 * stores its code in error and leaves later fields at their defaults. "open" is parsed from the
 * raw text after the verb, not from the word list, so a path can keep its blanks. Trailing "wait"
 * and "notify" words are accepted and ignored.
 */
#include "platform/mci/mciCommand.h"

#include "platform/mci/mciCodes.h"

#include <QStringList>

namespace mci {
namespace {

bool is(const QString &word, const char *keyword)
{
    // Whole-word match against a Latin-1 keyword: "PLAY" matches "play", but "player" does not.
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// The status polls send several commands every tick: split by hand.
QStringList words(const QString &text)
{
    QStringList out;
    qsizetype start = -1;
    // The loop runs one step past the end so that a word ending the string is still flushed. For
    // example, "play  a" gives ["play", "a"], and a blank-only string gives an empty list.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text.at(i).isSpace();
        if (blank && start >= 0) {
            out << text.mid(start, i - start);
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return out;
}

// MCI integers are plain decimal digits (at most twelve) with an optional sign.
bool toInteger(const QString &word, qint64 &value)
{
    // A leading sign is skipped when counting digits, so a lone "-" counts zero digits and is
    // refused.
    const qsizetype first = word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Twelve digits at most keeps every accepted value far inside qint64, so the conversion below
    // cannot overflow.
    const qsizetype digits = word.size() - first;
    if (digits < 1 || digits > 12)
        return false;
    for (qsizetype i = first; i < word.size(); ++i)
        if (word.at(i) < QLatin1Char('0') || word.at(i) > QLatin1Char('9'))
            return false;
    value = word.toLongLong();
    return true;
}

// Reads an integer word at `i`; sets the command's error when there is none.
bool takeInteger(const QStringList &w, int i, qint64 &value, Command &c)
{
    // Running out of words gives ErrMissingParameter. A word that is present but not an integer
    // gives ErrBadInteger.
    if (i >= w.size()) {
        c.error = ErrMissingParameter;
        return false;
    }
    if (!toInteger(w[i], value)) {
        c.error = ErrBadInteger;
        return false;
    }
    return true;
}

// "wait" and "notify" may close any command; we always run synchronously.
bool onlyFlagsFrom(const QStringList &w, int i)
{
    // For example, "play a wait notify" passes, while "play a from 0" fails on "from".
    for (; i < w.size(); ++i)
        if (!is(w[i], "wait") && !is(w[i], "notify"))
            return false;
    return true;
}

void parseOpen(const QString &rest, Command &c)
{
    QString tail;
    const QString trimmed = rest.trimmed();
    // A quoted path ends at the next double quote; there is no escaping. Everything after that
    // quote must start with the keyword "type".
    if (trimmed.startsWith(QLatin1Char('"'))) {
        const int close = trimmed.indexOf(QLatin1Char('"'), 1);
        if (close < 0) {
            c.error = ErrNoClosingQuote;
            return;
        }
        c.path = trimmed.mid(1, close - 1);
        tail = trimmed.mid(close + 1);
        const QStringList w = words(tail);
        if (w.isEmpty() || !is(w[0], "type")) {
            c.error = w.isEmpty() ? ErrMissingParameter : ErrUnrecognizedKeyword;
            return;
        }
        // Cuts the tail just past the four letters of "type". indexOf finds the first word, since
        // nothing but blanks precedes it.
        tail = tail.mid(tail.indexOf(w[0], 0, Qt::CaseInsensitive) + 4);
    } else {
        // The command is "open " + path + " type " + ...: the path is
        // everything before the last " type ", blanks and all.
        const QString padded = QLatin1Char(' ') + rest;
        // The leading pad lets " type " match even when the path is empty. For example, rest " /a
        // b type c.mp3 type mpegvideo alias m" gives the path "/a b type c.mp3" and the tail
        // "mpegvideo alias m".
        const int at = padded.lastIndexOf(QLatin1String(" type "), -1, Qt::CaseInsensitive);
        if (at < 0) {
            c.error = ErrMissingParameter;
            return;
        }
        c.path = padded.left(at).trimmed();
        tail = padded.mid(at + 6);
    }
    if (c.path.isEmpty()) {
        c.error = ErrFilenameRequired;
        return;
    }

    const QStringList w = words(tail);
    if (w.isEmpty()) {
        c.error = ErrMissingParameter;
        return;
    }
    // The word right after "type" is taken verbatim as the device type; it is not checked here.
    c.deviceType = w[0];
    for (int i = 1; i < w.size(); ++i) {
        if (is(w[i], "alias")) {
            if (++i >= w.size()) {
                c.error = ErrMissingStringArgument;
                return;
            }
            c.alias = w[i];
        } else if (is(w[i], "style")) {
            if (++i >= w.size()) {
                c.error = ErrMissingParameter;
                return;
            }
            if (!is(w[i], "child")) {
                c.error = ErrBadConstant;
                return;
            }
            c.styleChild = true;
        } else if (is(w[i], "parent")) {
            // Parent handles must be positive integers: "parent 0" gives ErrOutOfRange, and
            // "parent" at the end gives ErrMissingParameter.
            qint64 handle = 0;
            if (!takeInteger(w, ++i, handle, c))
                return;
            if (handle <= 0) {
                c.error = ErrOutOfRange;
                return;
            }
            c.hasParent = true;
            c.parent = quint64(handle);
        } else if (is(w[i], "wait") || is(w[i], "notify") || is(w[i], "shareable")) {
            continue;
        } else {
            c.error = ErrUnrecognizedKeyword;
            return;
        }
    }
    // Every open needs an alias, since later commands address the device by it.
    if (c.alias.isEmpty())
        c.error = ErrMissingParameter;
}

void parseSet(const QStringList &w, Command &c)
{
    // Only "set <alias> time format milliseconds|ms" is accepted. With two words or fewer the
    // error is a missing parameter; otherwise it is an unrecognized keyword.
    if (w.size() < 5 || !is(w[2], "time") || !is(w[3], "format")) {
        c.error = w.size() <= 2 ? ErrMissingParameter : ErrUnrecognizedKeyword;
        return;
    }
    if (!is(w[4], "milliseconds") && !is(w[4], "ms")) {
        c.error = ErrBadTimeFormat;
        return;
    }
    if (!onlyFlagsFrom(w, 5))
        c.error = ErrUnrecognizedKeyword;
}

void parseSeek(const QStringList &w, Command &c)
{
    if (w.size() < 4 || !is(w[2], "to")) {
        c.error = w.size() <= 2 ? ErrMissingParameter : ErrUnrecognizedKeyword;
        return;
    }
    // "start" stores 0, and "end" only raises seekToEnd, leaving seekTo at 0. A numeric target
    // must be non-negative.
    if (is(w[3], "start")) {
        c.seekTo = 0;
    } else if (is(w[3], "end")) {
        c.seekToEnd = true;
    } else {
        if (!takeInteger(w, 3, c.seekTo, c))
            return;
        if (c.seekTo < 0) {
            c.error = ErrOutOfRange;
            return;
        }
    }
    if (!onlyFlagsFrom(w, 4))
        c.error = ErrUnrecognizedKeyword;
}

void parseStatus(const QStringList &w, Command &c)
{
    if (w.size() < 3) {
        c.error = ErrMissingParameter;
        return;
    }
    int next = 3;
    if (is(w[2], "mode")) {
        c.statusItem = Command::Mode;
    } else if (is(w[2], "position")) {
        c.statusItem = Command::Position;
    } else if (is(w[2], "length")) {
        c.statusItem = Command::Length;
    } else if (is(w[2], "window") && w.size() > 3 && is(w[3], "handle")) {
        c.statusItem = Command::WindowHandle;
        next = 4;
    } else {
        c.error = ErrUnrecognizedKeyword;
        return;
    }
    if (!onlyFlagsFrom(w, next))
        c.error = ErrUnrecognizedKeyword;
}

void parseSetAudio(const QStringList &w, Command &c)
{
    // The form is "setaudio <alias> volume|source to <value>". The "to" word is checked before the
    // item name.
    if (w.size() < 4 || !is(w[3], "to")) {
        c.error = w.size() <= 2 ? ErrMissingParameter : ErrUnrecognizedKeyword;
        return;
    }
    if (w.size() < 5) {
        c.error = ErrMissingParameter;
        return;
    }
    if (is(w[2], "volume")) {
        c.audioItem = Command::Volume;
        qint64 v = 0;
        if (!takeInteger(w, 4, v, c))
            return;
        // Volume accepts 0 to 1000 inclusive; 1001 gives ErrOutOfRange.
        if (v < 0 || v > 1000) {
            c.error = ErrOutOfRange;
            return;
        }
        c.volume = int(v);
    } else if (is(w[2], "source")) {
        c.audioItem = Command::Source;
        // The numbers match Command::source: 0 is stereo, 1 is left, 2 is right.
        if (is(w[4], "stereo"))
            c.source = 0;
        else if (is(w[4], "left"))
            c.source = 1;
        else if (is(w[4], "right"))
            c.source = 2;
        else {
            c.error = ErrBadConstant;
            return;
        }
    } else {
        c.error = ErrUnrecognizedKeyword;
        return;
    }
    if (!onlyFlagsFrom(w, 5))
        c.error = ErrUnrecognizedKeyword;
}

void parsePut(const QStringList &w, Command &c)
{
    // The form is "put <alias> window at x y w h". Each number must lie within ±100000, and width
    // and height must not be negative.
    if (w.size() < 4 || !is(w[2], "window") || !is(w[3], "at")) {
        c.error = w.size() <= 2 ? ErrMissingParameter : ErrUnrecognizedKeyword;
        return;
    }
    qint64 v[4] = {};
    for (int k = 0; k < 4; ++k) {
        if (!takeInteger(w, 4 + k, v[k], c))
            return;
        if (v[k] < -100000 || v[k] > 100000) {
            c.error = ErrOutOfRange;
            return;
        }
    }
    if (v[2] < 0 || v[3] < 0) {
        c.error = ErrOutOfRange;
        return;
    }
    c.x = int(v[0]);
    c.y = int(v[1]);
    c.w = int(v[2]);
    c.h = int(v[3]);
    // The four numbers occupy words 4 to 7, so trailing flags start at word 8.
    if (!onlyFlagsFrom(w, 8))
        c.error = ErrUnrecognizedKeyword;
}

} // namespace

Command parseCommand(const QString &text)
{
    Command c;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        c.error = ErrMissingCommandString;
        return c;
    }
    const QStringList w = words(trimmed);
    // At least one word exists here because the trimmed text is not empty.
    const QString &verb = w[0];

    if (is(verb, "open")) {
        c.verb = Command::Open;
        // The raw text after the verb is passed on, so that blanks inside an unquoted path
        // survive.
        parseOpen(trimmed.mid(verb.size()), c);
        return c;
    }

    if (is(verb, "set")) c.verb = Command::Set;
    else if (is(verb, "play")) c.verb = Command::Play;
    else if (is(verb, "pause")) c.verb = Command::Pause;
    else if (is(verb, "stop")) c.verb = Command::Stop;
    else if (is(verb, "close")) c.verb = Command::Close;
    else if (is(verb, "seek")) c.verb = Command::Seek;
    else if (is(verb, "status")) c.verb = Command::Status;
    else if (is(verb, "setaudio")) c.verb = Command::SetAudio;
    else if (is(verb, "put")) c.verb = Command::Put;
    else {
        c.error = ErrUnrecognizedCommand;
        return c;
    }

    if (w.size() < 2) {
        c.error = ErrMissingDeviceName;
        return c;
    }
    // Every verb other than open names its device by the second word.
    c.alias = w[1];

    switch (c.verb) {
    case Command::Set: parseSet(w, c); break;
    case Command::Play:
    case Command::Pause:
    case Command::Stop:
    case Command::Close:
        if (!onlyFlagsFrom(w, 2))
            c.error = ErrUnrecognizedKeyword;
        break;
    case Command::Seek: parseSeek(w, c); break;
    case Command::Status: parseStatus(w, c); break;
    case Command::SetAudio: parseSetAudio(w, c); break;
    case Command::Put: parsePut(w, c); break;
    // Open returns earlier, and an unmatched verb has already returned with an error, so no other
    // verb reaches this branch.
    default: break;
    }
    return c;
}

} // namespace mci
