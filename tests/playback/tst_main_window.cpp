// The main window driven with real clicks on its controls, real playback
// through the media layer (null audio output) on WAV files the test writes,
// and the main loop's ticks.
#include "app/engineLinks.h"
#include "app/windowList.h"
#include "appearance/skinSet.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "lyrics/lrcForm.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/miniForm.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"
#include "playback/mediaMaker.h"
#include "support/stateWait.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

void writeWav(const QString &path, double seconds, double hz)
{
    QVERIFY(media::writeWav(path, int(seconds * 1000), hz, hz, 0.1));
}

using nowMusic::mode;

using nowMusic::position;

QPoint atTwips(double x, double y)
{
    return QPoint(int(x / 15), int(y / 15));
}

// Lets `beats` more beats of the main loop run, however long a loaded
// machine takes for them: each polls the engine, carries out the end of a
// track and redraws the play state. What a beat would have changed has
// changed by then.
bool mainLoopBeats(Main *m, int beats)
{
    QSignalSpy beat(m->Timer1, &QTimer::timeout);
    return QTest::qWaitFor([&beat, beats] { return beat.size() >= beats; }, stateWait);
}

} // namespace

class tst_main_window : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QStringList longTracks; // 4 s each
    QStringList shortTracks; // 1 s each
    // Five minutes at a low rate: a seek near its end leaves more time than
    // any slow machine needs before the check reads the position.
    QString seekTrack;
    Main *m = nullptr;
    playList_Form *list = nullptr;
    QString dialogAnswer;

    void fillList(const QStringList &paths)
    {
        list->clear_Entries();
        for (const QString &p : paths)
            list->add_Entry(p);
    }

    void playEntry(int index)
    {
        current_Play_Index = index;
        close_Music(1);
        QVERIFY(open_Music(list->List1->List(index - 1)));
        QVERIFY(play_Music());
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
    }

    // A name property of a window as the X server holds it, through xprop:
    // what the desktop's taskbar reads.
    static QString xName(QWidget *w, const char *property)
    {
        QProcess p;
        p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QString::fromLatin1(property)});
        if (!p.waitForFinished(10000))
            return QStringLiteral("(xprop did not answer)");
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const qsizetype quote = out.indexOf(QLatin1Char('"'));
        return quote < 0 ? out : out.mid(quote + 1).chopped(1);
    }

    void click(QWidget *w, QPoint at = QPoint())
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }

private slots:
    void initTestCase()
    {
        engineLinks::install();
        QVERIFY(dir.isValid());
        mci::setAudioOutput(QStringLiteral("null"));
        for (int i = 0; i < 3; ++i) {
            longTracks << dir.filePath(QStringLiteral("long %1.wav").arg(i + 1));
            writeWav(longTracks.last(), 4, 330 + 110 * i);
            shortTracks << dir.filePath(QStringLiteral("short %1.wav").arg(i + 1));
            writeWav(shortTracks.last(), 1, 550 + 110 * i);
        }
        seekTrack = dir.filePath(QStringLiteral("long seek.wav"));
        QVERIFY(media::writeWav(seekTrack, 300000, 440, 440, 0.1, 8000));
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        myCommondialog::setAnswerer([this](const myCommondialog::Request &) {
            myCommondialog::Answer a;
            a.accepted = !dialogAnswer.isEmpty();
            a.path = dialogAnswer;
            return a;
        });
        skin_Set_All();
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        m->main_Load();
        m->show();
        m->resume_Play();
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QVERIFY(m->Timer1->isActive());
        QVERIFY(m->isEnabled());
    }

    void init()
    {
        playMode_Value = 0;
        isAutoPlay_Value = 0;
        close_Music(0);
    }

    // The maker's web address comes from the settings; a click hands it to
    // the desktop through the one outside-link filter.
    void webLinkFiltered_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened"); // empty: nothing opens
        QTest::newRow("https") << "https://maker.example/dq?x=1" << "https://maker.example/dq?x=1";
        QTest::newRow("local file") << "file:///etc/passwd" << "";
        QTest::newRow("mail with an attachment") << "mailto:z@a.example?attach=/etc/passwd" << "mailto:z@a.example";
        QTest::newRow("other scheme") << "smb://host/share" << "";
    }
    void webLinkFiltered()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        QList<QUrl> launched;
        shell::setLauncher([&](const shell::Launch &l) {
            launched << l.url;
            return true;
        });
        const QString before = m->link->caption();
        m->link->setCaption(address);
        m->link->adjustSize();
        click(m->link, QPoint(2, 2));
        m->link->setCaption(before);
        m->link->adjustSize();
        shell::setLauncher({});
        QCOMPARE(launched, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }

    void openPlayPauseSeekStop()
    {
        fillList(longTracks.mid(0, 2));
        dialogAnswer = seekTrack;
        click(m->openFile_Button);
        QCOMPARE(list->List1->ListCount(), 3);
        QCOMPARE(current_Play_Index, 3);
        QCOMPARE(nowPlay_File, seekTrack);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        // The main loop shows the playing track.
        QTRY_VERIFY_WITH_TIMEOUT(m->pauseButton->isVisible() && !m->playButton->isVisible(), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(m->play_Time->caption().right(8), QStringLiteral("00:05:00"), stateWait);
        QCOMPARE(m->playInfo_Show->caption(), nowPlay_Title);
        QVERIFY(nowPlay_Title.startsWith(u"〖3/3〗"));
        QTRY_VERIFY_WITH_TIMEOUT(twips::width(m->load_Played) > 15, stateWait);
        QVERIFY(m->isEnabled() && list->isEnabled());

        click(m->pauseButton);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("paused"), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->playButton->isVisible() && !m->pauseButton->isVisible(), stateWait);
        // Paused, the position stands, and the main loop's later beats
        // redraw the same time.
        const QString shownWhilePaused = m->play_Time->caption();
        const qint64 heldAt = position();
        QVERIFY(mainLoopBeats(m, 4));
        QCOMPARE(position(), heldAt);
        QCOMPARE(m->play_Time->caption(), shownWhilePaused);

        click(m->playButton);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);

        // A click at three quarters of the seek bar seeks to three quarters of the track.
        isAutoPlay_Value = 1;
        const double barWidth = twips::width(m->load_Played_BG);
        click(m->load_Played_BG, atTwips(barWidth * 3 / 4, 60));
        QTRY_VERIFY_WITH_TIMEOUT(position() >= 210000 && position() < 240000, stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        // A press on the bar let go left of it seeks nowhere, as past its end.
        QTest::mouseRelease(m->load_Played_BG, Qt::LeftButton, {}, QPoint(-10, 4));
        QVERIFY(position() >= 210000);

        click(m->stopButton);
        QTRY_COMPARE_WITH_TIMEOUT(get_Length(), 0, stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(m->play_Time->caption(), QStringLiteral("00:00:00 - 00:00:00"), stateWait);
        QVERIFY(m->playButton->isVisible() && !m->pauseButton->isVisible());
        QCOMPARE(twips::width(m->load_Played), 15.0);

        // Play after Stop reopens the same file from the start.
        click(m->playButton);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        QCOMPARE(nowPlay_File, seekTrack);
        QVERIFY(position() < 100000); // from the start, not from the seek
    }

    void openFile_alreadyListedDoesNotPlay()
    {
        fillList(longTracks);
        QVERIFY(saveOrOpenFile::playListPath().size() > 0);
        current_Play_Index = 0;
        dialogAnswer = longTracks[1];
        click(m->openFile_Button);
        QCOMPARE(list->List1->ListCount(), 3);
        QCOMPARE(get_Length(), 0);
        QVERIFY(list->playList_Item->Selected(1));
        QVERIFY(!list->playList_Item->Selected(0));
        // A cancelled dialog changes nothing and gives both windows back.
        dialogAnswer.clear();
        click(m->openFile_Button);
        QCOMPARE(list->List1->ListCount(), 3);
        QVERIFY(m->isEnabled() && list->isEnabled());
    }

    void volumeBarAndMute()
    {
        fillList(longTracks);
        playEntry(1);
        const double w = twips::width(m->Volume_Set_BG);
        QCOMPARE(w, 1050.0);
        // Within 30 twips of the right end nothing changes.
        const double before = twips::width(m->Volume_Set);
        QTest::mouseRelease(m->Volume_Set_BG, Qt::LeftButton, {}, atTwips(1035, 60));
        QCOMPARE(twips::width(m->Volume_Set), before);
        QTest::mouseRelease(m->Volume_Set_BG, Qt::LeftButton, {}, atTwips(1020, 60));
        QCOMPARE(twips::width(m->Volume_Set), 1020.0);
        QTest::mouseRelease(m->Volume_Set_BG, Qt::LeftButton, {}, atTwips(525, 60));
        QCOMPARE(twips::width(m->Volume_Set), 525.0);
        // Let go left of the bar: nothing changes, as past its end (not silence).
        QTest::mouseRelease(m->Volume_Set_BG, Qt::LeftButton, {}, QPoint(-10, 4));
        QCOMPARE(twips::width(m->Volume_Set), 525.0);
        click(m->Volume_ICO);
        QCOMPARE(twips::width(m->Volume_Set), 0.0);
        // The next track fades in to the muted level and plays.
        playEntry(2);
        QTest::mouseRelease(m->Volume_Set_BG, Qt::LeftButton, {}, atTwips(0, 60));
        QCOMPARE(twips::width(m->Volume_Set), 0.0);
        QTest::mouseRelease(m->Volume_Set_BG, Qt::LeftButton, {}, atTwips(900, 60));
    }

    void channelIconsCycleOnlyWithATrack()
    {
        QVERIFY(m->AudioSource_H->isVisible());
        click(m->AudioSource_H); // nothing open: the command fails, the icon stays
        QVERIFY(m->AudioSource_H->isVisible() && !m->AudioSource_L->isVisible());

        fillList(longTracks);
        playEntry(1);
        click(m->AudioSource_H);
        QVERIFY(m->AudioSource_L->isVisible() && !m->AudioSource_H->isVisible());
        click(m->AudioSource_L);
        QVERIFY(m->AudioSource_R->isVisible() && !m->AudioSource_L->isVisible());
        click(m->AudioSource_R);
        QVERIFY(m->AudioSource_H->isVisible() && !m->AudioSource_R->isVisible());
    }

    void nextAndPrevious_data()
    {
        QTest::addColumn<int>("playMode");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("expected"); // 1-based, 0 = any entry
        QTest::newRow("in order, next") << 0 << 2 << true << 3;
        QTest::newRow("in order, next wraps") << 0 << 3 << true << 1;
        QTest::newRow("in order, previous") << 0 << 2 << false << 1;
        QTest::newRow("in order, previous stays at the first") << 0 << 1 << false << 1;
        QTest::newRow("repeat one steps like in order") << 2 << 1 << true << 2;
        QTest::newRow("random, next") << 1 << 1 << true << 0;
        QTest::newRow("random, previous") << 1 << 3 << false << 0;
    }
    void nextAndPrevious()
    {
        QFETCH(int, playMode);
        QFETCH(int, start);
        QFETCH(bool, next);
        QFETCH(int, expected);
        fillList(longTracks);
        playEntry(start);
        playMode_Value = playMode;
        click(next ? m->nextButton : m->upButton);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        if (expected)
            QCOMPARE(nowPlay_File, longTracks[expected - 1]);
        else
            QVERIFY(longTracks.contains(nowPlay_File));
        QCOMPARE(list->List1->List(current_Play_Index - 1), nowPlay_File);
    }

    void endOfTrack_data()
    {
        QTest::addColumn<int>("playMode");
        QTest::addColumn<int>("autoPlay");
        QTest::addColumn<int>("expected"); // 1-based entry then playing; 0 = any; -1 = stays stopped
        // With the mini and video windows shown too, three player ticks share
        // each beat: the end is still acted on once, one entry on.
        QTest::addColumn<bool>("othersShown");
        QTest::newRow("in order goes on") << 0 << 0 << 2 << false;
        QTest::newRow("in order goes on, mini and video windows shown") << 0 << 0 << 2 << true;
        QTest::newRow("random goes on") << 1 << 0 << 0 << false;
        QTest::newRow("repeat one plays it again") << 2 << 0 << 1 << false;
        QTest::newRow("stop at the end") << 0 << 1 << -1 << false;
        QTest::newRow("stop at the end, mini and video windows shown") << 0 << 1 << -1 << true;
    }
    void endOfTrack()
    {
        QFETCH(int, playMode);
        QFETCH(int, autoPlay);
        QFETCH(int, expected);
        QFETCH(bool, othersShown);
        // Only the first entry is short: the entry that follows it must still
        // be playing when a slow machine gets round to looking.
        const QStringList tracks{shortTracks[0], longTracks[1], longTracks[2]};
        fillList(tracks);
        playMode_Value = playMode;
        isAutoPlay_Value = autoPlay;
        std::vector<QPointer<Form>> others;
        if (othersShown) {
            others = {forms::get<miniForm>(), forms::get<VideoScreen_Form>()};
            for (Form *f : others)
                f->show();
        }
        const auto hideOthers = qScopeGuard([&others] {
            for (Form *f : others)
                if (f)
                    f->hide();
        });
        playEntry(1);
        QStringList opened;
        mci::setCommandObserver([&opened](const QString &c, int) {
            if (c.startsWith(QLatin1String("open ")))
                opened << c;
        });
        const auto unobserve = qScopeGuard([] { mci::setCommandObserver({}); });
        // The main loop's poll finds the end and takes the action.
        if (expected < 0) {
            QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("stopped"), 15000);
            // The next beats find the end and take its action: here none.
            QVERIFY(mainLoopBeats(m, 2));
            QCOMPARE(nowPlay_File, tracks[0]);
            QTRY_VERIFY_WITH_TIMEOUT(m->playButton->isVisible(), stateWait);
            QCOMPARE(opened, QStringList());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(position() > 500, 10000);
        // Another entry, or the same one from its start again: an open since
        // the end, and playing. Not the repeated entry's position near its
        // start: a busy machine can let its first 300 ms go by between two
        // looks, at every repeat. Generous waits because a sanitizer build
        // on a busy machine opens files slowly.
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty() && mode() == QStringLiteral("playing"), 15000);
        if (expected)
            QCOMPARE(nowPlay_File, tracks[expected - 1]);
        else
            QVERIFY(tracks.contains(nowPlay_File));
        // One open: the next entry's. The repeated short entry may have
        // ended again by the time a slow machine looks, the long ones not.
        if (othersShown)
            QCOMPARE(opened.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m->pauseButton->isVisible(), stateWait);
    }

    void rapidClicksDuringTheFade()
    {
        fillList(longTracks);
        playEntry(1);
        // Every click lands while an earlier one is still fading in.
        for (int i = 0; i < 6; ++i) {
            click(i % 3 == 2 ? m->upButton : m->nextButton);
            QTest::qWait(15);
            if (i == 3)
                click(m->stopButton);
            if (i == 4)
                click(m->playButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        QVERIFY(longTracks.contains(nowPlay_File));
        QTRY_VERIFY_WITH_TIMEOUT(m->pauseButton->isVisible(), stateWait);
        QCOMPARE(list->List1->List(current_Play_Index - 1), nowPlay_File);
    }

    void captionMarquee()
    {
        fillList(longTracks);
        playEntry(1);
        m->Timer2->stop();
        const QString base = QStringLiteral(" ") + m->title->caption() + QStringLiteral(" - ") + nowPlay_Title;
        m->Roll_Count = 0;
        m->Timer2_Timer();
        QCOMPARE(m->Caption(), base.mid(1) + QStringLiteral("  -  ") + base);
        QCOMPARE(app_Title, m->Caption());
        // The desktop shows each step; the old WM_NAME holds the whole text.
        QTRY_COMPARE_WITH_TIMEOUT(xName(m, "_NET_WM_NAME"), m->Caption(), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(xName(m, "WM_NAME"), base, stateWait);
        m->Timer2_Timer();
        QCOMPARE(m->Caption(), base.mid(2) + QStringLiteral("  -  ") + base);
        QTRY_COMPARE_WITH_TIMEOUT(xName(m, "_NET_WM_NAME"), m->Caption(), stateWait);
        // Once a cycle the caption shows the base text alone, then starts again.
        m->Roll_Count = qint16(base.size());
        m->Timer2_Timer();
        QCOMPARE(m->Caption(), base);
        m->Timer2_Timer();
        QCOMPARE(m->Caption(), base.mid(1) + QStringLiteral("  -  ") + base);
        // A caption set to the whole text it rolls through (the title the
        // toolkit already holds) still reaches the desktop.
        m->setCaption(base);
        QTRY_COMPARE_WITH_TIMEOUT(xName(m, "_NET_WM_NAME"), base, stateWait);
        m->Timer2_Timer();
        // The stopped state puts the plain title back, on the desktop as well.
        click(m->stopButton);
        QTRY_COMPARE_WITH_TIMEOUT(m->Caption(), m->title->caption(), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(xName(m, "_NET_WM_NAME"), m->title->caption(), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(xName(m, "WM_NAME"), m->title->caption(), stateWait);
        m->Timer2_Timer();
        QCOMPARE(m->Caption(), m->title->caption());
        m->Timer2->start();
    }

    void lyricLineMarquee()
    {
        fillList(longTracks);
        playEntry(1);
        m->Timer1->stop();
        lrcForm *lyrics = forms::get<lrcForm>();
        lyrics->Timer1->stop();
        const double box = twips::width(m->lrcBox);
        lyrics->lrc_Str = QStringLiteral("short line");
        m->Timer1_Timer();
        QVERIFY(qAbs(twips::left(m->lrc_Text) - (box / 2 - twips::width(m->lrc_Text) / 2)) <= 15);
        lyrics->lrc_Str = QString(80, u'歌');
        m->Timer1_Timer();
        QVERIFY(twips::width(m->lrc_Text) > box);
        QVERIFY(qAbs(twips::left(m->lrc_Text) + 50) <= 8); // restarted at 0, one step left
        m->Timer1_Timer();
        QVERIFY(qAbs(twips::left(m->lrc_Text) + 100) <= 8);
        // It turns once its right end is 200 twips inside the frame.
        const double turn = box - twips::width(m->lrc_Text) - 200;
        double last = twips::left(m->lrc_Text);
        for (int i = 0; i < 400 && twips::left(m->lrc_Text) <= last; ++i) {
            last = twips::left(m->lrc_Text);
            m->Timer1_Timer();
        }
        QVERIFY(last <= turn + 50 + 8);
        QVERIFY(twips::left(m->lrc_Text) > last);

        // A line of a megabyte is laid out by its first thousand characters
        // only, so a tick costs what an ordinary long line costs.
        m->Timer1->start();
        lyrics->lrc_Str = QStringLiteral("开头") + QString(1024 * 1024, u'长');
        m->Timer1_Timer();
        QCOMPARE(m->lrc_Text->text().size(), 1000);
        QVERIFY(m->lrc_Text->text().startsWith(QStringLiteral("开头长")));
        // Still a marquee, restarted at 0 and one step on (to the right, the
        // direction the last line took).
        QVERIFY(twips::width(m->lrc_Text) > box);
        QVERIFY(qAbs(twips::left(m->lrc_Text) - 50) <= 8);
    }

    void playlistButtonDocksAndCentres()
    {
        list->hide();
        m->playList_Is_Show = false;
        const double top = m->Top();
        click(m->playListButton);
        QVERIFY(list->isVisible());
        QVERIFY(m->playList_Is_Show);
        QCOMPARE(list->Left(), m->Left() + m->Width());
        QCOMPARE(list->Top(), m->Top());
        click(m->playListButton);
        QVERIFY(!list->isVisible());
        QVERIFY(!m->playList_Is_Show);
        QCOMPARE(m->Top(), top);
    }

    void nothingOpen_everyTickShowsTheStoppedState()
    {
        close_Music(0);
        m->playInfo_Show->setCaption(QStringLiteral("stale"));
        m->play_Time->setCaption(QStringLiteral("01:02:03 - 04:05:06"));
        QTRY_COMPARE_WITH_TIMEOUT(m->play_Time->caption(), QStringLiteral("00:00:00 - 00:00:00"), stateWait);
        QCOMPARE(m->playInfo_Show->caption(), welcome_Text);
        QVERIFY(m->playButton->isVisible());
    }

    // With nothing open the loop rests; a track opened and played wakes it,
    // and the end of that track is still followed by the next one.
    void idleLoopWakesAndFollowsTheEndOfTrack()
    {
        close_Music(0);
        QTRY_VERIFY_WITH_TIMEOUT(m->Timer1->isResting() && m->Timer2->isResting(), stateWait);
        QVERIFY(m->Timer1->isActive());
        const QStringList tracks{shortTracks[0], longTracks[1]};
        fillList(tracks);
        playEntry(1);
        QTRY_VERIFY_WITH_TIMEOUT(m->pauseButton->isVisible(), stateWait);
        QVERIFY(!m->Timer1->isResting());
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, tracks[1], 15000);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->pauseButton->isVisible(), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(m->playInfo_Show->caption(), nowPlay_Title, stateWait);
    }
};

QTEST_MAIN(tst_main_window)
#include "tst_main_window.moc"
