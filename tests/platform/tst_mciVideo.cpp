// Videos on the libmpv module inside a window of ours, on a real X screen:
// a video closed at any moment of its start never spoils the next open, and
// an open that waits for its file keeps the event loop running, so the
// windows answer and a close sent meanwhile drops that open. A host window
// that goes before the player is made takes the picture window with it, and
// the player is never handed that window.
#include "platform/mci/mci.h"
#include "platform/mci/mciCodes.h"
#include "platform/mciSend.h"

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace mci;

namespace {

const QString kClip = QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4");

QString openVideo(const QString &path, const QWindow *host = nullptr)
{
    QString c = QStringLiteral("open %1 type MPEGVideo alias NOWMUSIC").arg(path);
    if (host)
        c += QStringLiteral(" parent %1 style CHILD ").arg(host->winId());
    return c;
}

// A window for the picture, as the video window gives one: made anew for
// every video.
std::unique_ptr<QWindow> newHost()
{
    auto host = std::make_unique<QWindow>();
    host->resize(320, 240);
    host->show();
    return host;
}

// The deadline these tests give the clip's opens and its first frames:
// starting the renderer took a loaded machine longer than the player's own
// (the sanitizer build beside other tests), and what they check is that
// each open succeeds and plays, not how soon.
constexpr int kClipOpenMs = 60000;

} // namespace

class tst_mciVideo : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen");
        QVERIFY(m_dir.isValid());
        setAudioOutput(QStringLiteral("null"));
        setOpenTimeout(kClipOpenMs);
    }

    void cleanup()
    {
        send(QStringLiteral("close NOWMUSIC"));
    }

    // Open, play, close: at once, after a few turns of the event loop, once
    // the picture runs, and with its window gone first (while the video
    // output may still be coming up). Every next open succeeds and plays.
    void closeAtAnyMomentThenReopen()
    {
        // DQ_CLOSE_ROUNDS raises the count for a long run under load.
        const int rounds = qMax(50, qEnvironmentVariableIntValue("DQ_CLOSE_ROUNDS"));
        for (int round = 0; round < rounds; ++round) {
            auto host = newHost();
            const QString where = QStringLiteral("round %1").arg(round);
            QVERIFY2(send(openVideo(kClip, host.get())) == 0, qPrintable(where));
            QVERIFY2(send(QStringLiteral("play NOWMUSIC")) == 0, qPrintable(where));
            switch (round % 4) {
            case 0:
                break;
            case 1:
                for (int i = 0; i < round; ++i)
                    QCoreApplication::processEvents();
                break;
            case 2:
                QTRY_VERIFY2_WITH_TIMEOUT(position() > 0, qPrintable(where), kClipOpenMs);
                break;
            case 3:
                host.reset();
                break;
            }
            QVERIFY2(send(QStringLiteral("close NOWMUSIC")) == 0, qPrintable(where));
        }
        auto host = newHost();
        QCOMPARE(send(openVideo(kClip, host.get())), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 0, kClipOpenMs);
        QString handle;
        QCOMPARE(send(QStringLiteral("status NOWMUSIC window handle"), &handle), 0);
    }

    // The host window goes while the open still waits for the player before
    // to end: the picture window goes with it, and the video plays without
    // one. Handed to mpv, the window that is gone made its video output
    // crash as it started (Mesa's software GL) or end the program as it
    // ended (mpv's X11 output). The next video opens and plays in its host.
    void hostGoesWhileTheOpenWaits()
    {
        auto first = newHost();
        QCOMPARE(send(openVideo(kClip, first.get())), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 0, kClipOpenMs);
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);

        auto going = newHost();
        QTimer::singleShot(0, this, [&going] { going.reset(); });
        QCOMPARE(send(openVideo(kClip, going.get())), 0);
        QVERIFY(!going);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 0, kClipOpenMs);
        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);

        auto last = newHost();
        QCOMPARE(send(openVideo(kClip, last.get())), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 0, kClipOpenMs);
    }

    // Files libmpv probes at length (the light path refuses them): the open
    // runs the event loop while it waits, and a close from there drops it.
    void openKeepsTheLoopRunning_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("random");
        QTest::newRow("50 MB of noise named .mp3") << "noise.mp3" << qint64(50) << true;
        QTest::newRow("50 MB of zeros named .mp3") << "zeros.mp3" << qint64(50) << false;
        QTest::newRow("4 GB sparse file named .mp4") << "sparse.mp4" << qint64(4096) << false;
    }
    void openKeepsTheLoopRunning()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, random);
        const QString path = m_dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (random) {
            QByteArray block(1 << 20, Qt::Uninitialized);
            for (qint64 i = 0; i < size; ++i) {
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
                QCOMPARE(f.write(block), block.size());
            }
        } else {
            QVERIFY(f.resize(size << 20));
        }
        f.close();

        // These files' probes run until the player's own deadline.
        setOpenTimeout(defaultOpenTimeoutMs);
        bool answered = false;
        QTimer::singleShot(0, this, [&answered] { answered = true; });
        const int code = send(openVideo(path));
        QVERIFY(answered);
        if (code == 0)
            QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);

        int closed = -1;
        QTimer::singleShot(0, this, [&closed] { closed = send(QStringLiteral("close NOWMUSIC")); });
        QCOMPARE(send(openVideo(path)), int(ErrDeviceNotReady));
        QCOMPARE(closed, 0);
        QCOMPARE(send(QStringLiteral("status NOWMUSIC mode")), int(ErrInvalidDeviceName));

        setOpenTimeout(kClipOpenMs);
        auto host = newHost();
        QCOMPARE(send(openVideo(kClip, host.get())), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 0, kClipOpenMs);
    }
};

QTEST_MAIN(tst_mciVideo)
#include "tst_mciVideo.moc"
