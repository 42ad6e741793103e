// The whole program as a new user meets the mini and video windows and the
// menus: started through its splash, a video chosen from the playlist's menu
// plays in the video window, goes full screen and back, hides and returns
// and stops; mini mode slides away and back under the real pointer; the main
// window's menu opens on a right click and closes on Esc; its exit item ends
// the program. Real X windows with openbox, real playback on null audio.
// An MP3 plays without libmpv, or the other libraries only some files or
// tasks need, in the process; the first video brings libmpv in.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "core/formLinks.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/MenuForm.h"
#include "playback/VideoScreen_Form.h"
#include "playback/mediaMaker.h"
#include "playback/pictureWatch.h"
#include "playback/miniForm.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using nowMusic::mode;

// Whether a library is mapped into this process.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

bool libmpvMapped()
{
    return mapped("/libmpv.so");
}

// What a player resuming an MP3 has no use for: video, MIDI, the network
// (its module comes with the first request), the update check. (libsndfile
// is not among them: libpulse brings it. ALSA is asked here, for want of a
// sound server: tst_soundserver_program shows it stays out where one
// answers.)
constexpr const char *notNeededForAnMp3[] = {
    "/libmpv.so", "/libfluidsynth.so", "/libQt6Network.so", "/libdqnet.so", "/libcrypto.so",
};

// Chooses the first item of the menu that is about to open, with the keys.
void chooseFirstItemSoon()
{
    QTimer::singleShot(0, [] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), stateWait);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    });
}

} // namespace

class tst_players_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QTemporaryDir m_media;
    QString m_clip, m_song;
    QList<msgbox::Request> m_boxes;
    int m_exitCode = -1;
    Main *m = nullptr;

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, false);
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            m_boxes << r;
            return int(msgbox::Ok);
        });
        app::setExitOverride([this](int code) { m_exitCode = code; });
        m_clip = m_media.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), m_clip));
        m_song = m_media.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/lyrics_song.mp3"), m_song));
        const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                   + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
        QVERIFY(QDir().mkpath(listFolder));
        QFile list(listFolder + QStringLiteral("/dqPlayList.m3u"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(m_clip.toUtf8() + "\r\n" + m_song.toUtf8() + "\r\n");
        list.close();
        save_LastPlayFileName(m_song);

        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        QCOMPARE(nowPlay_File, m_song);
        // The sound plays without a video window: it is made for the first video.
        QVERIFY(!forms::isLoaded<VideoScreen_Form>());
        for (const char *library : notNeededForAnMp3)
            QVERIFY2(!mapped(library), qPrintable(QStringLiteral("playing an MP3 loaded ") + library));
    }

    void videoFromThePlaylistMenu()
    {
        videoInterface_Value = 1;   // as the settings dialog's video box sets it
        isAutoPlay_Value = 1;       // the two-second clip stays at its end
        playList_Form *list = forms::get<playList_Form>();
        m->playListButton_Click();
        list->playList_Item->setCurrentRow(0);
        chooseFirstItemSoon();
        formLinks::popupPlaylistMenu(list->mapToGlobal(QPoint(40, 60)));
        QCOMPARE(nowPlay_File, m_clip);

        QPointer<VideoScreen_Form> video = forms::existing<VideoScreen_Form>();
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->isVisible(), stateWait);
        QVERIFY(m->videoScreen_Button->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(video, stateWait));
        QVERIFY(libmpvMapped());
        const picture::Watch seen = picture::watch(
            [&video] { return video ? QRect(video->videoScreen->mapToGlobal(QPoint(0, 0)), video->videoScreen->size()) : QRect(); },
            60000, [] {
                if (mode() == QLatin1String("stopped"))
                    mci::sendString(QStringLiteral("play NOWMUSIC"));
            });
        QVERIFY2(seen.lit && seen.moved, "the video's picture did not show or did not move");

        seek_Music(0);
        const QPoint windowedAt = video->pos();
        QTest::keyClick(video->videoScreen, Qt::Key_Return);
        QVERIFY(video_IsFullScreen);
        QCOMPARE(video->geometry(), QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(mode(), QStringLiteral("playing"));
        QVERIFY(QTest::qWaitForWindowActive(video, stateWait));
        QTest::keyClick(video->videoScreen, Qt::Key_Escape);
        QVERIFY(!video_IsFullScreen);
        // Back where it stood before full screen.
        QCOMPARE(video->pos(), windowedAt);

        QTest::keyClick(video->videoScreen, Qt::Key_Escape);
        QVERIFY(!video->isVisible());
        QTest::mouseClick(m->videoScreen_Button, Qt::LeftButton);
        QVERIFY(video->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(video, stateWait));

        QTest::keyClick(video->videoScreen, Qt::Key_F4);
        QTRY_VERIFY_WITH_TIMEOUT(!video, stateWait);
        QCOMPARE(get_Length(), 0);
        QVERIFY(!m->videoScreen_Button->isVisible());
        m->playListButton_Click();
    }

    void miniModeSlidesAwayAndBack()
    {
        miniForm *mini = forms::get<miniForm>();
        QCursor::setPos(mini->x() + mini->width() / 2, 0);
        QTest::mouseDClick(m->title, Qt::LeftButton);
        QVERIFY(!m->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(mini, stateWait));
        QCOMPARE(mini->y(), 0);
        QCursor::setPos(mini->x() + mini->width() / 2, 500);
        QTRY_COMPARE_WITH_TIMEOUT(mini->stripTop(), -700.0, stateWait);
        QCursor::setPos(mini->x() + mini->width() / 2, 0);
        QTRY_COMPARE_WITH_TIMEOUT(mini->stripTop(), 0.0, stateWait);
        QTest::mouseDClick(mini->title_ICO, Qt::LeftButton);
        QVERIFY(!mini->isVisible());
        QVERIFY(m->isVisible());
    }

    void menuOpensOnRightClickAndClosesOnEsc()
    {
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m, stateWait));
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), stateWait);
            opened = QApplication::activePopupWidget() == forms::get<MenuForm>()->menu;
            QTest::keyPress(QApplication::activePopupWidget(), Qt::Key_Escape);
        });
        // A right click on the background, below the title row.
        QTest::mouseClick(m, Qt::RightButton, {}, QPoint(150, 40));
        QVERIFY(opened);
        QTest::keyRelease(m, Qt::Key_Escape);
        QCOMPARE(m_exitCode, -1);
        QVERIFY(m->isVisible());
    }

    void exitItemEndsTheProgram()
    {
        QTimer::singleShot(0, [] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), stateWait);
            // Up from no item is the last one: the exit.
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Up);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        });
        formLinks::popupMenu(m->mapToGlobal(QPoint(20, 60)));
        QTRY_COMPARE_WITH_TIMEOUT(m_exitCode, 0, stateWait);
    }
};

QTEST_MAIN(tst_players_program)
#include "tst_players_program.moc"
