// The desktop lyrics strip in the whole program under a window manager
// (openbox), driven by real keys and clicks (xdotool), the screen read back
// with GetImage of the root window and, where frames must be caught as the
// screen changes, by another client (ffmpeg's x11grab at 25 frames a
// second): the strip lies inside the work area; a stop from any of its
// places empties the strip on the screen, and the next play brings the
// lyrics back; across a track change no frame shows the strip's colour key;
// every frame of a scrolling line, over another client's window, with and
// without a compositor (xcompmgr), shows the strip's whole picture in its
// whole shape.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/compositorWatch.h"
#include "platform/window.h"
#include "platform/x11.h"
#include "playback/Main.h"
#include "playback/MenuForm.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"
#include "support/compositorRun.h"
#include "support/screenRead.h"
#include "support/stateWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

const QRgb stripKeyGrey = qRgb(0xC7, 0xC7, 0xC7);

// A lyrics file whose one line carries a stamp for every second of the
// first two minutes: whatever the position, the strip shows that line.
QByteArray stripLrcEverySecond(const QString &line)
{
    QString stamps;
    for (int s = 0; s < 120; ++s)
        stamps += QStringLiteral("[%1:%2.00]").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return (stamps + line + QStringLiteral("\r\n")).toUtf8();
}

int stripPixelsOf(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += (row[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return n;
}

// Another client's frames of a screen rectangle (device pixels) at 25 a
// second, raw 32-bit pixels one frame after another in a file.
class FrameGrabber
{
public:
    bool start(const QRect &area, const QString &file, int frames = 100000)
    {
        m_area = area;
        m_file = file;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-draw_mouse"), QStringLiteral("0"),
                         QStringLiteral("-framerate"), QStringLiteral("25"), QStringLiteral("-video_size"),
                         QStringLiteral("%1x%2").arg(area.width()).arg(area.height()), QStringLiteral("-i"),
                         QStringLiteral("%1+%2,%3").arg(qEnvironmentVariable("DISPLAY")).arg(area.x()).arg(area.y()),
                         QStringLiteral("-frames:v"), QString::number(frames), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                         QStringLiteral("-pix_fmt"), QStringLiteral("bgr0"), QStringLiteral("-y"), file});
        return m_process.waitForStarted(20000);
    }
    qsizetype frameBytes() const { return qsizetype(m_area.width()) * m_area.height() * 4; }
    int framesWritten() const { return int(QFileInfo(m_file).size() / frameBytes()); }
    bool waitForFrames(int n, int ms = 60000)
    {
        return QTest::qWaitFor([&] { return framesWritten() >= n || m_process.state() == QProcess::NotRunning; }, ms)
               && framesWritten() >= n;
    }
    bool waitForEnd(int ms = 120000)
    {
        return QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, ms);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, 20000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QList<QImage> frames() const
    {
        QFile f(m_file);
        QList<QImage> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (true) {
            const QByteArray bytes = f.read(frameBytes());
            if (bytes.size() < frameBytes())
                break;
            QImage img(m_area.size(), QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y)
                memcpy(img.scanLine(y), bytes.constData() + qsizetype(y) * m_area.width() * 4, size_t(m_area.width()) * 4);
            out << img;
        }
        return out;
    }
    ~FrameGrabber() { stop(); }

private:
    QProcess m_process;
    QRect m_area;
    QString m_file;
};

// What the strip had on the screen at one moment.
struct StripShown {
    QImage picture;
    QRegion shape;
};

// Whether `frame` shows `shown` whole: every pixel of its shape carries
// its picture's pixel.
bool stripFrameShows(const QImage &frame, const StripShown &shown)
{
    if (shown.shape.isEmpty() || frame.size() != shown.picture.size())
        return false;
    for (const QRect &r : shown.shape)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto *f = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            const auto *p = reinterpret_cast<const QRgb *>(shown.picture.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                if ((f[x] & 0xFFFFFF) != (p[x] & 0xFFFFFF))
                    return false;
        }
    return true;
}

} // namespace

class tst_strip_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    programDriver::KeyReleases m_keys;
    QTemporaryDir m_media;
    QProcess m_below;
    QStringList m_tracks;
    QStringList m_lines;
    Main *m = nullptr;
    playList_Form *list = nullptr;
    lrcForm *strip = nullptr;

    static qreal ratio() { return qGuiApp->devicePixelRatio(); }

    // A real click on the middle of a control; the mini strip is brought
    // down from the screen's top edge first, as a user does.
    static void clickOn(QWidget *w, const QString &button = QStringLiteral("1"))
    {
        if (qobject_cast<miniForm *>(w->window()))
            QVERIFY(programDriver::bringDownFromTopEdge(w->window(), stateWait));
        else
            QVERIFY(QTest::qWaitForWindowExposed(w->window(), stateWait));
        const QPoint at = w->mapToGlobal(w->rect().center()) * ratio();
        programDriver::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                QString::number(at.y())});
        programDriver::xdotool({QStringLiteral("click"), button});
    }

    // Points at the middle of a menu's item (the pointer resting there opens
    // its submenu); clicks it with `click`.
    static void pointAtItem(QMenu *menu, QAction *item, bool click)
    {
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center()) * ratio();
        programDriver::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                QString::number(at.y())});
        if (click)
            programDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // The pop-up menu's stop item, chosen as a user does: a right click on
    // the main window's title, the pointer on the play-control item, a
    // click on stop in its submenu. The menu runs its own loop until it
    // closes, so the steps are taken from inside it.
    void stopFromTheMenu()
    {
        MenuForm *menus = forms::get<MenuForm>();
        bool chosen = false, busy = false;
        QTimer poll;
        poll.setInterval(100);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (chosen || busy)
                return;
            busy = true;
            if (menus->playControl->isVisible()) {
                pointAtItem(menus->playControl, menus->stop, true);
                chosen = true;
            } else if (menus->menu->isVisible()) {
                pointAtItem(menus->menu, menus->playControl->menuAction(), false);
            }
            busy = false;
        });
        poll.start();
        clickOn(m->title, QStringLiteral("3"));
        QTRY_VERIFY_WITH_TIMEOUT(chosen && !menus->menu->isVisible(), stateWait);
    }

    void key(const QString &keys, Qt::Key last)
    {
        QVERIFY2(programDriver::activate(m), qPrintable(programDriver::activeReport(m)));
        QVERIFY2(programDriver::pressKeys(m_keys, keys, last, stateWait), qPrintable(keys));
    }

    QRect stripOnScreen() const { return screenRead::deviceRect(strip); }
    QRgb textColour() const { return strip->lrc_Text->palette().color(QPalette::WindowText).rgb(); }

    // The strip shows `line` on the screen: its label holds it and the
    // screen shows its letters where the strip lies.
    bool showsLine(const QString &line)
    {
        return QTest::qWaitFor(
            [&] {
                return strip->QWidget::isVisible() && strip->lrc_Text->text() == line && !strip->shownShape().isEmpty()
                       && stripPixelsOf(screenRead::read(stripOnScreen()), textColour()) > 50;
            },
            stateWait);
    }

    // Plays list entry `row` and switches the desktop lyrics on with the
    // main window's switch (a real click) when they are off.
    void playWithStrip(int row)
    {
        list->playList_Item->setListIndex(row);
        list->playThis();
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, m_tracks[row], stateWait);
        strip = forms::get<lrcForm>();
        QTRY_VERIFY_WITH_TIMEOUT(strip->isOK, stateWait);
        if (!strip->isVisible || !strip->lrc_Text->isVisible()) {
            clickOn(m->desktop_Lrc);
            QTRY_VERIFY_WITH_TIMEOUT(strip->isVisible, stateWait);
        }
        QVERIFY2(showsLine(m_lines[row]), qPrintable(strip->lrc_Text->text()));
    }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, true);
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xlogo")).isEmpty())
            QSKIP("ffmpeg or xlogo is not installed (scripts/install-deps --test installs them)");
        if (screenRead::read(QRect(0, 0, 1, 1)).isNull())
            QSKIP("the screen is not a 24-bit TrueColor one");
        QDir().mkpath(QStringLiteral(DQ_TEST_OUTPUT_DIR));
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        app::setExitOverride([](int) {});
        qApp->installEventFilter(&m_keys);
        // Two tracks with a line that fits the screen, one with a line far
        // wider than it; each with its lyrics beside it.
        m_lines = {QStringLiteral("第一首 Harbor one"), QStringLiteral("第二首 Harbor two"),
                   QStringLiteral("滚动的一行 a line that scrolls ").repeated(8)};
        for (int i = 0; i < m_lines.size(); ++i) {
            m_tracks << m_media.filePath(QStringLiteral("strip %1.wav").arg(i));
            QVERIFY(media::writeWav(m_tracks.last(), 60000));
            QFile lrc(m_media.filePath(QStringLiteral("strip %1.lrc").arg(i)));
            QVERIFY(lrc.open(QIODevice::WriteOnly));
            lrc.write(stripLrcEverySecond(m_lines[i]));
        }
        // Another client's window under the strip's place, in colours far
        // from the strip's own.
        const QRect screen = window::screenRect();
        const int height = int(160 / ratio());
        m_below.start(QStringLiteral("xlogo"),
                      {QStringLiteral("-bg"), QStringLiteral("#203c78"), QStringLiteral("-fg"), QStringLiteral("#40b040"),
                       QStringLiteral("-geometry"),
                       QStringLiteral("%1x%2+0+%3").arg(int(screen.width() * ratio())).arg(int(height * ratio()))
                           .arg(int((screen.height() - height) * ratio()))});
        QVERIFY(m_below.waitForStarted(20000));

        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_VERIFY_WITH_TIMEOUT(!forms::startObject() || !forms::startObject()->isVisible(), stateWait);
        list->clear_Entries();
        for (const QString &t : m_tracks)
            list->add_Entry(t);
    }

    void cleanupTestCase()
    {
        close_Music(0);
        m_below.terminate();
        m_below.waitForFinished(5000);
    }

    // The strip and the glyphs it shows lie wholly inside the work area,
    // with no part past the screen's bottom edge.
    void stripInsideTheWorkArea()
    {
        playWithStrip(0);
        const QRect area(window::workArea().topLeft() * ratio(), window::workArea().size() * ratio());
        const programDriver::Window x = programDriver::geometry(strip->winId());
        const QRect placed(x.x, x.y, x.w, x.h);
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("the strip at %1,%2 %3x%4 in the work area %5,%6 %7x%8")
                                                      .arg(x.x).arg(x.y).arg(x.w).arg(x.h).arg(area.x()).arg(area.y())
                                                      .arg(area.width()).arg(area.height())));
        QCOMPARE(placed, stripOnScreen());
        QVERIFY(area.contains(strip->shownShape().boundingRect().translated(placed.topLeft())));
    }

    // A stop from each of its places empties the strip's line on the screen
    // as in the main window, leaving no letter and no key colour there; the
    // next play shows the lyrics again.
    void stopEmptiesTheStrip_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("F4") << QStringLiteral("F4");
        QTest::newRow("main window's stop button") << QStringLiteral("main");
        QTest::newRow("mini window's stop button") << QStringLiteral("mini");
        QTest::newRow("pop-up menu's stop item") << QStringLiteral("menu");
    }
    void stopEmptiesTheStrip()
    {
        QFETCH(QString, stop);
        playWithStrip(0);
        miniForm *mini = nullptr;
        if (stop == QLatin1String("F4")) {
            key(QStringLiteral("F4"), Qt::Key_F4);
        } else if (stop == QLatin1String("main")) {
            clickOn(m->stopButton);
        } else if (stop == QLatin1String("menu")) {
            stopFromTheMenu();
        } else {
            clickOn(m->mini_Button);
            mini = forms::get<miniForm>();
            QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible() && !m->isVisible(), stateWait);
            clickOn(mini->stopButton);
        }
        const auto backToMain = qScopeGuard([&] {
            if (mini && mini->isVisible())
                clickOn(mini->mini_Button);
            QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        });
        QTRY_VERIFY_WITH_TIMEOUT(strip->lrc_Str.isEmpty() && strip->lrc_Text->text().isEmpty(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->lrc_Text->text().isEmpty(), stateWait);
        QImage shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = screenRead::read(stripOnScreen());
                         return strip->shownShape().isEmpty() && stripPixelsOf(shown, textColour()) == 0
                                && stripPixelsOf(shown, stripKeyGrey) == 0;
                     },
                     stateWait),
                 qPrintable(QStringLiteral("after the stop the strip's place shows %1 pixel(s) of its letters' colour, "
                                           "%2 of its colour key")
                                .arg(stripPixelsOf(shown, textColour()))
                                .arg(stripPixelsOf(shown, stripKeyGrey))));

        clickOn(mini ? mini->playButton : m->playButton);
        QVERIFY2(showsLine(m_lines[0]), qPrintable(QStringLiteral("after the next play: \"%1\"").arg(strip->lrc_Text->text())));
    }

    // Frames of the strip, read by another client at 25 a second from
    // before a track change (F6) until the new track's line shows: none of
    // them holds a pixel of the strip's colour key.
    void trackChangeShowsNoColourKey()
    {
        playWithStrip(0);
        FrameGrabber grabber;
        // Its part on the screen (a strip reaching past the screen fails
        // its own test).
        const QRect onScreen = stripOnScreen() & QRect(QPoint(), screenRead::screenSize());
        QVERIFY(grabber.start(onScreen, m_media.filePath(QStringLiteral("change.raw"))));
        QVERIFY2(grabber.waitForFrames(5), "ffmpeg wrote no frames");
        key(QStringLiteral("F6"), Qt::Key_F6);
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, m_tracks[1], stateWait);
        QVERIFY(showsLine(m_lines[1]));
        QVERIFY(grabber.waitForFrames(grabber.framesWritten() + 10));
        grabber.stop();
        const QList<QImage> frames = grabber.frames();
        QVERIFY(frames.size() >= 15);
        QVERIFY2(stripPixelsOf(frames.first(), textColour()) > 50, "the first frame shows no line");
        QVERIFY2(stripPixelsOf(frames.last(), textColour()) > 50, "the last frame shows no line");
        for (int i = 0; i < frames.size(); ++i) {
            const int grey = stripPixelsOf(frames[i], stripKeyGrey);
            if (grey > 0)
                frames[i].save(QStringLiteral(DQ_TEST_OUTPUT_DIR "/strip_key_colour.png"));
            QVERIFY2(grey == 0, qPrintable(QStringLiteral("frame %1 of %2 shows %3 pixel(s) of the colour key")
                                               .arg(i).arg(frames.size()).arg(grey)));
        }
    }

    // A line wider than the screen scrolls over another client's window,
    // with no compositor and with one: each frame another client reads
    // shows one of the pictures the strip put on the screen, whole inside
    // its whole shape (never a new shape over an old picture, nor glyphs
    // cut), and no pixel of the colour key.
    void scrolledFramesAreWhole_data()
    {
        QTest::addColumn<bool>("compositing");
        QTest::addColumn<bool>("madeUnderIt"); // the strip made while the compositor runs
        QTest::newRow("no compositor") << false << false;
        QTest::newRow("xcompmgr starting under the strip") << true << false;
        QTest::newRow("xcompmgr before the strip") << true << true;
    }
    void scrolledFramesAreWhole()
    {
        QFETCH(bool, compositing);
        QFETCH(bool, madeUnderIt);
        QProcess compositor;
        const auto stopCompositing = qScopeGuard([&] { QVERIFY(compositorRun::stop(compositor, stateWait)); });
        if (compositing && !compositorRun::start(compositor, stateWait))
            QSKIP("xcompmgr is not installed or does not start (scripts/install-deps --test installs it)");
        // The program has heard of the compositor.
        QTRY_COMPARE_WITH_TIMEOUT(window::CompositorWatch::instance()->running(), compositing, stateWait);
        if (madeUnderIt)
            forms::unload<lrcForm>();
        playWithStrip(2);
        // The line moves.
        const int left = strip->lrc_Text->x();
        QTRY_VERIFY_WITH_TIMEOUT(strip->lrc_Text->x() != left, stateWait);
        QList<StripShown> shown{{strip->shownPicture(), strip->shownShape()}};
        // Far more than the frames' second and a bit takes, even slowed down
        // many times; a screen's width of pictures each.
        const qsizetype most = 600;
        const QMetaObject::Connection noting = connect(strip, &lrcForm::shown, this, [&] {
            if (shown.size() < most)
                shown.append({strip->shownPicture(), strip->shownShape()});
        });
        const auto stopNoting = qScopeGuard([&] { disconnect(noting); });
        FrameGrabber grabber;
        QVERIFY(grabber.start(stripOnScreen(), m_media.filePath(QStringLiteral("scroll.raw")), 30));
        QVERIFY2(grabber.waitForEnd(), "ffmpeg did not end");
        disconnect(noting);
        const QList<QImage> frames = grabber.frames();
        QCOMPARE(frames.size(), 30);
        QSet<int> matched;
        int k = 0;
        for (int i = 0; i < frames.size(); ++i) {
            // Frames come in order: the match is the picture of this frame's
            // moment or a later one.
            int found = -1;
            for (int j = k; j < shown.size() && found < 0; ++j)
                if (stripFrameShows(frames[i], shown[j]))
                    found = j;
            const int grey = stripPixelsOf(frames[i], stripKeyGrey);
            if (found < 0 || grey > 0)
                frames[i].save(QStringLiteral(DQ_TEST_OUTPUT_DIR "/strip_torn_frame_%1.png")
                                   .arg(compositing ? QStringLiteral("composited") : QStringLiteral("shaped")));
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("frame %1 of %2 shows none of the %3 pictures the strip showed whole")
                                                .arg(i).arg(frames.size()).arg(shown.size() - k)));
            QVERIFY2(grey == 0, qPrintable(QStringLiteral("frame %1 of %2 shows %3 pixel(s) of the colour key")
                                               .arg(i).arg(frames.size()).arg(grey)));
            k = found;
            matched.insert(found);
        }
        QVERIFY2(matched.size() >= 3, "the line did not move while the frames were read");
    }
};

QTEST_MAIN(tst_strip_program)
#include "tst_strip_program.moc"
