// The video window on a real X screen with a window manager: its layout in
// both geometries, its keys on a playing video, its bars, and its unloading
// from inside its own handlers while the fixture clip plays inside it.
#include "app/programDriver.h"
#include "app/windowList.h"
#include "appearance/skinSet.h"
#include "core/publciParameter.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/miniForm.h"
#include "engine/playerState.h"
#include "engine/player.h"
#include "support/stateWait.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Thirty seconds: a step on a loaded machine must not outlast the video.
const QString kClip = QStringLiteral(DQ_FIXTURES_DIR "/long_clip.mp4");

using nowMusic::mode;

// One pixel of rounding either way.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) <= 15;
}

#define COMPARE_TWIPS(actual, expected)                                                                      \
    QVERIFY2(near(actual, expected), qPrintable(QStringLiteral(#actual " = %1, expected %2").arg(actual).arg(expected)))

double right(const QWidget *w)
{
    return twips::left(w) + twips::width(w);
}

} // namespace

class tst_videoScreen : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QStringList m_commands;
    Main *m = nullptr;

    VideoScreen_Form *playClip()
    {
        videoInterface_Value = 1;
        if (!open_Music(kClip) || !play_Music())
            return nullptr;
        VideoScreen_Form *video = forms::existing<VideoScreen_Form>();
        if (!video || !video->isVisible() || !QTest::qWaitForWindowActive(video, stateWait))
            return nullptr;
        return video;
    }

    // Each step starts the clip again from the top.
    static void rewind()
    {
        seek_Music(0);
    }

    static void key(VideoScreen_Form *video, Qt::Key k)
    {
        QTest::keyClick(video->videoScreen, k);
    }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, false);
        mci::setAudioOutput(QStringLiteral("null"));
        // A video's open starts a renderer, which a loaded machine is slow to do.
        mci::setOpenTimeout(stateWait);
        mci::setCommandObserver([this](const QString &c, int) { m_commands << c; });
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        windowList::install();
        skin_Set_All();
        isAutoPlay_Value = 1;   // the clip stops at its end; the tests start it again
        m = forms::get<Main>();
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
    }

    void init()
    {
        // The picture must be let go of before its window goes: X errors fail the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("XCB error|X Error")));
    }

    void cleanup()
    {
        close_Music(0);
        video_IsFullScreen = false;
        QTRY_VERIFY_WITH_TIMEOUT(!forms::existing<VideoScreen_Form>(), stateWait);
    }

    void layout_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("windowed") << false;
        QTest::newRow("full screen") << true;
    }
    void layout()
    {
        QFETCH(bool, fullScreen);
        // The player's volume at half the bar.
        playerState::instance().setVolume(500);
        video_IsFullScreen = fullScreen;
        forms::unload<VideoScreen_Form>();
        m_commands.clear();
        VideoScreen_Form *v = forms::get<VideoScreen_Form>();

        // Loading places nothing, pauses nothing and plays nothing.
        QVERIFY2(m_commands.isEmpty(), qPrintable(m_commands.join(QLatin1Char('|'))));
        QVERIFY(!v->isVisible());
        QCOMPARE(video_IsFullScreen, fullScreen);
        const QRect screen = window::screenRect();
        const double W = fullScreen ? screen.width() * 15.0 : VideoScreen_Form::defaultWidth;
        const double H = fullScreen ? screen.height() * 15.0 : VideoScreen_Form::defaultHeight;
        COMPARE_TWIPS(v->Width(), W);
        COMPARE_TWIPS(v->Height(), H);
        QCOMPARE(v->title->isVisibleTo(v), !fullScreen);
        QCOMPARE(v->close->isVisibleTo(v), !fullScreen);
        QCOMPARE(v->fullScreen_Button->isVisibleTo(v), !fullScreen);
        QCOMPARE(window::isTopmost(v), fullScreen);
        if (fullScreen) {
            QCOMPARE(v->pos(), QPoint(0, 0));
        }

        // The bar: 845 twips against the bottom edge, across the width.
        const QWidget *bar = v->videoScreen_Control;
        QVERIFY(bar->isVisibleTo(v));
        COMPARE_TWIPS(twips::height(bar), 845);
        COMPARE_TWIPS(right(bar), W);
        COMPARE_TWIPS(twips::top(bar) + twips::height(bar), H);
        // The seek bar 100 twips in from either side; the clock 100 before the right edge.
        COMPARE_TWIPS(twips::left(v->load_Played_BG), 100);
        COMPARE_TWIPS(twips::width(v->load_Played_BG), W - 200);
        COMPARE_TWIPS(right(v->nowTime), W - 100);
        // The volume bar of 1600 twips 100 left of the clock, its fill the
        // main window's half of its bar: 1600 / 2, as every window shows it.
        COMPARE_TWIPS(twips::width(v->Volume_Set_BG), 1600);
        COMPARE_TWIPS(right(v->Volume_Set_BG), twips::left(v->nowTime) - 100);
        COMPARE_TWIPS(twips::width(v->Volume_Set), 800);
        // The title frame fills the room between the position text and the channel icon.
        COMPARE_TWIPS(twips::left(v->nameBox), right(v->play_Time) + 100);
        COMPARE_TWIPS(right(v->nameBox), twips::left(v->AudioSource_H) - 200);
        QCOMPARE(twips::left(v->AudioSource_L), twips::left(v->AudioSource_H));
        // The video box down to the bar (windowed: below the title row, reaching 10 twips into the bar).
        COMPARE_TWIPS(twips::top(v->videoScreen), fullScreen ? 0 : 360);
        COMPARE_TWIPS(twips::height(v->videoScreen), fullScreen ? H - 845 : 6680);
    }

    // The key table on a playing video, in the window the engine placed it in.
    void keys()
    {
        VideoScreen_Form *video = playClip();
        QVERIFY(video);
        QCOMPARE(video->focusWidget(), video->videoScreen);

        key(video, Qt::Key_Escape);
        QVERIFY(!video->isVisible());
        QCOMPARE(mode(), QStringLiteral("playing"));
        m->videoScreen_Button_Click();
        QVERIFY(QTest::qWaitForWindowActive(video, stateWait));

        const QPoint windowedAt = video->pos();
        rewind();
        key(video, Qt::Key_Return);
        QVERIFY(video_IsFullScreen);
        // The window manager confirms each move in its own time, so a notice
        // of an earlier place can come in after the window has moved on.
        QTRY_COMPARE_WITH_TIMEOUT(video->geometry(), window::screenRect(), stateWait);
        QVERIFY(window::isTopmost(video));
        QCOMPARE(mode(), QStringLiteral("playing"));
        QVERIFY(QTest::qWaitForWindowActive(video, stateWait));

        rewind();
        key(video, Qt::Key_Return);
        QVERIFY(!video_IsFullScreen);
        // Back where it stood before, not at the corner the full screen left it.
        QTRY_COMPARE_WITH_TIMEOUT(video->pos(), windowedAt, stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(video->size(), QSize(730, 525), stateWait);
        QVERIFY(!window::isTopmost(video));
        QVERIFY(video->title->isVisibleTo(video));
        QCOMPARE(mode(), QStringLiteral("playing"));

        rewind();
        key(video, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("paused"), stateWait);
        key(video, Qt::Key_Space);
        QCOMPARE(mode(), QStringLiteral("playing"));
        key(video, Qt::Key_F3);
        QCOMPARE(mode(), QStringLiteral("paused"));
        const QString pausedFile = nowPlay_File;
        key(video, Qt::Key_F2);
        QCOMPARE(mode(), QStringLiteral("playing"));
        QCOMPARE(nowPlay_File, pausedFile);

        key(video, Qt::Key_F11);
        QVERIFY(!video->isVisible());
        QCOMPARE(mode(), QStringLiteral("playing"));
    }

    // A burst of Enter keys: the ones arriving while the first switch still
    // replays (its fade-in lets them through) are ignored, so the window
    // switches once and the flag tells the geometry it has.
    void enterBurst()
    {
        playerState::instance().setVolume(1000);   // a fade-in to go through
        VideoScreen_Form *video = playClip();
        QVERIFY(video);
        m_commands.clear();
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::postEvent(video->videoScreen, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            QCoreApplication::postEvent(video->videoScreen, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        }
        // Queued behind the keys: it has run once every key has.
        bool delivered = false;
        QMetaObject::invokeMethod(this, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(delivered, stateWait);
        QCOMPARE(m_commands.filter(QStringLiteral("put NOWMUSIC window at")).size(), 1);
        video = forms::existing<VideoScreen_Form>();
        QVERIFY(video);
        QVERIFY(video_IsFullScreen);
        QTRY_COMPARE_WITH_TIMEOUT(video->geometry(), window::screenRect(), stateWait);
        QVERIFY(!video->title->isVisibleTo(video));
        QVERIFY(window::isTopmost(video));
    }

    // The stop button and F4 unload the window from inside its own handler;
    // the next video gets a new window in the geometry the last one was left in.
    void stopAndF4Unload()
    {
        QPointer<VideoScreen_Form> video = playClip();
        QVERIFY(video);
        key(video, Qt::Key_Return);
        QVERIFY(video_IsFullScreen);

        QTest::mouseClick(video->stopButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!video, stateWait);
        QVERIFY(!forms::existing<VideoScreen_Form>());
        QCOMPARE(get_Length(), 0);
        QVERIFY(!m->videoScreen_Button->isVisibleTo(m));
        // A second stop finds nothing to close.
        forms::get<VideoScreen_Form>()->stopButton_Click();
        QVERIFY(video_IsFullScreen);

        video = playClip();
        QVERIFY(video);
        QTRY_COMPARE_WITH_TIMEOUT(video->geometry(), window::screenRect(), stateWait);
        QVERIFY(m->videoScreen_Button->isVisibleTo(m));

        key(video, Qt::Key_F4);
        QTRY_VERIFY_WITH_TIMEOUT(!video, stateWait);
        QCOMPARE(get_Length(), 0);

        // The play button of a window made after the stop reopens the file.
        forms::get<VideoScreen_Form>()->playButton_Click();
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        QCOMPARE(nowPlay_File, kClip);
    }

    void bars_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("level");     // -1: nothing sent
        QTest::addColumn<double>("fill");   // the video window's fill after it
        QTest::newRow("volume at the right end") << "volume" << 1600.0 << 1000 << 1550.0;
        QTest::newRow("volume 50 before the end") << "volume" << 1550.0 << 969 << 1500.0;
        QTest::newRow("volume 51 before the end") << "volume" << 1549.0 << 968 << 1549.0;
        QTest::newRow("volume past the end") << "volume" << 1601.0 << -1 << 0.0;
        QTest::newRow("volume left of the bar") << "volume" << -1.0 << -1 << 0.0;
        QTest::newRow("seek left of the bar") << "seek" << -1.0 << -1 << 0.0;
    }
    void bars()
    {
        QFETCH(QString, bar);
        QFETCH(double, x);
        QFETCH(int, level);
        QFETCH(double, fill);
        VideoScreen_Form *video = playClip();
        QVERIFY(video);
        playerState::instance().setVolume(0);
        m_commands.clear();
        if (bar == QLatin1String("volume"))
            video->Volume_Set_BG_MouseUp(1, 0, x, 60);
        else
            video->load_Played_BG_MouseUp(1, 0, x, 60);
        if (level < 0) {
            QVERIFY2(m_commands.isEmpty(), qPrintable(m_commands.join(QLatin1Char('|'))));
            QCOMPARE(twips::width(video->Volume_Set), 0.0);
            return;
        }
        QCOMPARE(m_commands.value(0), QStringLiteral("setaudio NOWMUSIC volume to %1").arg(level));
        COMPARE_TWIPS(twips::width(video->Volume_Set), fill);
        // The main and mini windows show the same share of their own bars.
        const double share = fill / 1600;
        COMPARE_TWIPS(twips::width(m->Volume_Set), share * twips::width(m->Volume_Set_BG));
        miniForm *mini = forms::get<miniForm>();
        COMPARE_TWIPS(twips::width(mini->Volume_Set), share * twips::width(mini->Volume_Set_BG));
    }

    // The channel icons change on both windows only when the device took the channel.
    void channelCycle()
    {
        VideoScreen_Form *video = playClip();
        QVERIFY(video);
        QTest::mouseClick(video->AudioSource_H, Qt::LeftButton);
        QVERIFY(video->AudioSource_L->isVisibleTo(video) && !video->AudioSource_H->isVisibleTo(video));
        QVERIFY(m->AudioSource_L->isVisibleTo(m) && !m->AudioSource_H->isVisibleTo(m));
        close_Music(1);
        video->AudioSource_Click(1);
        QVERIFY(video->AudioSource_L->isVisibleTo(video) && !video->AudioSource_R->isVisibleTo(video));
        QVERIFY(m->AudioSource_L->isVisibleTo(m));
        m->AudioSource_L->hide();
        m->AudioSource_H->show();
    }

    // An audio file with the video setting on: the placement is refused, the
    // window goes, the button stays hidden and the sound plays.
    void soundFileInTheVideoSetting()
    {
        videoInterface_Value = 1;
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
        QVERIFY(play_Music());
        QVERIFY(!m->videoScreen_Button->isVisibleTo(m));
        QVERIFY(!forms::existing<VideoScreen_Form>() || !forms::existing<VideoScreen_Form>()->isVisible());
        QCOMPARE(mode(), QStringLiteral("playing"));
    }

    void cleanupTestCase()
    {
        close_Music(0);
        mci::setCommandObserver({});
    }
};

QTEST_MAIN(tst_videoScreen)
#include "tst_videoScreen.moc"

// The next test file of the batch (unity build) starts without it.
#undef COMPARE_TWIPS
