// Each skinned window shown on the X screen over a full-screen backdrop of
// one known colour and grabbed from the screen into a PNG in the test output
// folder (skins/<window>[-<suffix>].png, for a person to look at). The grab
// shows the backdrop exactly where the window's body is not (its corners),
// the window where it is, and never the key grey. The same test runs again
// with QT_SCALE_FACTOR=2 (suffix "2x"). The video window has no see-through
// part; it is grabbed playing the fixture clip.
#include "app/engineLinks.h"
#include "appearance/language_Set_Table.h"
#include "appearance/skinSet.h"
#include "core/Form.h"
#include "core/publciParameter.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "playback/VideoScreen_Form.h"
#include "engine/player.h"
#include "lyrics/doLrcForm.h"
#include "playback/Main.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/playInfo_Form.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "app/windowList.h"
#include "support/screenRead.h"
#include "support/stateWait.h"

#include <QDir>
#include <QScopeGuard>
#include <algorithm>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

const QColor backdropColour(0xff, 0x00, 0xff);

bool isBackdrop(QRgb c)
{
    return qAbs(qRed(c) - 0xff) <= 2 && qGreen(c) <= 2 && qAbs(qBlue(c) - 0xff) <= 2;
}

class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), backdropColour); }
};

bool isKey(const QImage &img, int x, int y)
{
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && (img.pixel(x, y) & 0xFFFFFF) == 0xC7C7C7;
}

// A key pixel the colour key failed to cut out comes as an area; a lone grey
// pixel is antialiased text. Looks for a 3 x 3 block of the key colour.
bool keyBlockAt(const QImage &img, int x, int y)
{
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
            if (!isKey(img, x + dx, y + dy))
                return false;
    return true;
}

QImage grab(QScreen *screen, const QRect &area)
{
    return screenRead::readLogical(area, screen->devicePixelRatio());
}

bool allBackdrop(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!isBackdrop(img.pixel(x, y)))
                return false;
    return true;
}

} // namespace

class tst_skin_screenshots : public QObject
{
    Q_OBJECT

    Backdrop *backdrop = nullptr;

private slots:
    void initTestCase()
    {
        engineLinks::install();
        mci::setAudioOutput(QStringLiteral("null"));
        // A video's open starts a renderer, which a loaded machine is slow to do.
        mci::setOpenTimeout(stateWait);
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        // As at start-up: the skin, then the windows' texts; each window
        // takes both as it is first opened.
        windowList::install();
        skin_Set_All();
        language_Set_All();
        backdrop = new Backdrop;
        backdrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(backdrop, stateWait));
        QDir().mkpath(QStringLiteral(DQ_TEST_OUTPUT_DIR "/skins"));
    }
    void cleanupTestCase() { delete backdrop; }

    void window_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"Main", "miniForm", "playList_Form", "playSetForm", "aboutForm", "listControl_Form",
                                 "playInfo_Form", "doLrcForm", "check_SoundDriver_Form", "search_Lrc_Internet_Form",
                                 "search_Song_Internet_Form", "another_PlayInfo_Form", "welcomeForm",
                                 "VideoScreen_Form"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void window()
    {
        QFETCH(QString, name);
        const bool video = name == QLatin1String("VideoScreen_Form");
        if (video) {
            // The player shows the window itself once the picture is placed.
            videoInterface_Value = 1;
            isAutoPlay_Value = 1; // the clip's end starts nothing else
            QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4")));
            QVERIFY(play_Music());
            QTRY_VERIFY_WITH_TIMEOUT(forms::existing<VideoScreen_Form>() &&
                                         forms::existing<VideoScreen_Form>()->isVisible(),
                                     30000);
        }
        Form *f = qobject_cast<Form *>(textTable::form(name));
        QVERIFY(f);
        f->move(40, 40);
        QScreen *screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen->devicePixelRatio();
        f->show();
        f->raise();
        // A window may place itself (beside the main window ...): grab it
        // where it is. Afterwards it goes, and its place is backdrop again
        // before the next window comes, so a grab never shows a stale window.
        const auto gone = qScopeGuard([f, screen, video] {
            const QRect was = f->geometry() & screen->geometry();
            if (video) {
                close_Music(0); // may unload the window
                if (VideoScreen_Form *still = forms::existing<VideoScreen_Form>())
                    still->hide();
            } else {
                f->hide();
            }
            QTRY_VERIFY_WITH_TIMEOUT(allBackdrop(grab(screen, was)), 20000);
        });
        QVERIFY(QTest::qWaitForWindowExposed(f, stateWait));
        // At twice the scale the screen is 640 x 512: a wide window reaches
        // past its edge, and only its part on the screen can be grabbed.
        const QRect area = f->geometry() & screen->geometry();
        const QPoint offset = area.topLeft() - f->geometry().topLeft(); // of the grab in the window
        QVERIFY(area.width() > 100 && area.height() > 30);
        // The X server draws asynchronously: grab until the body is drawn.
        const QRegion shape = f->mask().isEmpty() ? QRegion(f->rect()) : f->mask();
        QList<QPoint> body;
        for (QPoint p : {f->rect().center(), QPoint(20, f->height() / 2), QPoint(f->width() - 20, f->height() / 2),
                         QPoint(f->width() / 2, 12)})
            if (area.contains(f->geometry().topLeft() + p))
                body << p - offset;
        QVERIFY(!body.isEmpty());
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT((shot = grab(screen, area), std::all_of(body.begin(), body.end(), [&](QPoint p) {
                                      return !isBackdrop(shot.pixel(int(p.x() * ratio), int(p.y() * ratio)));
                                  })),
                                 20000);
        const QString suffix = qEnvironmentVariable("DQ_SHOT_SUFFIX");
        const QString file = QStringLiteral(DQ_TEST_OUTPUT_DIR "/skins/%1%2.png")
                                 .arg(name, suffix.isEmpty() ? QString() : QLatin1Char('-') + suffix);
        QVERIFY(shot.save(file));

        // Backdrop exactly outside the window's shape, the window inside it.
        // The messages are made only for a pixel that fails: Qt Test builds
        // a QVERIFY2's message even when the check holds, which per pixel
        // was most of this test's time.
        int outside = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb c = shot.pixel(x, y);
                if (keyBlockAt(shot, x, y))
                    QFAIL(qPrintable(QStringLiteral("key grey visible at %1,%2").arg(x).arg(y)));
                const QPoint logical = offset + QPoint(int(x / ratio), int(y / ratio));
                if (!shape.contains(logical)) {
                    ++outside;
                    if (!isBackdrop(c))
                        QFAIL(qPrintable(QStringLiteral("no backdrop at %1,%2").arg(x).arg(y)));
                }
            }
        // The corners are see-through; the video window is a plain rectangle.
        QCOMPARE(outside > 0, !video);
    }
};

QTEST_MAIN(tst_skin_screenshots)
#include "tst_skin_screenshots.moc"
