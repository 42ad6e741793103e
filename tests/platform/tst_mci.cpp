// The MCI string layer against real files, played over both back-ends
// where the file type allows (the light path: libsndfile, libmpg123 and
// FluidSynth; the libmpv module), with the null audio output, and on a
// private sound server whose sink is recorded to check what is heard.
#include "platform/mci/mci.h"
#include "platform/mci/mciCommand.h"
#include "platform/mci/mpvModule.h"
#include "platform/soundServer.h"
#include "platform/wave_out.h"
#include "platform/mciSend.h"
#include "playback/mediaMaker.h"
#include "privateSoundServer.h"
#include "support/stateWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace mci;

namespace {

QString openCommand(const QString &path, const QString &type, const QString &extra = {})
{
    return QStringLiteral("open %1 type %2 alias NOWMUSIC%3").arg(path, type, extra);
}

// Waits (pumping events, so mpv's notifications arrive) until the mode reads `mode`.
bool waitForMode(const QString &mode, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (status(QStringLiteral("mode")) == mode)
            return true;
        QTest::qWait(10);
    }
    return status(QStringLiteral("mode")) == mode;
}

// How long a paused device is watched to show that its position stays held.
// Only time can show that something does not move; a position that ran on
// while paused would run with the clock (the output playing on, the
// decoder's time going on), so a short stretch of wall time shows it however
// loaded the machine is. Each watch follows a position seen moving, so a
// position that never moves cannot pass for a held one.
constexpr int heldQuietMs = 300;

// A one-track Standard MIDI File around `events` (delta times included).
QByteArray smf(const QByteArray &events, quint16 division = 480)
{
    QByteArray b("MThd");
    media::be32(b, 6);
    b.append(char(0)); b.append(char(0));
    b.append(char(0)); b.append(char(1));
    b.append(char(division >> 8)); b.append(char(division & 0xFF));
    b.append("MTrk");
    media::be32(b, quint32(events.size()));
    return b + events;
}

QByteArray varLen(quint32 v)
{
    QByteArray out(1, char(v & 0x7F));
    while (v >>= 7)
        out.prepend(char(0x80 | (v & 0x7F)));
    return out;
}

// One note held for `ticks` (960 ticks a second at the default tempo).
QByteArray heldNote(quint32 ticks)
{
    return smf(QByteArray("\x00\x90\x3C\x64", 4) + varLen(ticks) + QByteArray("\x80\x3C\x00\x00\xFF\x2F\x00", 7));
}

// Chords of `voices` notes on all channels, struck every 100 ms (96 ticks),
// `seconds` long.
QByteArray denseSong(int seconds, int voices)
{
    QByteArray e;
    for (int step = 0; step < seconds * 10; ++step) {
        for (int v = 0; v < voices; ++v)
            e.append(char(0)).append(char(0x90 | (v % 16))).append(char(36 + (v * 5 + step) % 60)).append(char(90));
        for (int v = 0; v < voices; ++v)
            e.append(v == 0 ? varLen(96) : QByteArray(1, char(0)))
                .append(char(0x80 | (v % 16))).append(char(36 + (v * 5 + step) % 60)).append(char(0));
    }
    e.append(QByteArray("\x00\xFF\x2F\x00", 4));
    return smf(e);
}

// Makes `to` from a WAV file with ffmpeg (codec chosen by the name).
bool convert(const QString &wav, const QString &to)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", wav, to});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(to);
}

// Root mean square of each channel of raw 16-bit stereo, over the middle
// half of the stretch where anything is heard (0 when nothing is).
struct Levels { double left = 0, right = 0; };
Levels rmsOfMiddle(const QByteArray &pcm)
{
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < frames; ++i)
        if (qAbs(s[2 * i]) > 300 || qAbs(s[2 * i + 1]) > 300) {
            if (first < 0)
                first = i;
            last = i;
        }
    Levels l;
    if (first < 0 || last - first < 100)
        return l;
    const qsizetype from = first + (last - first) / 4, to = last - (last - first) / 4;
    double sl = 0, sr = 0;
    for (qsizetype i = from; i < to; ++i) {
        sl += double(s[2 * i]) * s[2 * i];
        sr += double(s[2 * i + 1]) * s[2 * i + 1];
    }
    l.left = std::sqrt(sl / double(to - from)) / 32768.0;
    l.right = std::sqrt(sr / double(to - from)) / 32768.0;
    return l;
}

qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(mci::BackEnd)

class tst_mci : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_wav, m_midi, m_leftOnly;
    bool m_converted = false;       // the FLAC, Ogg, Opus, M4A and WMA copies of m_wav (and an MKV clip) exist
    std::unique_ptr<PrivateSoundServer> m_server;   // started by the first test that records

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // The private sound server, started by the first test that records.
    void startServer()
    {
        if (m_server)
            return;
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio and pulseaudio-utils are not installed");
        auto server = std::make_unique<PrivateSoundServer>();
        QVERIFY2(server->start(m_dir.path()), qPrintable(server->log()));
        qputenv("PULSE_SERVER", server->address().toUtf8());
        m_server = std::move(server);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setAudioOutput(QStringLiteral("null"));
        // A video's open starts a renderer, which a loaded machine is slow to do.
        setOpenTimeout(stateWait);
        m_wav = file(QStringLiteral("tone 1500.wav"));
        QVERIFY(media::writeWav(m_wav, 1500));
        m_midi = file(QStringLiteral("four notes.mid"));
        QVERIFY(media::writeMidi(m_midi, 4));
        m_leftOnly = file(QStringLiteral("left.wav"));
        QVERIFY(media::writeWav(m_leftOnly, 2000, 440, 0, 0.5));
        m_converted = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
        for (const char *suffix : {"flac", "ogg", "opus", "m4a", "wma"})
            m_converted = m_converted && convert(m_wav, file(QStringLiteral("tone 1500.") + QLatin1String(suffix)));
        m_converted = m_converted && convert(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), file(QStringLiteral("clip.mkv")));
    }

    void cleanup()
    {
        send(QStringLiteral("close NOWMUSIC"));
        setAudioOutput(QStringLiteral("null"));
        setBackEnd(BackEnd::Either);
    }

    // Runs first, before anything has loaded the video module: without the
    // module a video is refused with a clear code, and sound files still play.
    void missingVideoModule()
    {
        mpv_module::setPath(file(QStringLiteral("no such folder/libdqmpv.so")));
        QCOMPARE(send(openCommand(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), QStringLiteral("MPEGVideo"))),
                 int(ErrCannotLoadDriver));
        QCOMPARE(send(QStringLiteral("status NOWMUSIC mode")), int(ErrInvalidDeviceName));
        QCOMPARE(send(openCommand(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3"), QStringLiteral("MPEGVideo"))), 0);
        QVERIFY(!mpv_module::loaded());
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
        mpv_module::setPath(QString());
        QCOMPARE(send(openCommand(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), QStringLiteral("MPEGVideo"))), 0);
        QVERIFY(mpv_module::loaded());
    }

    // Commands refused before any device is involved, or with no device open.
    void refusedCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        QTest::newRow("empty") << "" << int(ErrMissingCommandString);
        QTest::newRow("unknown verb") << "frobnicate NOWMUSIC" << int(ErrUnrecognizedCommand);
        QTest::newRow("no alias") << "play" << int(ErrMissingDeviceName);
        QTest::newRow("play, nothing open") << "play NOWMUSIC" << int(ErrInvalidDeviceName);
        QTest::newRow("close, nothing open") << "close NOWMUSIC" << int(ErrInvalidDeviceName);
        QTest::newRow("status mode, nothing open") << "status NOWMUSIC mode" << int(ErrInvalidDeviceName);
        QTest::newRow("status length, nothing open") << "status NOWMUSIC length" << int(ErrInvalidDeviceName);
        QTest::newRow("wrong alias") << "status OTHERMUSIC position" << int(ErrInvalidDeviceName);
        QTest::newRow("status without item") << "status NOWMUSIC" << int(ErrMissingParameter);
        QTest::newRow("status unknown item") << "status NOWMUSIC volume" << int(ErrUnrecognizedKeyword);
        QTest::newRow("other time format") << "set NOWMUSIC time format frames" << int(ErrBadTimeFormat);
        QTest::newRow("seek negative") << "seek NOWMUSIC to -5" << int(ErrOutOfRange);
        QTest::newRow("seek to a word") << "seek NOWMUSIC to abc" << int(ErrBadInteger);
        QTest::newRow("play from") << "play NOWMUSIC from 0" << int(ErrUnrecognizedKeyword);
        QTest::newRow("volume over 1000") << "setaudio NOWMUSIC volume to 1001" << int(ErrOutOfRange);
        QTest::newRow("source empty") << "setaudio  NOWMUSIC source to " << int(ErrMissingParameter);
        QTest::newRow("source unknown") << "setaudio  NOWMUSIC source to middle" << int(ErrBadConstant);
        QTest::newRow("put, three numbers") << "put NOWMUSIC window at 1 2 3" << int(ErrMissingParameter);
        QTest::newRow("open missing file") << openCommand("/nonexistent/dir/a b.mp3", "MPEGVideo") << int(ErrFileNotFound);
        QTest::newRow("open unknown type") << openCommand("%WAV%", "Bogus") << int(ErrInvalidDeviceName);
        QTest::newRow("open without alias") << "open %WAV% type Waveaudio" << int(ErrMissingParameter);
        QTest::newRow("open without path") << "open  type Waveaudio alias NOWMUSIC" << int(ErrFilenameRequired);
        QTest::newRow("open, open quote") << "open \"%WAV% type Waveaudio alias NOWMUSIC" << int(ErrNoClosingQuote);
        QTest::newRow("open, style popup") << openCommand("%WAV%", "Waveaudio", " style popup") << int(ErrBadConstant);
        QTest::newRow("open, parent not a number") << openCommand("%WAV%", "MPEGVideo", " parent x style CHILD ") << int(ErrBadInteger);
    }
    void refusedCommands()
    {
        QFETCH(QString, command);
        QFETCH(int, code);
        command.replace(QStringLiteral("%WAV%"), m_wav);
        QString reply = QStringLiteral("untouched");
        QCOMPARE(sendString(command, &reply, 256), code);
        QVERIFY(reply.isEmpty());
        QCOMPARE(send(QStringLiteral("status NOWMUSIC mode")), int(ErrInvalidDeviceName));
    }

    // The forms the engine sends are taken apart as meant.
    void openForms_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("child");
        QTest::addColumn<qulonglong>("parent");
        QTest::newRow("plain") << "open /m/a.mp3 type MPEGVideo alias NOWMUSIC" << "/m/a.mp3" << "MPEGVideo" << false << 0ull;
        QTest::newRow("blanks and type in the path")
            << "open /m/my type of song/x y.mp3 type MPEGVideo alias NOWMUSIC style child "
            << "/m/my type of song/x y.mp3" << "MPEGVideo" << true << 0ull;
        QTest::newRow("parent") << "open /m/v.mp4 type MPEGVideo2 alias NOWMUSIC parent 4194307 style CHILD "
                                << "/m/v.mp4" << "MPEGVideo2" << true << 4194307ull;
        QTest::newRow("quoted") << "open \"/m/a b.wav\" type Waveaudio alias NOWMUSIC" << "/m/a b.wav" << "Waveaudio" << false << 0ull;
        QTest::newRow("keywords in any case") << "OPEN /m/a.mid TYPE sequencer ALIAS nowmusic" << "/m/a.mid" << "sequencer" << false << 0ull;
    }
    void openForms()
    {
        QFETCH(QString, command);
        const Command c = parseCommand(command);
        QCOMPARE(c.error, 0);
        QCOMPARE(c.verb, Command::Open);
        QTEST(c.path, "path");
        QTEST(c.deviceType, "type");
        QTEST(c.styleChild, "child");
        QTEST(qulonglong(c.parent), "parent");
        QCOMPARE(c.alias.toUpper(), QStringLiteral("NOWMUSIC"));
    }

    // Each kind of file through its whole life: open, length, play, pause,
    // seek, end of track, replay from the start, close.
    void realFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("truth");
        QTest::addColumn<BackEnd>("backEnd");
        const QString mp3 = QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3");
        const struct { const char *name; QString path; const char *type; const char *extra; int truth; bool light, mpv; } files[] = {
            {"wav", QStringLiteral("wav"), "Waveaudio", "", 1500, true, true},
            {"mp3", mp3, "MPEGVideo", " style child ", 3000, true, true},
            {"flac", QStringLiteral("flac"), "MPEGVideo", "", 1500, true, true},
            // libmpv estimates an Ogg stream's length and lands its seeks
            // late: these play on the light path only.
            {"ogg", QStringLiteral("ogg"), "MPEGVideo", "", 1500, true, false},
            {"opus", QStringLiteral("opus"), "MPEGVideo", "", 1500, true, false},
            {"midi", QStringLiteral("midi"), "Sequencer", "", 2000, true, false},
            {"m4a", QStringLiteral("m4a"), "MPEGVideo", "", 1500, false, true},
            {"mp4", QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), "MPEGVideo", " style child ", 2000, false, true},
        };
        for (const auto &f : files) {
            if (f.light)
                QTest::addRow("%s, light path", f.name) << f.path << f.type << f.extra << f.truth << BackEnd::LightOnly;
            if (f.mpv)
                QTest::addRow("%s, libmpv", f.name) << f.path << f.type << f.extra << f.truth << BackEnd::MpvOnly;
        }
    }
    void realFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(QString, extra);
        QFETCH(int, truth);
        QFETCH(BackEnd, backEnd);
        if (path == QLatin1String("wav"))
            path = m_wav;
        else if (path == QLatin1String("midi"))
            path = m_midi;
        else if (!path.contains(QLatin1Char('/'))) {
            if (!m_converted)
                QSKIP("ffmpeg could not make the FLAC, Ogg, Opus and M4A files");
            path = file(QStringLiteral("tone 1500.") + path);
        }
        setBackEnd(backEnd);

        QCOMPARE(send(openCommand(path, type, extra)), 0);
        QCOMPARE(send(QStringLiteral("set NOWMUSIC time format milliseconds")), 0);
        const qint64 length = status(QStringLiteral("length")).toLongLong();
        QVERIFY2(qAbs(length - truth) <= 50, qPrintable(QString::number(length)));
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("stopped"));
        QCOMPARE(position(), 0);

        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("playing"));
        QTRY_VERIFY_WITH_TIMEOUT(position() > 100, 30000);
        QVERIFY2(position() <= length, qPrintable(QString::number(position())));

        QCOMPARE(send(QStringLiteral("pause NOWMUSIC")), 0);
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("paused"));
        // Held at once, where the pause found it.
        const qint64 held = position();
        QTest::qWait(heldQuietMs);
        QCOMPARE(position(), held);

        // A seek reports its target at once and never passes through
        // "stopped": from the target the track plays, forward only, until
        // its end.
        const qint64 target = length - 400;
        QCOMPARE(send(QStringLiteral("seek NOWMUSIC to %1").arg(target)), 0);
        QCOMPARE(position(), target);
        QCOMPARE(send(QStringLiteral("seek NOWMUSIC to %1").arg(length + 1)), int(ErrOutOfRange));
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        qint64 last = target;
        QString mode = status(QStringLiteral("mode"));
        QCOMPARE(mode, QStringLiteral("playing"));
        QElapsedTimer t;
        t.start();
        for (; mode == QLatin1String("playing"); mode = status(QStringLiteral("mode"))) {
            const qint64 p = position();
            QVERIFY2(p >= last - 50 && p <= length, qPrintable(QStringLiteral("%1 after %2").arg(p).arg(last)));
            last = qMax(last, p);
            QVERIFY2(t.elapsed() < 30000, "still playing long after the end");
            QTest::qWait(5);
        }

        // The end: "stopped", the position at the length, the length kept.
        QCOMPARE(mode, QStringLiteral("stopped"));
        QCOMPARE(status(QStringLiteral("length")).toLongLong(), length);
        QCOMPARE(position(), length);

        // Play at the end starts again from the beginning.
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("playing"));
        QVERIFY2(position() < length / 2, qPrintable(QString::number(position())));

        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to 500")), 0);
        QCOMPARE(send(QStringLiteral("setaudio  NOWMUSIC source to left")), 0);
        QCOMPARE(send(QStringLiteral("put NOWMUSIC window at 0 0 100 100")), int(ErrNoWindow));
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
        QCOMPARE(send(QStringLiteral("status NOWMUSIC mode")), int(ErrInvalidDeviceName));
    }

    // A seek to the very end, or into the last moments, then play as the
    // engine plays after a seek (volume from 0, play, the volume, the
    // channel set again): the track reaches its end and says "stopped".
    void seekIntoTheEnd_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<BackEnd>("backEnd");
        QTest::addColumn<int>("before");      // ms before the end
        const struct { const char *name; const char *path; bool light; } files[] = {
            {"wav", "wav", true}, {"mp3", DQ_FIXTURES_DIR "/tone.mp3", true}, {"flac", "flac", true},
            {"m4a", "m4a", false}, {"wma", "wma", false}, {"mp4", DQ_FIXTURES_DIR "/clip.mp4", false},
            {"mkv", "clip.mkv", false},
        };
        for (const auto &f : files)
            for (int before : {0, 60})
                for (BackEnd backEnd : {BackEnd::LightOnly, BackEnd::MpvOnly})
                    if (f.light || backEnd == BackEnd::MpvOnly)
                        QTest::addRow("%s, %s, %d ms before the end", f.name,
                                      backEnd == BackEnd::LightOnly ? "light path" : "libmpv", before)
                            << QString::fromUtf8(f.path) << backEnd << before;
    }
    void seekIntoTheEnd()
    {
        QFETCH(QString, path);
        QFETCH(BackEnd, backEnd);
        QFETCH(int, before);
        if (path == QLatin1String("wav"))
            path = m_wav;
        else if (!path.contains(QLatin1Char('/'))) {
            if (!m_converted)
                QSKIP("ffmpeg could not make the converted files");
            path = file(path.contains(QLatin1Char('.')) ? path : QStringLiteral("tone 1500.") + path);
        }
        setBackEnd(backEnd);
        QCOMPARE(send(openCommand(path, QStringLiteral("MPEGVideo"))), 0);
        const qint64 length = status(QStringLiteral("length")).toLongLong();
        QVERIFY(length > 1000);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 0, 30000);
        QCOMPARE(send(QStringLiteral("seek NOWMUSIC to %1").arg(length - before)), 0);
        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to 0")), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        for (int level = 0; level <= 1000; level += 100)
            QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to %1").arg(level)), 0);
        QCOMPARE(send(QStringLiteral("setaudio  NOWMUSIC source to stereo")), 0);
        QVERIFY2(waitForMode(QStringLiteral("stopped"), 30000), qPrintable(status(QStringLiteral("mode"))));
        QCOMPARE(position(), length);
    }

    // Broken input is refused with a code, and leaves no device behind.
    void corruptInputs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        QRandomGenerator rng(1234);
        for (char &c : noise)
            c = char(rng.bounded(256));
        QFile mp3(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3"));
        QVERIFY(mp3.open(QIODevice::ReadOnly));
        const QByteArray head = mp3.read(300);
        QTest::newRow("random bytes named .mp3") << "noise.mp3" << noise << "MPEGVideo";
        QTest::newRow("truncated mp3") << "cut.mp3" << head << "MPEGVideo";
        QTest::newRow("zero bytes") << "empty.mp3" << QByteArray() << "MPEGVideo";
        QTest::newRow("directory named x.mp3") << "x.mp3/" << QByteArray() << "MPEGVideo";
        QTest::newRow("random bytes as Sequencer") << "noise.mid" << noise << "Sequencer";
        QTest::newRow("broken MIDI header") << "bad.mid" << QByteArray("MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\xff", 22) << "Sequencer";
        QTest::newRow("MIDI timed in SMPTE frames") << "smpte.mid" << smf(QByteArray("\x00\x90\x3C\x64\x60\x80\x3C\x00", 8), 0xE728) << "Sequencer";
        QTest::newRow("MIDI without events") << "silent.mid" << smf(QByteArray("\x00\xFF\x2F\x00", 4)) << "Sequencer";
        QTest::newRow("MIDI track past the file") << "cut.mid" << smf(QByteArray("\x00\x90\x3C\x64", 4)).append("\x83") << "Sequencer";
        QTest::newRow("MIDI note of 77 hours") << "huge.mid" << heldNote(0x0FFFFFFF) << "Sequencer";
        QTest::newRow("text as Waveaudio") << "text.wav" << QByteArray("just some words\n") << "Waveaudio";
        QTest::newRow("mp3 as Waveaudio") << "song.wav" << head + noise << "Waveaudio";
    }
    void corruptInputs()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        QString path = file(name);
        if (name.endsWith(QLatin1Char('/'))) {
            path.chop(1);
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        for (BackEnd backEnd : {BackEnd::Either, BackEnd::LightOnly, BackEnd::MpvOnly}) {
            setBackEnd(backEnd);
            QVERIFY(send(openCommand(path, type)) != 0);
            QCOMPARE(send(QStringLiteral("status NOWMUSIC mode")), int(ErrInvalidDeviceName));
        }
        // The alias is free again.
        setBackEnd(BackEnd::Either);
        QCOMPARE(send(openCommand(m_wav, QStringLiteral("Waveaudio"))), 0);
    }

    // An MP3's length comes from its Info tag only while the file holds
    // every byte the tag counts; a cut file or one without the tag is scanned.
    void mpegLengthFromTagOrScan_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("shortest");
        QTest::addColumn<int>("longest");
        QFile mp3(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3"));
        QVERIFY(mp3.open(QIODevice::ReadOnly));
        const QByteArray whole = mp3.readAll();
        QVERIFY(whole.mid(21, 4) == "Info");    // the first frame is the tag
        const int frameBytes = 192;
        QTest::newRow("tag counts the whole file") << whole << 2950 << 3050;
        QTest::newRow("cut in half, the tag kept") << whole.left(whole.size() / 2) << 1400 << 1600;
        QTest::newRow("no tag") << whole.mid(frameBytes) << 2950 << 3050;
    }
    void mpegLengthFromTagOrScan()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        const QString path = file(QStringLiteral("%1.mp3").arg(QTest::currentDataTag()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        setBackEnd(BackEnd::LightOnly);
        QCOMPARE(send(openCommand(path, QStringLiteral("MPEGVideo"))), 0);
        QCOMPARE(send(QStringLiteral("set NOWMUSIC time format milliseconds")), 0);
        const qint64 length = status(QStringLiteral("length")).toLongLong();
        QVERIFY2(length >= shortest && length <= longest, qPrintable(QString::number(length)));
        // The end of the track comes at that length.
        QCOMPARE(send(QStringLiteral("seek NOWMUSIC to %1").arg(length - 300)), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(status(QStringLiteral("mode")), QStringLiteral("stopped"), 30000);
        QCOMPARE(position(), length);
    }

    // A back-end refuses what it does not play: the light path takes no
    // video and no AAC, libmpv no MIDI.
    void backEndRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<BackEnd>("backEnd");
        QTest::newRow("m4a, light path") << "m4a" << BackEnd::LightOnly;
        QTest::newRow("mp4, light path") << DQ_FIXTURES_DIR "/clip.mp4" << BackEnd::LightOnly;
        QTest::newRow("midi, libmpv") << "midi" << BackEnd::MpvOnly;
    }
    void backEndRefusals()
    {
        QFETCH(QString, path);
        QFETCH(BackEnd, backEnd);
        if (path == QLatin1String("midi"))
            path = m_midi;
        else if (path == QLatin1String("m4a")) {
            if (!m_converted)
                QSKIP("ffmpeg could not make the M4A file");
            path = file(QStringLiteral("tone 1500.m4a"));
        }
        setBackEnd(backEnd);
        QVERIFY(send(openCommand(path, QStringLiteral("MPEGVideo"))) != 0);
        QCOMPARE(send(QStringLiteral("status NOWMUSIC mode")), int(ErrInvalidDeviceName));
    }

    // MIDI is synthesised as it plays: a song of any length opens at once
    // and costs the same memory, and the MCI state (length, position, seek,
    // pause) holds as for any file.
    void midiSongsStream_data()
    {
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<qint64>("length");
        // 36 bytes: one note held for 19 minutes.
        QTest::newRow("endless note") << heldNote(19 * 60 * 960) << qint64(19 * 60 * 1000);
        // About 1.5 MB: chords of 16 voices ten times a second for 19 minutes.
        QTest::newRow("dense song") << denseSong(19 * 60, 16) << qint64(19 * 60 * 1000);
    }
    void midiSongsStream()
    {
        QFETCH(QByteArray, song);
        QFETCH(qint64, length);
        const QString path = file(QStringLiteral("long.mid"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(song), song.size());
        f.close();

        const qint64 before = residentKiB();
        QCOMPARE(send(openCommand(path, QStringLiteral("Sequencer"))), 0);
        const qint64 reported = status(QStringLiteral("length")).toLongLong();
        QVERIFY2(qAbs(reported - length) <= 50, qPrintable(QString::number(reported)));

        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 300, 30000);
        QCOMPARE(send(QStringLiteral("seek NOWMUSIC to %1").arg(length - 60000)), 0);
        QCOMPARE(position(), length - 60000);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() > length - 60000 + 300, 30000);
        QCOMPARE(send(QStringLiteral("pause NOWMUSIC")), 0);
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("paused"));
        const qint64 held = position();
        QTest::qWait(heldQuietMs);
        QCOMPARE(position(), held);
        // Rendered whole, 19 minutes of sound would take 200 MB.
        const qint64 grown = residentKiB() - before;
        QVERIFY2(grown < 80 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
    }

    void aliasInUseAndReplyLimits()
    {
        QCOMPARE(send(openCommand(m_wav, QStringLiteral("Waveaudio"))), 0);
        QCOMPARE(send(openCommand(m_midi, QStringLiteral("Sequencer"))), int(ErrDuplicateAlias));
        QCOMPARE(send(openCommand(m_midi, QStringLiteral("Sequencer")).replace("NOWMUSIC", "nowmusic")), int(ErrDuplicateAlias));
        QString reply;
        QCOMPARE(sendString(QStringLiteral("status NOWMUSIC length"), &reply, 80), 0);
        QCOMPARE(reply, QStringLiteral("1500"));
        // "1500" and its NUL need five characters.
        QCOMPARE(sendString(QStringLiteral("status NOWMUSIC length"), &reply, 4), int(ErrParamOverflow));
        QVERIFY(reply.isEmpty());
        QCOMPARE(send(QStringLiteral("status NOWMUSIC window handle"), &reply), int(ErrNoWindow));
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), int(ErrInvalidDeviceName));
    }

    // What reaches the sound server, recorded from its sink: the volume
    // scales the amplitude (half the level, half the RMS), left and right
    // put one input channel on both outputs. The file has a tone on the left only.
    // A fade sets a level every step, faster than the server takes them: the
    // level set last is the one heard.
    void soundReachesTheServer_data()
    {
        QTest::addColumn<BackEnd>("backEnd");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("volume");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<int>("fadeSteps");
        const double full = 0.5 / std::sqrt(2.0);    // a sine at half of full scale
        for (BackEnd backEnd : {BackEnd::LightOnly, BackEnd::MpvOnly}) {
            const char *path = backEnd == BackEnd::LightOnly ? "light path" : "libmpv";
            QTest::addRow("%s, stereo, full", path) << backEnd << "stereo" << 1000 << full << 0.0 << 0;
            QTest::addRow("%s, stereo, half", path) << backEnd << "stereo" << 500 << full / 2 << 0.0 << 0;
            QTest::addRow("%s, half after a fade", path) << backEnd << "stereo" << 500 << full / 2 << 0.0 << 170;
            QTest::addRow("%s, left on both", path) << backEnd << "left" << 1000 << full << full << 0;
            QTest::addRow("%s, right on both", path) << backEnd << "right" << 1000 << 0.0 << 0.0 << 0;
            QTest::addRow("%s, silent", path) << backEnd << "stereo" << 0 << 0.0 << 0.0 << 0;
        }
    }
    void soundReachesTheServer()
    {
        QFETCH(BackEnd, backEnd);
        QFETCH(QString, source);
        QFETCH(int, volume);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(int, fadeSteps);
        startServer();
        if (!m_server)
            return;
        setBackEnd(backEnd);
        setAudioOutput(QStringLiteral("pulse"));
        QCOMPARE(send(openCommand(m_leftOnly, QStringLiteral("Waveaudio"))), 0);
        for (int i = 0; i < fadeSteps; ++i)
            QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to %1").arg(i * 1000 / fadeSteps)), 0);
        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to %1").arg(volume)), 0);
        QCOMPARE(send(QStringLiteral("setaudio  NOWMUSIC source to %1").arg(source)), 0);
        QProcess recording;
        QVERIFY(m_server->startRecording(recording));
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QVERIFY(waitForMode(QStringLiteral("stopped"), 30000));
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
        const Levels heard = rmsOfMiddle(PrivateSoundServer::stopRecording(recording));
        QVERIFY2(qAbs(heard.left - left) < 0.02, qPrintable(QString::number(heard.left)));
        QVERIFY2(qAbs(heard.right - right) < 0.02, qPrintable(QString::number(heard.right)));
    }

    // A volume change mid-track is heard at once, not after what the output
    // has queued: in the recording the level halves where the track was
    // when the change was sent. A moment of silence at 1 s into the track
    // marks where the recording is in the track.
    void volumeHeardAtOnce_data()
    {
        QTest::addColumn<BackEnd>("backEnd");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("wav, libmpv") << BackEnd::MpvOnly << "wav";
        QTest::newRow("m4a, libmpv") << BackEnd::MpvOnly << "m4a";
        QTest::newRow("wma, libmpv") << BackEnd::MpvOnly << "wma";
    }
    void volumeHeardAtOnce()
    {
        QFETCH(BackEnd, backEnd);
        QFETCH(QString, suffix);
        startServer();
        if (!m_server)
            return;
        constexpr int markMs = 1000, rate = 44100;
        const QString wav = file(QStringLiteral("marked.wav"));
        if (!QFile::exists(wav)) {
            QVERIFY(media::writeWav(wav, 4000, 440, 440));
            QFile f(wav);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(44 + qint64(rate) * markMs / 1000 * 4));
            QVERIFY(f.write(QByteArray(rate / 16 * 4, '\0')) > 0);     // 62.5 ms
        }
        QString path = wav;
        if (suffix != QLatin1String("wav")) {
            path = file(QStringLiteral("marked.") + suffix);
            if (!QFile::exists(path) && !convert(wav, path))
                QSKIP("ffmpeg could not make the file");
        }
        setBackEnd(backEnd);
        setAudioOutput(QStringLiteral("pulse"));
        QCOMPARE(send(openCommand(path, QStringLiteral("MPEGVideo"))), 0);
        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to 1000")), 0);
        QProcess recording;
        QVERIFY(m_server->startRecording(recording));
        // The idle sink's monitor gives silence once the recording runs.
        QTRY_VERIFY_WITH_TIMEOUT(recording.bytesAvailable() > 0, 30000);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() >= markMs + 500, 30000);
        const qint64 before = position();
        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to 500")), 0);
        const qint64 after = position();
        QVERIFY(waitForMode(QStringLiteral("stopped"), 30000));
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
        const QByteArray pcm = PrivateSoundServer::stopRecording(recording);

        // 10 ms windows of the left channel.
        const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
        constexpr int window = rate / 100;
        QList<double> rms;
        for (qsizetype at = 0; at + window <= pcm.size() / 4; at += window) {
            double sum = 0;
            for (qsizetype i = at; i < at + window; ++i)
                sum += double(s[2 * i]) * s[2 * i];
            rms.append(std::sqrt(sum / window) / 32768.0);
        }
        const double full = 0.5 / std::sqrt(2.0);
        // The mark: silence right after full sound.
        qsizetype mark = 3;
        while (mark < rms.size() && !(rms[mark] < 0.05 && qMax(rms[mark - 3], rms[mark - 2]) > full * 0.6))
            ++mark;
        QVERIFY2(mark < rms.size(), qPrintable(QStringLiteral("the mark was not heard in %1 ms, at first %2").arg(rms.size() * 10).arg(rms.value(50))));
        // The first of ten windows in a row near half the level (a gap in
        // what a loaded machine sends is silence, not half).
        const auto half = [&](qsizetype i) { return rms[i] > full * 0.3 && rms[i] < full * 0.7; };
        qsizetype drop = mark + 3;
        for (qsizetype run = 0; drop + run < rms.size() && run < 10;)
            run = half(drop + run) ? run + 1 : (++drop, 0);
        QVERIFY2(drop + 10 < rms.size(), "the level never halved");
        const qint64 heardAt = markMs + (drop - mark) * 10;
        QVERIFY2(heardAt >= before - 100 && heardAt <= after + 200,
                 qPrintable(QStringLiteral("heard at %1 ms, sent between %2 and %3").arg(heardAt).arg(before).arg(after)));
        QVERIFY2(qAbs(rms[drop + 5] - full / 2) < 0.02, qPrintable(QString::number(rms[drop + 5])));
    }

    // The device count agrees with the sound server's sinks and the playback
    // PCMs the kernel lists (none on a machine with neither), and every device
    // has a usable record.
    void waveOutDevices()
    {
        int listed = 0;
        QFile pcm(QStringLiteral("/proc/asound/pcm"));
        if (pcm.open(QIODevice::ReadOnly))
            listed = QString::fromLatin1(pcm.readAll()).count(QStringLiteral("playback"));
        listed += int(sound_server::sinks().size());
        const int count = wave_out::deviceCount();
        QCOMPARE(count, listed);
        QVERIFY(!wave_out::caps(-1));
        QVERIFY(!wave_out::caps(count));
        for (int i = 0; i < count; ++i) {
            const auto c = wave_out::caps(i);
            QVERIFY(c);
            QVERIFY(!c->szPname.isEmpty() && c->szPname.size() <= 31);
            QVERIFY(c->wChannels == 1 || c->wChannels == 2);
            QCOMPARE(c->dwFormats & ~0xFFFu, 0u);
        }
    }
};

QTEST_MAIN(tst_mci)
#include "tst_mci.moc"
