// The engine on its own, no window linked: real playback through the MCI
// layer (null audio output) on WAV files the test writes. What a window
// would do is read from the engine's signals, in the order they came.
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "engine/playerEvents.h"
#include "engine/playerState.h"
#include "engine/trackSideEffects.h"

#include "core/folderSet.h"
#include "core/uiBeat.h"
#include "core/publciParameter.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "support/stateWait.h"
#include "platform/message_box.h"
#include "playback/mediaMaker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Every signal of the events object as one line, in order.
class EventLog : public QObject
{
public:
    QStringList lines;
    EventLog()
    {
        playerEvents &e = playerEvents::instance();
        connect(&e, &playerEvents::stopped, this, [this] { lines << "stopped"; });
        connect(&e, &playerEvents::playingEntry, this,
                [this](const QString &path, int row) { lines << "playingEntry " + name(path) + " " + QString::number(row); });
        connect(&e, &playerEvents::fileInfoChanged, this, [this] { lines << "fileInfoChanged"; });
        connect(&e, &playerEvents::tagRead, this, [this] { lines << "tagRead"; });
        connect(&e, &playerEvents::tagUsable, this, [this](bool on) { lines << QStringLiteral("tagUsable %1").arg(on); });
        connect(&e, &playerEvents::videoPlaced, this, [this](bool on) { lines << QStringLiteral("videoPlaced %1").arg(on); });
        connect(&e, &playerEvents::opened, this, [this](const QString &title) { lines << "opened " + title; });
        connect(&e, &playerEvents::audioSourceApplied, this,
                [this](int ch) { lines << QStringLiteral("audioSourceApplied %1").arg(ch); });
        connect(&e, &playerEvents::playStarted, this, [this] { lines << "playStarted"; });
        connect(&e, &playerEvents::closed, this, [this] { lines << "closed"; });
        connect(&e, &playerEvents::lyricsStatus, this, [this](const QString &t) { lines << "lyricsStatus " + t; });
        connect(&e, &playerEvents::lyricsLoad, this, [this](const QString &path) { lines << "lyricsLoad " + name(path); });
        connect(&e, &playerEvents::lyricsFound, this, [this](bool on) { lines << QStringLiteral("lyricsFound %1").arg(on); });
    }
    QStringList named(const QString &prefix) const { return lines.filter(QRegularExpression("^" + prefix)); }

private:
    static QString name(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }
};

} // namespace

class tst_engine : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_tracks; // "track 1.wav" .. "track 3.wav", short
    QStringList m_volumes;
    int m_modeQueries = 0;
    double m_volumeBar = 30;

    playListEntries &entries() { return playListEntries::instance(); }
    void fillList(const QStringList &paths)
    {
        entries().clear();
        for (const QString &p : paths)
            entries().insert(-1, get_Song_Name(p), p);
    }
    QString track(int n) const { return m_tracks[n - 1]; }
    bool playToTheEnd()
    {
        return play_Music() && QTest::qWaitFor([] { return nowMusic::mode() == QLatin1String("stopped"); }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        for (int i = 1; i <= 3; ++i) {
            m_tracks << m_dir.filePath(QStringLiteral("track %1.wav").arg(i));
            QVERIFY(media::writeWav(m_tracks.last(), 300, 220 * i));
        }
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("lyrics")));
        mci::setCommandObserver([this](const QString &c, int) {
            if (c.startsWith(QLatin1String("setaudio NOWMUSIC volume to ")))
                m_volumes << c.mid(28);
            if (c == QLatin1String("status NOWMUSIC mode"))
                ++m_modeQueries;
        });
        // The one question the engine asks here: the volume bar's level.
        player::WindowAnswers answers;
        answers.volumeBarLevel = [this] { return m_volumeBar; };
        player::answerFrom(answers);
    }

    void init()
    {
        close_Music(0);
        isAutoPlay_Value = 0;
        playMode_Value = 0;
        videoInterface_Value = 0;
        lrcEditor_Visible = false;
        current_Play_Index = 0;
        lrcSave_Folder.clear();
        m_volumeBar = 30;
        fillList(m_tracks);
    }

    // What check_Play_State does once a track has played to its end.
    void endOfTrack_data()
    {
        QTest::addColumn<int>("playMode");
        QTest::addColumn<int>("autoPlayOff");
        QTest::addColumn<bool>("editorShown");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("next"); // the entries one of which plays next; none: nothing opens
        QTest::newRow("in order: the next entry") << 0 << 0 << false << 1 << 0 << QList<int>{2};
        QTest::newRow("in order: the last wraps to the first") << 0 << 0 << false << 3 << 0 << QList<int>{1};
        QTest::newRow("random: any entry") << 1 << 0 << false << 2 << 0 << QList<int>{1, 2, 3};
        QTest::newRow("repeat one: the same again") << 2 << 0 << false << 2 << 0 << QList<int>{2};
        QTest::newRow("auto-play off: it stays stopped") << 0 << 1 << false << 1 << 1 << QList<int>{};
        QTest::newRow("repeat one, auto-play off: it stays stopped") << 2 << 1 << false << 2 << 1 << QList<int>{};
        QTest::newRow("lyrics editor shown: it stays") << 0 << 0 << true << 1 << 0 << QList<int>{};
        QTest::newRow("random, lyrics editor shown: it stays") << 1 << 0 << true << 1 << 0 << QList<int>{};
        QTest::newRow("auto-play off and editor shown: stopped") << 0 << 1 << true << 1 << 1 << QList<int>{};
        QTest::newRow("unknown play mode: it stays") << 7 << 0 << false << 1 << 0 << QList<int>{};
    }
    void endOfTrack()
    {
        QFETCH(int, playMode);
        QFETCH(int, autoPlayOff);
        QFETCH(bool, editorShown);
        QFETCH(int, from);
        QFETCH(QList<int>, next);
        current_Play_Index = from;
        QVERIFY(open_Music(track(from)));
        QVERIFY(playToTheEnd());
        playMode_Value = playMode;
        isAutoPlay_Value = autoPlayOff;
        lrcEditor_Visible = editorShown;

        EventLog log;
        QTEST(check_Play_State(), "state");
        if (next.isEmpty()) {
            QCOMPARE(log.named("opened"), QStringList());
            QCOMPARE(nowPlay_File, track(from));
            QCOMPARE(current_Play_Index, from);
            QCOMPARE(nowMusic::mode(), QStringLiteral("stopped"));
            return;
        }
        QCOMPARE(nowMusic::mode(), QStringLiteral("playing"));
        QVERIFY2(next.contains(current_Play_Index), qPrintable(QString::number(current_Play_Index)));
        QCOMPARE(nowPlay_File, track(current_Play_Index));
        const QString title = QStringLiteral("〖%1/3〗 track %1").arg(current_Play_Index);
        QCOMPARE(log.named("opened"), QStringList{"opened " + title});
        QCOMPARE(log.named("playStarted").size(), 1);
    }

    // The main, mini and video windows' ticks share each beat and only draw:
    // the beat polls the engine once before them, not once a window, and a
    // track's end moves the list one entry on, also when a beat comes while
    // the end-of-track action pumps messages.
    void onePollPerBeat()
    {
        const QString longTrack = m_dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(media::writeWav(longTrack, 20000, 330, 0, 0.1, 8000));
        fillList({track(1), longTrack, track(3)});

        // The device's questions asked before the first tick of a beat (its
        // poll) and during the ticks.
        struct Beat {
            int ticks = 0;
            int pollQueries = 0;
            int tickQueries = 0;
        };
        std::vector<Beat> beats;
        int seen = 0;
        std::vector<std::unique_ptr<beatTick>> ticks;
        for (beatTick::Slot slot : {beatTick::MainLoop, beatTick::MiniWindow, beatTick::VideoClock}) {
            ticks.push_back(std::make_unique<beatTick>(slot, nullptr));
            ticks.back()->setInterval(70);
            ticks.back()->drawsPoll();
            connect(ticks.back().get(), &QTimer::timeout, this, [this, slot, &beats, &seen] {
                const int queries = m_modeQueries - std::exchange(seen, m_modeQueries);
                // Ticks due together are called in slot order: the main loop's opens a beat.
                if (slot == beatTick::MainLoop)
                    beats.push_back({0, queries, 0});
                else if (!beats.empty())
                    beats.back().tickQueries += queries;
                if (!beats.empty())
                    ++beats.back().ticks;
            });
        }
        const auto runTicks = [this, &ticks, &seen](bool on) {
            seen = m_modeQueries;
            for (const auto &tick : ticks)
                on ? tick->start() : tick->stop();
        };

        // Steady playing: one poll's questions a beat, none in its ticks. A
        // poll called by hand asks them every time.
        current_Play_Index = 2;
        QVERIFY(open_Music(longTrack));
        QVERIFY(play_Music());
        int before = m_modeQueries;
        playerState::instance().poll();
        const int onePoll = m_modeQueries - before;
        QVERIFY(onePoll > 0);
        playerState::instance().poll();
        QCOMPARE(m_modeQueries - before, 2 * onePoll);
        runTicks(true);
        QTRY_VERIFY_WITH_TIMEOUT(beats.size() >= 4, stateWait);
        runTicks(false);
        for (const Beat &beat : beats) {
            QCOMPARE(beat.ticks, 3);
            QCOMPARE(beat.pollQueries, onePoll);
            QCOMPARE(beat.tickQueries, 0);
        }

        // The end of a short track, found by a beat's poll; the entry after
        // it is long, so any second move would be one too many. That entry
        // is opened and not yet playing when a beat comes: its poll must not
        // take the new entry for one that has ended.
        current_Play_Index = 1;
        QVERIFY(open_Music(track(1)));
        EventLog log;
        QVERIFY(play_Music());
        bool pumped = false, beatCame = false;
        const QMetaObject::Connection pump = connect(&playerEvents::instance(), &playerEvents::opened, this, [&] {
            if (std::exchange(pumped, true))
                return;
            const std::size_t at = beats.size();
            beatCame = QTest::qWaitFor([&] { return beats.size() > at && beats.back().ticks == 3; }, stateWait);
        });
        beats.clear();
        runTicks(true);
        QTRY_VERIFY_WITH_TIMEOUT(nowPlay_File == longTrack, 20000);
        const std::size_t after = beats.size();
        QTRY_VERIFY_WITH_TIMEOUT(beats.size() >= after + 3, stateWait);
        runTicks(false);
        disconnect(pump);
        QVERIFY(pumped && beatCame);
        QCOMPARE(current_Play_Index, 2);
        QCOMPARE(log.named("opened").size(), 1);
        QCOMPARE(nowMusic::mode(), QStringLiteral("playing"));
    }

    // change_Song over a list of `entries` tracks: the index it moves to and
    // whether that entry plays (a step it does not know, or no entry to go
    // to, plays nothing).
    void trackChange_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("plays");
        QTest::newRow("next") << 3 << 1 << 1 << 2 << true;
        QTest::newRow("next wraps") << 3 << 3 << 1 << 1 << true;
        QTest::newRow("next before anything played") << 3 << 0 << 1 << 1 << true;
        QTest::newRow("next from beyond the list") << 2 << 7 << 1 << 1 << true;
        QTest::newRow("next, empty list") << 0 << 0 << 1 << 1 << false;
        QTest::newRow("previous") << 3 << 3 << 2 << 2 << true;
        QTest::newRow("previous stays at the first") << 3 << 1 << 2 << 1 << true;
        QTest::newRow("previous from beyond the list") << 3 << 9 << 2 << 1 << true;
        QTest::newRow("random over one entry") << 1 << 1 << 3 << 1 << true;
        QTest::newRow("unknown step") << 3 << 2 << 4 << 2 << false;
    }
    void trackChange()
    {
        QFETCH(int, entries);
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, to);
        QFETCH(bool, plays);
        fillList(m_tracks.mid(0, entries));
        current_Play_Index = from;
        EventLog log;
        change_Song(step);
        QCOMPARE(current_Play_Index, to);
        if (!plays) {
            QCOMPARE(log.named("opened"), QStringList());
            QVERIFY(nowMusic::mode() != QLatin1String("playing"));
            return;
        }
        QCOMPARE(nowPlay_File, track(to));
        QCOMPARE(nowMusic::mode(), QStringLiteral("playing"));
        QCOMPARE(log.named("playingEntry"), QStringList{QStringLiteral("playingEntry track %1.wav %2").arg(to).arg(to - 1)});
    }

    void trackChangeWithoutAFile()
    {
        // The entry's file is gone: what played stops and the windows hear of it.
        QVERIFY(open_Music(track(1)));
        QVERIFY(play_Music());
        fillList({track(1), m_dir.filePath(QStringLiteral("gone.wav"))});
        current_Play_Index = 1;
        EventLog log;
        change_Song(1);
        QCOMPARE(current_Play_Index, 2);
        QCOMPARE(log.lines, (QStringList{"closed", "stopped"}));
        QVERIFY(nowMusic::mode() != QLatin1String("playing"));

        // An empty list has no previous entry: nothing happens.
        fillList({});
        log.lines.clear();
        current_Play_Index = 1;
        change_Song(2);
        QCOMPARE(log.lines, QStringList());
        QCOMPARE(current_Play_Index, 1);
    }

    // Everything a window would do for one track, as the signals say it.
    void sideEffectsOfATrack()
    {
        lrcSave_Folder = m_dir.filePath(QStringLiteral("lyrics"));
        const QString song = m_dir.filePath(QStringLiteral("sung.wav"));
        QVERIFY(media::writeWav(song, 300));
        QFile lrc(m_dir.filePath(QStringLiteral("SUNG.LRC")));
        QVERIFY(lrc.open(QIODevice::WriteOnly));
        lrc.write("[00:00.10]first\r\n[00:00.20]second\r\n");
        lrc.close();
        // The same file twice: the playing index picks the row.
        fillList({song, track(1), song});
        current_Play_Index = 3;

        EventLog log;
        QVERIFY(open_Music(song));
        QVERIFY(play_Music());
        close_Music(0);
        QCOMPARE(log.lines, (QStringList{"closed", "stopped", "fileInfoChanged", "playingEntry sung.wav 2",
                                         "tagUsable 0", "opened 〖3/3〗 sung", "lyricsLoad SUNG.LRC",
                                         "lyricsFound 1", "playStarted", "closed"}));
        QVERIFY(last_File_Info().playName.endsWith(QLatin1String("sung")));
        // Lyrics found beside the media are copied into the lyrics folder.
        QVERIFY(!trackSideEffects::findLrc(lrcSave_Folder, QStringLiteral("sung")).isEmpty());
        // The fade-in ends at the level the volume bar answered.
        QCOMPARE(m_volumes.last(), QStringLiteral("30"));

        // Not in the list and nothing playing from it: no row, no position.
        fillList({});
        log.lines.clear();
        QVERIFY(open_Music(song));
        QCOMPARE(log.named("playingEntry"), QStringList{"playingEntry sung.wav -1"});
        QCOMPARE(log.named("opened"), QStringList{"opened sung"});
    }

    // The playlist entries the lists show: paths counted with their namesakes.
    void entriesKeepTitleAndPathTogether()
    {
        playListEntries &list = entries();
        list.clear();
        list.insert(-1, QStringLiteral("a"), QStringLiteral("/m/a.mp3"));
        list.insert(99, QStringLiteral("c"), QStringLiteral("/m/c.mp3"));
        list.insert(1, QStringLiteral("a again"), QStringLiteral("/m/a.mp3"));
        QCOMPARE(list.paths(), (QStringList{"/m/a.mp3", "/m/a.mp3", "/m/c.mp3"}));
        QCOMPARE(list.title(1), QStringLiteral("a again"));
        list.remove(0);
        QVERIFY(list.holdsPath(QStringLiteral("/m/a.mp3")));
        QCOMPARE(list.indexOfPath(QStringLiteral("/m/a.mp3")), 0);
        list.setEntry(0, QStringLiteral("b"), QStringLiteral("/m/b.mp3"));
        QVERIFY(!list.holdsPath(QStringLiteral("/m/a.mp3")));
        QCOMPARE(list.indexOfPath(QStringLiteral("/m/b.mp3")), 0);
        list.remove(5);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.path(5), QString());
    }

    void cleanupTestCase()
    {
        close_Music(0);
    }
};

QTEST_MAIN(tst_engine)
#include "tst_engine.moc"
