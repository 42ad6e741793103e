// The whole program started as the user starts it, resuming a track that has
// no lyrics of its own, while the lyrics site answers one byte a second. The
// main window shows and answers at once: the web lookup waits for the window
// and runs in the event loop, Stop stops playback in the middle of it, and
// the close image ends the program in the middle of the next one.
#include "app/startLoad_Form.h"
#include "online/fixture_server.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/mediaMaker.h"
#include "engine/player.h"
#include "engine/trackSideEffects.h"
#include "core/folderSet.h"
#include "core/setControl.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using nowMusic::status;

} // namespace

class tst_slowlyrics_program : public QObject
{
    Q_OBJECT

    QTemporaryDir media;
    QString track;
    FixtureServer server;
    Main *m = nullptr;
    int exitCode = -1;

    // The web lookup runs inside the event loop, so the test acts from a
    // timer there, once a new search request has reached the dripping
    // server. The timer runs from before `start` on: wherever the lookup
    // runs, the action comes in the middle of it.
    void duringSearch(const std::function<void()> &start, const std::function<void()> &action)
    {
        const int before = server.requested(u"/m?"_s).size();
        bool done = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (done || !lrc_Web_Lookup_Busy() || server.requested(u"/m?"_s).size() <= before)
                return;
            done = true;
            poll.stop();
            action();
        });
        poll.start();
        start();
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    }

private slots:
    void initTestCase()
    {
        mci::setAudioOutput(u"null"_s);
        msgbox::setAnswerer([](const msgbox::Request &r) {
            qWarning() << "message box:" << r.title << r.text;
            return int(msgbox::Ok);
        });
        app::setExitOverride([this](int code) { exitCode = code; });
        QVERIFY2(server.start(), qPrintable(server.error()));
        server.writeOnlineIni();
        server.set(u"/m"_s, {{u"drip"_s, u"1000"_s}, {u"chunk"_s, u"1"_s}});

        track = media.filePath(u"slow song.wav"_s);
        QVERIFY(media::writeWav(track, 60000, 440, 440, 0.1));
        const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                   + u"/DQ SoftWare/青禾乐匣/List"_s;
        QVERIFY(QDir().mkpath(listFolder));
        QFile list(listFolder + u"/dqPlayList.m3u"_s);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(track.toUtf8() + "\r\n");
        list.close();
        save_LastPlayFileName(track);
    }

    void stopAnswersDuringTheStartUpLookup()
    {
        bool shown = false;
        QString modeAfterClick = u"not clicked"_s;
        duringSearch([] { forms::get<startLoad_Form>(); },
                     [&] {
                         Main *main = forms::get<Main>();
                         // The player was on screen and usable before the
                         // lookup went to the web.
                         shown = main->isVisible() && main->isEnabled() && !forms::get<startLoad_Form>()->isVisible();
                         QTest::mouseClick(main->stopButton, Qt::LeftButton);
                         modeAfterClick = status("mode");
                     });
        m = forms::get<Main>();
        QVERIFY(shown);
        QCOMPARE(nowPlay_File, track);
        // The click was handled then and there: the device is closed.
        QVERIFY2(modeAfterClick != u"playing"_s, qPrintable(modeAfterClick));
        QCOMPARE(get_Length(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!lrc_Web_Lookup_Busy(), 30000);
        // The abandoned lookup leaves no lyrics of its own behind.
        QVERIFY(QDir(lrcSave_Folder).entryList(QDir::Files).isEmpty());
    }

    void closeEndsTheProgramDuringTheLookup()
    {
        duringSearch([this] { QTest::mouseClick(m->playButton, Qt::LeftButton); },
                     [this] { QTest::mouseClick(m->closeButton, Qt::LeftButton); });
        QCOMPARE(exitCode, 0);
    }
};

QTEST_MAIN(tst_slowlyrics_program)
#include "tst_slowlyrics_program.moc"
