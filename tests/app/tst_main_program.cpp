// The whole program started the way it starts for the user (the splash
// window runs the start-up sequence), resuming the last played file from its
// playlist, then driven with real clicks on the main window's controls while
// the media layer reports what it plays. Also writes a screenshot of the main
// window playing a track to the test output folder.
#include "core/setControl.h"
#include "core/publciParameter.h"
#include "app/startLoad_Form.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "engine/player.h"
#include "playback/mediaMaker.h"
#include "playlist/playList_Form.h"
#include "support/screenRead.h"
#include "support/stateWait.h"

#include <QDir>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using nowMusic::status;

} // namespace

class tst_main_program : public QObject
{
    Q_OBJECT

    QTemporaryDir media;
    QStringList tracks;
    Main *m = nullptr;
    int exitCode = -1;

    void click(QWidget *w, QPoint at = QPoint())
    {
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }

private slots:
    void initTestCase()
    {
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([](const msgbox::Request &r) {
            qWarning() << "message box:" << r.title << r.text;
            return int(msgbox::Ok);
        });
        app::setExitOverride([this](int code) { exitCode = code; });
        for (int i = 0; i < 3; ++i) {
            tracks << media.filePath(QStringLiteral("track %1.wav").arg(i + 1));
            QVERIFY(media::writeWav(tracks.last(), 6000, 330 + 110 * i, 330 + 110 * i, 0.1));
        }
        // What an earlier run left: a playlist of three and the second track last played.
        const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
        QVERIFY(QDir().mkpath(listFolder));
        QFile list(listFolder + QStringLiteral("/dqPlayList.m3u"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        for (const QString &t : tracks)
            list.write(t.toUtf8() + "\r\n");
        list.close();
        save_LastPlayFileName(tracks[1]);
    }

    void startUp_resumesTheLastFile()
    {
        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QVERIFY(m->isEnabled());
        QCOMPARE(nowPlay_File, tracks[1]);
        QTRY_COMPARE_WITH_TIMEOUT(status("mode"), QStringLiteral("playing"), stateWait);
        // The playing row is the current row: the index and the title's prefix name it.
        QCOMPARE(current_Play_Index, 2);
        QVERIFY2(nowPlay_Title.startsWith(u"〖2/3〗"), qPrintable(nowPlay_Title));
        QTRY_VERIFY_WITH_TIMEOUT(m->pauseButton->isVisible(), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(m->playInfo_Show->caption(), nowPlay_Title, stateWait);
    }

    void screenshotWhilePlaying()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m->play_Time->caption().startsWith(QStringLiteral("00:00:01")), stateWait);
        QImage shot, own;
        screenRead::Difference d;
        // Inside its shape the screen shows what the window draws itself
        // (read together: the time it shows moves on each second). The
        // screen holds a paint once its drawing is sent and the X server has
        // answered after it.
        const auto drawnAsItself = [&] {
            QGuiApplication::sync();
            shot = screenRead::readLogical(m->geometry(), m->devicePixelRatioF());
            own = m->grab().toImage();
            d = screenRead::compare(shot, own, 8, screenRead::deviceShape(m));
            return !shot.isNull() && !d;
        };
        // Taken at the first match: the clock it shows may turn between the
        // screen's read and the window's own, so a later look can differ.
        QVERIFY2(QTest::qWaitFor(drawnAsItself, stateWait), qPrintable(d.text()));
        QVERIFY(QDir().mkpath(QStringLiteral(DQ_TEST_OUTPUT_DIR)));
        const QString path = QStringLiteral(DQ_TEST_OUTPUT_DIR "/main_window_playing.png");
        QVERIFY(shot.save(path));
        // The see-through corner shows what lies behind, never the key colour.
        QVERIFY((shot.pixel(0, 0) & 0xFFFFFF) != 0xC7C7C7);
        QVERIFY(shot.pixel(0, 0) != shot.pixel(m->width() / 2, m->height() / 2));
    }

    void clicksDriveTheEngine()
    {
        click(m->pauseButton);
        QTRY_COMPARE_WITH_TIMEOUT(status("mode"), QStringLiteral("paused"), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->playButton->isVisible(), stateWait);
        click(m->playButton);
        QTRY_COMPARE_WITH_TIMEOUT(status("mode"), QStringLiteral("playing"), stateWait);

        // Seek to about two thirds of the six-second track.
        const QWidget *bar = m->load_Played_BG;
        click(m->load_Played_BG, QPoint(bar->width() * 2 / 3, bar->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(status("position").toInt() >= 3500, stateWait);

        QTest::mouseRelease(m->Volume_Set_BG, Qt::LeftButton, {}, QPoint(35, 4));
        QCOMPARE(twips::width(m->Volume_Set), 525.0);
        click(m->AudioSource_H);
        QVERIFY(m->AudioSource_L->isVisible());
        click(m->AudioSource_L);
        QVERIFY(m->AudioSource_R->isVisible());
        click(m->AudioSource_R);
        QVERIFY(m->AudioSource_H->isVisible());

        click(m->nextButton);
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, tracks[2], stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(status("mode"), QStringLiteral("playing"), stateWait);
        click(m->upButton);
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, tracks[1], stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(status("mode"), QStringLiteral("playing"), stateWait);

        click(m->stopButton);
        QTRY_COMPARE_WITH_TIMEOUT(get_Length(), 0, stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(m->play_Time->caption(), QStringLiteral("00:00:00 - 00:00:00"), stateWait);
    }

    void closeEndsTheProgram()
    {
        click(m->closeButton);
        QTRY_COMPARE_WITH_TIMEOUT(exitCode, 0, stateWait);
    }
};

QTEST_MAIN(tst_main_program)
#include "tst_main_program.moc"
