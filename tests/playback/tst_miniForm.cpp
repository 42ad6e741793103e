// The mini window on a real X screen with a window manager: the slide at the
// top edge driven by the real pointer, the switch between mini and normal
// mode, its bars, and its clock following real playback (null audio).
#include "app/programDriver.h"
#include "app/windowList.h"
#include "appearance/skinSet.h"
#include "core/publciParameter.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "engine/playerState.h"
#include "lyrics/lrcForm.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Where the X server has the window, not where the toolkit thinks it is.
int serverTop(const QWidget *w)
{
    // Runs xwininfo on the native window id and reads its "Absolute upper-left Y". A negative
    // value is accepted, since a hidden strip sits above the screen.
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
    // INT_MIN stands for "no answer" when xwininfo does not finish within 10 s or its output has
    // no match, so comparisons fail instead of hanging.
    if (!p.waitForFinished(10000))
        return INT_MIN;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s*(-?\\d+)")).match(QString::fromLatin1(p.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : INT_MIN;
}

} // namespace

// The tests drive the strip through its own buttons, its public click handlers and the real
// pointer. cleanup undoes the auto-hide lock that most tests set.
class tst_miniForm : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QTemporaryDir m_dir;
    // Every MCI command string in the order sent, filled by the observer set in initTestCase; bars
    // clears it before each click.
    QStringList m_commands;
    Main *m = nullptr;
    miniForm *mini = nullptr;
    playList_Form *list = nullptr;

    // Waits for `n` more ticks of the strip's clock.
    bool ticks(int n)
    {
        // The spy only counts timeouts from this point on, so ticks(5) waits for five new ticks,
        // each within stateWait, and returns false on the first wait that runs out.
        QSignalSpy spy(mini->Timer1, &QTimer::timeout);
        while (spy.count() < n)
            if (!spy.wait(stateWait))
                return false;
        return true;
    }

    // Both points sit at the strip's horizontal centre: below is 600 pixels down, away from the
    // strip, and topRow is on the screen's top pixel row.
    QPoint below() const { return QPoint(mini->x() + mini->width() / 2, 600); }
    QPoint topRow() const { return QPoint(mini->x() + mini->width() / 2, 0); }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, false);
        QVERIFY(m_dir.isValid());
        mci::setAudioOutput(QStringLiteral("null"));
        // Records each command text; the integer argument is ignored.
        mci::setCommandObserver([this](const QString &c, int) { m_commands << c; });
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        windowList::install();
        skin_Set_All();
        slide_Sleep = 1;
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        mini = forms::get<miniForm>();
        // Auto hide is enabled and the strip hidden when the program starts, before any test
        // changes either.
        QVERIFY(mini->auto_Hide_Enabled);
        QVERIFY(!mini->isVisible());
        m->show();
        QVERIFY2(QTest::qWaitForWindowExposed(m, 30000), qPrintable(programDriver::activeReport(m)));
    }

    void cleanup()
    {
        close_Music(0);
        // Most tests lock the strip against sliding; unlocking here keeps a failed test from
        // leaving the next one locked.
        if (!mini->auto_Hide_Enabled)
            mini->auto_Hide_Lock_True_Click();
    }

    // The strip slides out of view and back with the real pointer, 100 twips a tick.
    void slide()
    {
        // The pointer starts on the top row so the strip does not begin sliding away as soon as it
        // appears.
        QCursor::setPos(topRow());
        m->mini_Button_Click();
        QVERIFY(QTest::qWaitForWindowExposed(mini, stateWait));
        QCOMPARE(mini->stripTop(), 0.0);

        QList<double> tops;
        // Stores the strip's top on each tick where it changed, so every pair of neighbours is one
        // move; a full slide records 0, -100, up to -700.
        auto record = connect(mini->Timer1, &QTimer::timeout, this, [&] {
            if (tops.isEmpty() || tops.last() != mini->stripTop())
                tops << mini->stripTop();
        });
        QCursor::setPos(below());
        // -700 is fully out of view. The server check below shows the window really sits above the
        // screen's top edge rather than being pushed back on.
        QTRY_COMPARE_WITH_TIMEOUT(mini->stripTop(), -700.0, stateWait);
        for (int i = 1; i < tops.size(); ++i)
            QCOMPARE(tops[i - 1] - tops[i], 100.0);
        // The window manager does not hold the strip on the screen.
        QCOMPARE(serverTop(mini), -47);

        tops.clear();
        QCursor::setPos(topRow());
        QTRY_COMPARE_WITH_TIMEOUT(mini->stripTop(), 0.0, stateWait);
        for (int i = 1; i < tops.size(); ++i)
            QCOMPARE(tops[i] - tops[i - 1], 100.0);
        QCOMPARE(serverTop(mini), 0);
        // The lambda refers to the local tops, so it must be disconnected before the test returns.
        disconnect(record);

        // Locked, it stays whatever the pointer does.
        QTest::mouseClick(mini->auto_Hide_Lock_False, Qt::LeftButton);
        QVERIFY(!mini->auto_Hide_Enabled);
        QVERIFY(mini->auto_Hide_Lock_True->isVisibleTo(mini) && !mini->auto_Hide_Lock_False->isVisibleTo(mini));
        QCursor::setPos(below());
        // Five ticks with the pointer away and no movement show the lock holds.
        QVERIFY(ticks(5));
        QCOMPARE(mini->stripTop(), 0.0);
        mini->auto_Hide_Lock_True_Click();

        // Dragged 11 twips down it never hides; back within 10 it does.
        QCursor::setPos(topRow());
        // A top of 11 is out of reach of the hide; 10 is within it. Starting from 10 with steps of
        // 100, the strip reaches -690 after seven ticks, hence <= -690 rather than -700.
        mini->setStripTop(11);
        QCursor::setPos(below());
        QVERIFY(ticks(5));
        QCOMPARE(mini->stripTop(), 11.0);
        mini->setStripTop(10);
        QTRY_VERIFY_WITH_TIMEOUT(mini->stripTop() <= -690, stateWait);
        QCursor::setPos(topRow());
        QTRY_COMPARE_WITH_TIMEOUT(mini->stripTop(), 0.0, stateWait);
        // Leaves mini mode so the next test starts from the normal window.
        mini->mini_Button_Click();
    }

    void modeSwitch_data()
    {
        QTest::addColumn<bool>("withList");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("with the playlist") << true << false;
        QTest::newRow("without the playlist") << false << false;
        QTest::newRow("from a minimised main window") << false << true;
    }
    void modeSwitch()
    {
        QFETCH(bool, withList);
        QFETCH(bool, minimised);
        mini->auto_Hide_Lock_False_Click();   // the pointer plays no part here
        // Brings the main window out of any minimised state the previous row left.
        m->setWindowState(Qt::WindowNoState);
        m->show();
        if (list->isVisible() != withList)
            m->playListButton_Click();
        QCOMPARE(m->playList_Is_Show, withList);
        if (minimised) {
            m->showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(m->isMinimized(), stateWait);
        }
        // A distinctive left position that the switch must keep unchanged.
        mini->setLeft(1500);
        const QPoint mainAt = m->pos();

        QTest::mouseClick(m->mini_Button, Qt::LeftButton);
        QVERIFY(!m->isVisible());
        QVERIFY(!list->isVisible());
        QVERIFY(mini->isVisible());
        QCOMPARE(mini->stripTop(), 0.0);
        QCOMPARE(mini->Left(), 1500.0);
        // The playlist's remembered state survives while it is hidden; that is what brings it back
        // on the return.
        QCOMPARE(m->playList_Is_Show, withList);

        QTest::mouseClick(mini->mini_Button, Qt::LeftButton);
        QVERIFY(!mini->isVisible());
        QVERIFY(m->isVisible());
        // The window manager may restore a minimised window after the click returns, so this waits
        // rather than checking once.
        QTRY_VERIFY_WITH_TIMEOUT(!m->isMinimized(), stateWait);
        QCOMPARE(list->isVisible(), withList);
        if (withList) {
            QCOMPARE(m->pos(), mainAt);
            QCOMPARE(list->Left(), m->Left() + m->Width());
            QCOMPARE(list->Top(), m->Top());
        }
    }

    void bars_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<double>("x");
        // Each row clicks one bar at a twip x position. A non-empty command must appear as the
        // start of a sent command; the seek row gives only a prefix, since the position that
        // follows depends on playback.
        QTest::addColumn<QString>("command");   // empty: nothing sent
        QTest::newRow("volume 30 before the end") << "volume" << 1305.0 << "setaudio NOWMUSIC volume to 978";
        QTest::newRow("volume 29 before the end") << "volume" << 1306.0 << "";
        QTest::newRow("volume left of the bar") << "volume" << -1.0 << "";
        QTest::newRow("seek at the bar's end") << "seek" << 2415.0 << "seek NOWMUSIC to ";
        QTest::newRow("seek left of the bar") << "seek" << -1.0 << "";
    }
    void bars()
    {
        QFETCH(QString, bar);
        QFETCH(double, x);
        QFETCH(QString, command);
        const QString wav = m_dir.filePath(QStringLiteral("bars.wav"));
        QVERIFY(media::writeWav(wav, 4000));
        QVERIFY(open_Music(wav));
        QVERIFY(play_Music());
        // Volume 0 makes the strip's volume bar start at width 0, so a rejected click can be seen
        // to leave it there.
        playerState::instance().setVolume(0);
        m_commands.clear();
        if (bar == QLatin1String("volume"))
            mini->Volume_Set_BG_MouseUp(1, 0, x, 60);
        else
            mini->load_Played_BG_MouseUp(1, 0, x, 60);
        if (command.isEmpty()) {
            QVERIFY2(m_commands.isEmpty(), qPrintable(m_commands.join(QLatin1Char('|'))));
            // In every row that sends nothing, the strip's volume bar is still at width 0,
            // including the seek rows.
            QCOMPARE(twips::width(mini->Volume_Set), 0.0);
            return;
        }
        // The expected text is escaped and anchored at the start, then matched against all
        // recorded commands; on failure, the message lists them joined with "|".
        QVERIFY2(!m_commands.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(command))).isEmpty(),
                 qPrintable(m_commands.join(QLatin1Char('|'))));
        if (bar == QLatin1String("volume")) {
            // An accepted volume click sets the strip's bar to exactly the clicked x.
            QCOMPARE(twips::width(mini->Volume_Set), 1305.0);
            // The same share of the main window's 1050-twip bar.
            QCOMPARE(twips::width(m->Volume_Set), 1026.4044943820224);
        }
    }

    // Hidden during playback the strip shows nobody anything; shown again
    // it opens with the present position, title and line, before the next
    // tick could have set them.
    void shownAgainShowsThePresentPosition()
    {
        // Locks the strip so that the pointer cannot slide it out of view once it is shown.
        mini->auto_Hide_Lock_False_Click();
        const QString wav = m_dir.filePath(QStringLiteral("shown.wav"));
        QVERIFY(media::writeWav(wav, 8000));
        QVERIFY(open_Music(wav));
        QVERIFY(play_Music());
        QVERIFY(!mini->isVisible());
        // Waits until playback is 2 s in, so a position left from the start would not pass.
        QTRY_COMPARE_WITH_TIMEOUT(get_Position_Text(), QStringLiteral("00:00:02"), stateWait);

        // The reads before and after the click bracket the moment of showing; the strip's position
        // must equal one of them, so it was set as the strip was shown.
        const QString before = get_Position_Text();
        QTest::mouseClick(m->mini_Button, Qt::LeftButton);
        const QString after = get_Position_Text();
        QVERIFY(mini->isVisible());
        const QString shown = mini->play_Time->caption().left(8);
        QVERIFY2(shown == before || shown == after, qPrintable(shown + " / " + before + " / " + after));
        // The right 8 characters are the length; the 8000 written gives 00:00:08.
        QCOMPARE(mini->play_Time->caption().right(8), QStringLiteral("00:00:08"));
        QCOMPARE(mini->playInfo_Show->caption(), nowPlay_Title);
        // While playing, the strip offers pause and hides play.
        QVERIFY(mini->pauseButton->isVisibleTo(mini) && !mini->playButton->isVisibleTo(mini));
        QTest::mouseClick(mini->mini_Button, Qt::LeftButton);
        QVERIFY(!mini->isVisible());
        mini->auto_Hide_Lock_True_Click();
    }

    // The shown strip's clock shows the playing track; the stop button shows the stopped state.
    void clockAndStop()
    {
        const QString wav = m_dir.filePath(QStringLiteral("clock.wav"));
        QVERIFY(media::writeWav(wav, 6000));
        mini->auto_Hide_Lock_False_Click();
        m->mini_Button_Click();
        QVERIFY(mini->isVisible());
        QVERIFY(open_Music(wav));
        QVERIFY(play_Music());
        QTRY_VERIFY_WITH_TIMEOUT(mini->pauseButton->isVisibleTo(mini) && !mini->playButton->isVisibleTo(mini), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(mini->play_Time->caption().right(8), QStringLiteral("00:00:06"), stateWait);
        QCOMPARE(mini->playInfo_Show->caption(), nowPlay_Title);

        mini->stopButton_Click();
        // Stop closes the file: the length goes to 0, the clock shows zeros, the title goes back
        // to the welcome text and the play button returns.
        QCOMPARE(get_Length(), 0);
        QCOMPARE(mini->play_Time->caption(), QStringLiteral("00:00:00 - 00:00:00"));
        QCOMPARE(mini->playInfo_Show->caption(), welcome_Text);
        QVERIFY(mini->playButton->isVisibleTo(mini) && !mini->pauseButton->isVisibleTo(mini));
        // The played-part bar shrinks to 15 twips, not to zero.
        QCOMPARE(twips::width(mini->load_Played), 15.0);

        // Play after the stop reopens the same file.
        mini->playButton_Click();
        // The reopened file has a length; the next line checks it is the same file.
        QTRY_COMPARE_WITH_TIMEOUT(get_Length() > 0, true, stateWait);
        QCOMPARE(nowPlay_File, wav);
        mini->mini_Button_Click();
        QVERIFY(!mini->isVisible());
    }

    // A lyric line wider than its frame moves one 50-twip step a tick, also
    // while the position changes on every tick and the window redraws it.
    void lyricLineStepsOnceATick()
    {
        const QString wav = m_dir.filePath(QStringLiteral("lyric.wav"));
        QVERIFY(media::writeWav(wav, 20000));
        const QString line = QStringLiteral("a lyric line far too long for the strip's lyric frame to hold in one go");
        // A fixed, overlong line stands in as the lyric source. The guard puts back the source
        // that reads lrcForm's lrc_Str, or empty text when no lrcForm exists, even if a check
        // fails early.
        playerState::instance().setLyricSource([line] { return line; });
        const auto restore = qScopeGuard([] {
            playerState::instance().setLyricSource([] {
                const lrcForm *lyrics = forms::existing<lrcForm>();
                return lyrics ? lyrics->lrc_Str : QString();
            });
        });
        mini->auto_Hide_Lock_False_Click();
        m->mini_Button_Click();
        QVERIFY(mini->isVisible());
        QVERIFY(open_Music(wav));
        QVERIFY(play_Music());
        // Waits until the line is wider than its frame, so that it has to scroll.
        QTRY_VERIFY_WITH_TIMEOUT(twips::width(mini->lrc_Text) > twips::width(mini->lrcBox), stateWait);

        QList<double> lefts;
        // Records the line's left edge on every tick of the strip's clock.
        const QMetaObject::Connection after =
            connect(mini->Timer1, &QTimer::timeout, this, [this, &lefts] { lefts << twips::left(mini->lrc_Text); });
        // Twelve ticks give up to eleven moves to check.
        QVERIFY(ticks(12));
        disconnect(after);
        // Leaves mini mode before the checks, so a failing check does not leave the strip showing.
        mini->mini_Button_Click();
        // Each tick's move is one step, give or take the pixel grid.
        for (qsizetype i = 1; i < lefts.size(); ++i)
            QVERIFY2(qAbs(lefts[i] - lefts[i - 1]) >= 30 && qAbs(lefts[i] - lefts[i - 1]) <= 60,
                     qPrintable(QStringLiteral("tick %1: %2 -> %3").arg(i).arg(lefts[i - 1]).arg(lefts[i])));
    }

    void cleanupTestCase()
    {
        close_Music(0);
        // Removes the observer, whose lambda refers to this fixture's m_commands.
        mci::setCommandObserver({});
    }
};

QTEST_MAIN(tst_miniForm)
#include "tst_miniForm.moc"
