// The video picture on a real X screen with a real window manager: the
// fixture clip (a moving test pattern) played through the engine must put
// changing, not-black pixels on the screen, inside the video window with the
// video setting 1 and in the device's own window with the default 0.
#include "app/engineLinks.h"
#include "engine/player.h"

#include "core/publciParameter.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/pictureWatch.h"
#include "support/stateWait.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <QTest>

namespace {

// The device's own video windows that are shown (titled with the file name).
QList<QWindow *> deviceWindows()
{
    QList<QWindow *> found;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->title() == QLatin1String("clip.mp4"))
            found << w;
    return found;
}

} // namespace

class tst_video : public QObject
{
    Q_OBJECT
    QProcess m_wm;

    // Where the picture should be for the current setting; empty until it is shown.
    QRect videoArea()
    {
        if (videoInterface_Value == 1) {
            VideoScreen_Form *video = forms::existing<VideoScreen_Form>();
            if (!video || !video->isVisible())
                return {};
            return QRect(video->videoScreen->mapToGlobal(QPoint(0, 0)), video->videoScreen->size());
        }
        const QList<QWindow *> own = deviceWindows();
        return own.size() == 1 && own[0]->isExposed() ? own[0]->geometry() : QRect();
    }

private slots:
    void initTestCase()
    {
        engineLinks::install();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen");
        mci::setAudioOutput(QStringLiteral("null"));
        // A video's open starts a renderer, which a loaded machine is slow to do.
        mci::setOpenTimeout(stateWait);
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QVERIFY(m_wm.waitForStarted());
        }
        isAutoPlay_Value = 1;   // no end-of-track action: the test replays the clip itself
        forms::get<Main>()->show();
    }

    void pictureShowsAndMoves_data()
    {
        QTest::addColumn<int>("setting");
        QTest::newRow("in the video window") << 1;
        QTest::newRow("in a window of its own") << 0;
    }
    void pictureShowsAndMoves()
    {
        QFETCH(int, setting);
        videoInterface_Value = setting;
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4")));
        QVERIFY(play_Music());

        const picture::Watch seen = picture::watch([this] { return videoArea(); }, 60000, [] {
            if (nowMusic::mode() == QLatin1String("stopped"))
                mci::sendString(QStringLiteral("play NOWMUSIC"));
        });
        QVERIFY2(!seen.area.isEmpty(), "the picture's window never showed");
        QVERIFY2(seen.lit, "the picture stayed black");
        QVERIFY2(seen.moved, "the picture did not change");
        if (setting == 0) {
            QWindow *own = deviceWindows().value(0);
            QVERIFY(own);
            QVERIFY(own->flags() & Qt::Window);
            QVERIFY(!forms::existing<VideoScreen_Form>() || !forms::existing<VideoScreen_Form>()->isVisible());
        }

        // The window goes with the track.
        close_Music(0);
        QTRY_VERIFY_WITH_TIMEOUT(deviceWindows().isEmpty(), stateWait);
    }

    // A sound file opened as "MPEGVideo" has no picture and gets no window.
    void soundFileOpensNoWindow()
    {
        videoInterface_Value = 0;
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
        QVERIFY(play_Music());
        QTRY_COMPARE_WITH_TIMEOUT(nowMusic::mode(), QStringLiteral("playing"), stateWait);
        for (QWindow *w : QGuiApplication::topLevelWindows())
            QVERIFY2(w->title() != QLatin1String("tone.mp3"), "a window opened for a sound file");
        QCOMPARE(get_Video_Handle(), 0ull);
        close_Music(0);
    }

    void cleanupTestCase()
    {
        close_Music(0);
        if (m_wm.state() != QProcess::NotRunning) {
            m_wm.terminate();
            m_wm.waitForFinished(5000);
        }
    }
};

QTEST_MAIN(tst_video)
#include "tst_video.moc"
