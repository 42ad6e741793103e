// The player module on the real MCI layer (null audio output) with the real
// main, playlist, lyrics and video windows under Xvfb.
#include "app/engineLinks.h"
#include "engine/player.h"
#include "playback/playerSurfaces.h"

#include "core/Controls.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "lyrics/lrcForm.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "support/stateWait.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/mediaMaker.h"
#include "playlist/ListBox.h"
#include "playlist/playList_Form.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

bool waitForDeviceMode(const QString &mode, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && nowMusic::mode() != mode)
        QTest::qWait(10);
    return nowMusic::mode() == mode;
}

// The volume levels sent after "play", in order.
struct CommandLog {
    QStringList commands;
    QList<int> fade() const
    {
        QList<int> levels;
        bool played = false;
        for (const QString &c : commands) {
            if (c == QLatin1String("play NOWMUSIC"))
                played = true, levels.clear();
            else if (played && c.startsWith(QLatin1String("setaudio NOWMUSIC volume to ")))
                levels << c.mid(28).toInt();
        }
        return levels;
    }
};

} // namespace

class tst_player : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_tracks;   // three short WAV files
    CommandLog m_log;

    Main *main() { return forms::get<Main>(); }
    playList_Form *list() { return forms::get<playList_Form>(); }

    void setVolumeBar(double twipsWidth) { twips::setWidth(main()->Volume_Set, twipsWidth); }

    void fillList(int entries)
    {
        list()->clear_Entries();
        for (int i = 0; i < entries; ++i)
            list()->add_Entry(m_tracks[i % m_tracks.size()]);
    }

private slots:
    void initTestCase()
    {
        engineLinks::install();
        QVERIFY(m_dir.isValid());
        mci::setAudioOutput(QStringLiteral("null"));
        // A video's open starts a renderer, which a loaded machine is slow to do.
        mci::setOpenTimeout(stateWait);
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        for (int i = 1; i <= 3; ++i) {
            m_tracks << m_dir.filePath(QStringLiteral("track %1.wav").arg(i));
            QVERIFY(media::writeWav(m_tracks.last(), 500, 220 * i));
        }
        mci::setCommandObserver([this](const QString &c, int) { m_log.commands << c; });
    }

    void init()
    {
        close_Music(0);
        m_log.commands.clear();
        // A low level keeps the fade-ins short.
        setVolumeBar(105);
        isAutoPlay_Value = 0;
        playMode_Value = 0;
        videoInterface_Value = 0;
        lrcEditor_Visible = false;
        current_Play_Index = 0;
        fillList(0);
    }

    void timeTexts_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("hhmmss");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tag");
        QTest::newRow("zero") << 0.0 << "00:00:00" << "00:00" << "[00:00.00]";
        QTest::newRow("5 ms") << 5.0 << "00:00:00" << "00:00" << "[00:00.00]";
        QTest::newRow("50 ms") << 50.0 << "00:00:00" << "00:00" << "[00:00.05]";
        QTest::newRow("seconds truncated") << 1999.0 << "00:00:01" << "00:02" << "[00:01.99]";
        QTest::newRow("59 999") << 59999.0 << "00:00:59" << "01:00" << "[00:59.99]";
        QTest::newRow("61.4 s") << 61400.0 << "00:01:01" << "01:01" << "[01:01.40]";
        QTest::newRow("61.5 s rounds to even") << 61500.0 << "00:01:01" << "01:02" << "[01:01.50]";
        QTest::newRow("62.5 s rounds to even") << 62500.0 << "00:01:02" << "01:02" << "[01:02.50]";
        QTest::newRow("65 432") << 65432.0 << "00:01:05" << "01:05" << "[01:05.43]";
        QTest::newRow("599 600 is 10:00") << 599600.0 << "00:09:59" << "10:00" << "[09:59.60]";
        QTest::newRow("600 400") << 600400.0 << "00:10:00" << "10:00" << "[10:00.40]";
        QTest::newRow("11:02") << 662000.0 << "00:11:02" << "11:02" << "[11:02.00]";
        QTest::newRow("3 723 004") << 3723004.0 << "01:02:03" << "62:03" << "[62:03.00]";
        QTest::newRow("3 725 000") << 3725000.0 << "01:02:05" << "62:05" << "[62:05.00]";
        QTest::newRow("100 hours") << 360000000.0 << "100:00:00" << "6000:00" << "[6000:00.00]";
    }
    void timeTexts()
    {
        QFETCH(double, ms);
        QTEST(player::hhmmss(ms), "hhmmss");
        QTEST(player::mmssKey(ms), "key");
        QTEST(player::lrcTimeTag(ms), "tag");
    }

    void songNameAndDeviceType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("dots in the name") << "/Music/a.b.mp3" << "a.b" << "MPEGVideo";
        QTest::newRow("no extension") << "/Music/song" << "song" << "MPEGVideo";
        QTest::newRow("dot only in a folder") << "/home/u/.music/song" << "song" << "MPEGVideo";
        QTest::newRow("mid") << "/m/x.mid" << "x" << "Sequencer";
        QTest::newRow("RMI upper case") << "/m/x.RMI" << "x" << "Sequencer";
        QTest::newRow("idi") << "/m/x.idi" << "x" << "Sequencer";
        QTest::newRow("wav") << "/m/x.wav" << "x" << "Waveaudio";
        QTest::newRow("asx") << "/m/x.asx" << "x" << "MPEGVideo2";
        QTest::newRow("wmp") << "/m/x.WMP" << "x" << "MPEGVideo2";
        QTest::newRow("midi is not mid") << "/m/x.midi" << "x" << "MPEGVideo";
        QTest::newRow("flac") << "/m/x.flac" << "x" << "MPEGVideo";
        for (const char *ext : {"rm", "RAM", "ra", "rmvb"})
            QTest::newRow(ext) << QStringLiteral("/m/x.") + QLatin1String(ext) << "x" << "";
    }
    void songNameAndDeviceType()
    {
        QFETCH(QString, path);
        QTEST(get_Song_Name(path), "name");
        QTEST(get_Device_Type(path), "type");
    }

    void nothingOpen()
    {
        QCOMPARE(get_Length(), 0);
        QCOMPARE(get_Length_Text(), QStringLiteral("00:00:00"));
        QCOMPARE(get_Position_Text(), QStringLiteral("00:00:00"));
        QCOMPARE(get_Position_Mmss(), QStringLiteral("00:00"));
        QCOMPARE(get_Lrc_Time_Tag(), QStringLiteral("[00:00.00]"));
        QCOMPARE(get_Progress_Width(0), 3810);
        QCOMPARE(check_Play_State(), 2);
        QVERIFY(!set_Volume(500));
        QVERIFY(!set_Audio_Source(1));
        QVERIFY(!pause_Music());
        QVERIFY(!seek_Music(10));
        QVERIFY(!play_Music());
        QVERIFY(!close_Music(0));
        QCOMPARE(get_Video_Handle(), 0ull);
    }

    void openRefusals()
    {
        fillList(2);
        QVERIFY(open_Music(m_tracks[0]));
        QCOMPARE(nowPlay_File, m_tracks[0]);
        QCOMPARE(get_LastPlayFileName(), m_tracks[0]);
        // The path test: nothing else happens, the open device stays open.
        QVERIFY(!open_Music(QString()));
        QVERIFY(!open_Music(m_dir.filePath(QStringLiteral("missing.wav"))));
        QCOMPARE(nowMusic::mode(), QStringLiteral("stopped"));
        QCOMPARE(nowPlay_File, m_tracks[0]);

        // A refused type closes the previous track first.
        const QString rm = m_dir.filePath(QStringLiteral("clip.rmvb"));
        QVERIFY(media::writeWav(rm, 100));
        QVERIFY(!open_Music(rm));
        QCOMPARE(mci::sendString(QStringLiteral("status NOWMUSIC mode")), int(mci::ErrInvalidDeviceName));

        // A file the device refuses still becomes the current and last file;
        // the title keeps the previous one, with one position prefix.
        const QString broken = m_dir.filePath(QStringLiteral("broken.mp3"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not audio at all");
        f.close();
        list()->add_Entry(broken);
        QVERIFY(open_Music(m_tracks[1]));
        QCOMPARE(nowPlay_Title, QStringLiteral("〖2/3〗 track 2"));
        QVERIFY(!open_Music(broken));
        QCOMPARE(nowPlay_File, broken);
        QCOMPARE(get_LastPlayFileName(), broken);
        QCOMPARE(nowPlay_Title, QStringLiteral("〖3/3〗 track 2"));
        QVERIFY(!play_Music());
    }

    void titleFromTheTag()
    {
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
        QCOMPARE(nowPlay_Title, QStringLiteral("Tone Artist -- Tone Title"));
        QVERIFY(open_Music(m_tracks[2]));
        QCOMPARE(nowPlay_Title, QStringLiteral("track 3"));
    }

    // The windows follow the engine's track changes (the engine's own tables
    // of what plays next are in tst_engine): the track after the one that
    // ended is the playlist's current, selected row; a change to a file that
    // is gone leaves the main window showing the stopped state.
    void windowsFollowTrackChanges()
    {
        fillList(2);
        list()->add_Entry(m_dir.filePath(QStringLiteral("gone.wav")));
        current_Play_Index = 1;
        // The video window's clock polls the state too: with auto-play off
        // until the track has ended, only the poll below acts on the end.
        isAutoPlay_Value = 1;
        QVERIFY(open_Music(m_tracks[0]));
        QVERIFY(play_Music());
        QVERIFY(waitForDeviceMode(QStringLiteral("stopped"), 30000));
        isAutoPlay_Value = 0;
        QCOMPARE(check_Play_State(), 0);
        QCOMPARE(nowPlay_File, m_tracks[1]);
        ListBox *rows = list()->playList_Item;
        QCOMPARE(rows->ListIndex(), 1);
        QVERIFY(rows->Selected(1) && !rows->Selected(0) && !rows->Selected(2));

        Main *m = main();
        m->playInfo_Show->setCaption(nowPlay_Title);
        m->playButton->hide();
        m->pauseButton->show();
        change_Song(1);
        QCOMPARE(current_Play_Index, 3);
        QCOMPARE(m->playInfo_Show->caption(), welcome_Text);
        QCOMPARE(m->play_Time->caption(), QStringLiteral("00:00:00 - 00:00:00"));
        QVERIFY(m->playButton->isVisibleTo(m) && !m->pauseButton->isVisibleTo(m));
    }

    // A file that vanished from disk: the old track does not play on under the new index.
    void changeSongToAMissingFileCloses()
    {
        fillList(2);
        list()->add_Entry(m_dir.filePath(QStringLiteral("gone.wav")));
        current_Play_Index = 2;
        QVERIFY(open_Music(m_tracks[1]));
        QVERIFY(play_Music());
        change_Song(1);
        QCOMPARE(current_Play_Index, 3);
        QCOMPARE(mci::sendString(QStringLiteral("status NOWMUSIC mode")), int(mci::ErrInvalidDeviceName));
    }

    void randomCoversEveryEntry()
    {
        fillList(2);
        QSet<int> picked;
        for (int i = 0; i < 24 && picked.size() < 2; ++i) {
            change_Song(3);
            picked << current_Play_Index;
        }
        QCOMPARE(picked, (QSet<int>{1, 2}));
    }

    void fade_data()
    {
        QTest::addColumn<double>("bar");
        QTest::addColumn<QList<int>>("levels");
        QList<int> full;
        for (int v = 0; v <= 996; v += 6)
            full << v;
        full << 997 << 998 << 999 << 1000;
        QTest::newRow("bar full") << 1050.0 << full;
        QTest::newRow("bar empty") << 0.0 << QList<int>{0};
        QTest::newRow("bar at 1%") << 10.5 << QList<int>{0, 6, 7, 8, 9, 10};
    }
    void fade()
    {
        QFETCH(double, bar);
        setVolumeBar(bar);
        QVERIFY(open_Music(m_tracks[0]));
        m_log.commands.clear();
        QVERIFY(play_Music());
        QTEST(m_log.fade(), "levels");
    }

    void muteDuringTheFadeStaysMuted()
    {
        setVolumeBar(1050);
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
        m_log.commands.clear();
        QTimer::singleShot(30, this, [this] { setVolumeBar(0); });
        QVERIFY(play_Music());
        const QList<int> levels = m_log.fade();
        QVERIFY(levels.size() > 1);
        QCOMPARE(levels.last(), 0);
    }

    // Stop during the fade: the fade stops at once and the device stays closed.
    void stopDuringTheFade()
    {
        setVolumeBar(1050);
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
        m_log.commands.clear();
        QTimer::singleShot(30, this, [] { close_Music(0); });
        QVERIFY(!play_Music());
        const int closedAt = m_log.commands.indexOf(QStringLiteral("close NOWMUSIC"));
        QVERIFY(closedAt > 0);
        // The windows' beat may poll the state before the fade learns of the
        // close (the caption marquee asks the length, finds nothing open and
        // rests): a question to a device that is gone. Nothing after the
        // close may play, set or seek.
        const QStringList after = m_log.commands.mid(closedAt + 1);
        for (const QString &c : after)
            QVERIFY2(c.startsWith(QLatin1String("status NOWMUSIC ")), qPrintable(after.join(QStringLiteral(" | "))));
        QCOMPARE(mci::sendString(QStringLiteral("status NOWMUSIC mode")), int(mci::ErrInvalidDeviceName));
        QVERIFY(!forms::get<lrcForm>()->Timer1->isActive());
    }

    // Another track started during the fade: the first fade sends nothing more.
    void newTrackDuringTheFade()
    {
        setVolumeBar(1050);
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
        bool inner = false;
        QTimer::singleShot(30, this, [this, &inner] {
            setVolumeBar(105);
            inner = open_Music(m_tracks[1]) && play_Music();
        });
        QVERIFY(!play_Music());
        QVERIFY(inner);
        QCOMPARE(nowPlay_File, m_tracks[1]);
        // The levels after the last "play" are the second fade's alone.
        const QList<int> levels = m_log.fade();
        QCOMPARE(levels.last(), 100);
        QVERIFY(std::is_sorted(levels.begin(), levels.end()));
    }

    void seekAndProgress()
    {
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
        const qint64 length = get_Length();
        QVERIFY(qAbs(length - 3000) <= 50);
        QCOMPARE(get_Progress_Width(0), 3810);
        // Half the seek scale (the bar less 60 twips) is half the track.
        set_Progress(0, (3810 - 60) / 2.0f);
        QCOMPARE(nowMusic::mode(), QStringLiteral("playing"));
        // Held still, the bar is read against the device's own position,
        // however long the machine took in between.
        QVERIFY(pause_Music());
        const qint64 at = nowMusic::position();
        QVERIFY2(at >= 1450 && at < length, qPrintable(QString::number(at)));
        bool ok = false;
        const int w = get_Progress_Width(0, &ok);
        QVERIFY(ok);
        // The fill spans the bar less its two 120-twip margins: 3570 twips for the whole track.
        QVERIFY2(qAbs(w - 3570.0 * double(at) / double(length)) <= 1.0,
                 qPrintable(QStringLiteral("%1 twips at %2 ms").arg(w).arg(at)));
        // 30 twips before the bar's end lies past the end of the track: it
        // means the end, and the paused track, played on from there, ends
        // as a track played to its end does.
        m_log.commands.clear();
        set_Progress(0, 3810 - 30);
        QVERIFY2(m_log.commands.contains(QStringLiteral("seek NOWMUSIC to %1").arg(length)),
                 qPrintable(m_log.commands.join(u'|')));
        QTRY_COMPARE_WITH_TIMEOUT(nowMusic::mode(), QStringLiteral("stopped"), stateWait);
        QCOMPARE(nowMusic::position(), length);
    }

    void channel()
    {
        QVERIFY(open_Music(m_tracks[0]));
        QVERIFY(set_Audio_Source(1));
        QVERIFY(set_Audio_Source(2));
        QVERIFY(set_Audio_Source(0));
        m_log.commands.clear();
        QVERIFY(!set_Audio_Source(3));
        QCOMPARE(m_log.commands, QStringList{QStringLiteral("setaudio  NOWMUSIC source to ")});
        // play_Music restores the channel shown by the main window's icons.
        main()->AudioSource_H->hide();
        main()->AudioSource_L->show();
        m_log.commands.clear();
        QVERIFY(play_Music());
        QVERIFY(m_log.commands.contains(QStringLiteral("setaudio  NOWMUSIC source to left")));
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        QVERIFY(video->AudioSource_L->isVisibleTo(video) && !video->AudioSource_H->isVisibleTo(video));
        main()->AudioSource_L->hide();
        main()->AudioSource_H->show();
    }

    // With the video setting 1 a video's picture goes into the video window; an MP3 has none.
    void videoPlacement()
    {
        videoInterface_Value = 1;
        main()->show();
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4")));
        QVERIFY(main()->videoScreen_Button->isVisibleTo(main()));
        QVERIFY(forms::existing<VideoScreen_Form>() && forms::existing<VideoScreen_Form>()->isVisible());
        QVERIFY(get_Video_Handle() != 0);
        QVERIFY(play_Music());
        QCOMPARE(check_Play_State(), 3);
        // The picture's window takes the clip: it plays on.
        QTRY_VERIFY_WITH_TIMEOUT(nowMusic::position() > 0, 30000);

        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
        QVERIFY(!main()->videoScreen_Button->isVisibleTo(main()));
        QCOMPARE(get_Video_Handle(), 0ull);

        // A video window smaller than its default size is not used.
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4")));
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        video->setWidth(VideoScreen_Form::defaultWidth - 15);
        QVERIFY(!put_Video_Window(0, 0, 100, 100));
        QVERIFY(!forms::existing<VideoScreen_Form>());
        // Whatever the unloading left queued has run: the clip still does not play.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(nowMusic::mode(), QStringLiteral("stopped"));
    }

    void cleanupTestCase()
    {
        close_Music(0);
        mci::setCommandObserver({});
    }
};

QTEST_MAIN(tst_player)
#include "tst_player.moc"
