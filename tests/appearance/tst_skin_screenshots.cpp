// Each skinned window shown on the X screen over a full-screen backdrop of
// one known colour and grabbed from the screen into a PNG in the test output
// folder (skins/<window>[-<suffix>].png, for a person to look at). The grab
// shows the backdrop exactly where the window's body is not (its corners),
// the window where it is, and never the key grey. The same test runs again
// with QT_SCALE_FACTOR=2 (suffix "2x").
#include "appearance/skinSet.h"
#include "core/Form.h"
#include "lyrics/doLrcForm.h"
#include "playback/Main.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/playInfo_Form.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "app/windowList.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

const QColor backdropColour(0xff, 0x00, 0xff);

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

bool nearKey(QRgb c)
{
    return qAbs(qRed(c) - 0xC7) <= 3 && qAbs(qGreen(c) - 0xC7) <= 3 && qAbs(qBlue(c) - 0xC7) <= 3;
}

bool isBackdrop(QRgb c)
{
    return qAbs(qRed(c) - 0xff) <= 2 && qGreen(c) <= 2 && qAbs(qBlue(c) - 0xff) <= 2;
}

} // namespace

class tst_skin_screenshots : public QObject
{
    Q_OBJECT

    Backdrop *backdrop = nullptr;

private slots:
    void initTestCase()
    {
        skin_Set_All();
        backdrop = new Backdrop;
        backdrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(backdrop));
        QDir().mkpath(QStringLiteral(DQ_TEST_OUTPUT_DIR "/skins"));
    }
    void cleanupTestCase() { delete backdrop; }

    void window_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"Main", "playList_Form", "listControl_Form", "playInfo_Form", "doLrcForm",
                                 "check_SoundDriver_Form", "another_PlayInfo_Form"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void window()
    {
        QFETCH(QString, name);
        Form *f = nullptr;
        for (Form *candidate : forms::all())
            if (QLatin1String(candidate->metaObject()->className()) == name)
                f = candidate;
        QVERIFY(f);
        f->move(40, 40);
        f->show();
        f->raise();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QScreen *screen = f->screen();
        const qreal ratio = screen->devicePixelRatio();
        const QRect area = f->frameGeometry();
        // The X server draws the window asynchronously: grab until the
        // window's own pixels are there (its centre is not the backdrop).
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(
            (shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage()
                        .convertToFormat(QImage::Format_RGB32),
             !isBackdrop(shot.pixel(shot.width() / 2, shot.height() / 2))),
            20000);
        const QString suffix = qEnvironmentVariable("DQ_SHOT_SUFFIX");
        const QString file = QStringLiteral(DQ_TEST_OUTPUT_DIR "/skins/%1%2.png")
                                 .arg(name, suffix.isEmpty() ? QString() : QLatin1Char('-') + suffix);
        QVERIFY(shot.save(file));

        // Backdrop exactly outside the window's shape, the window inside it.
        const QRegion shape = f->mask().isEmpty() ? QRegion(f->rect()) : f->mask();
        int outside = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb c = shot.pixel(x, y);
                QVERIFY2(!nearKey(c), qPrintable(QStringLiteral("key grey visible at %1,%2").arg(x).arg(y)));
                const QPoint logical(int(x / ratio), int(y / ratio));
                if (!shape.contains(logical)) {
                    ++outside;
                    QVERIFY2(isBackdrop(c), qPrintable(QStringLiteral("no backdrop at %1,%2").arg(x).arg(y)));
                }
            }
        // The corners are see-through, the body is not.
        QVERIFY(outside > 0);
        QVERIFY(!isBackdrop(shot.pixel(int(20 * ratio), int(shot.height() / 2))));
        f->hide();
    }
};

QTEST_MAIN(tst_skin_screenshots)
#include "tst_skin_screenshots.moc"
