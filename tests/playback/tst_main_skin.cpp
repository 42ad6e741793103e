// The built-in skin and the main window's look: exact picture sizes, the
// colour key only where the window is see-through, the layout the skin pass
// computes, the hand cursor, and the main window's texts per language.
#include "app/engineLinks.h"
#include "app/windowList.h"
#include "appearance/language_Set_Main.h"
#include "appearance/skin.h"
#include "appearance/skinSet.h"
#include "core/publciParameter.h"
#include "platform/units.h"
#include "playback/Main.h"

#include <QBitmap>
#include <QTest>

// Qt Test class for the built-in skin and the main window's look; initTestCase runs the skin pass
// once, and every later slot reads the pictures, backgrounds and windows that pass produced,
// mostly the main window fetched through forms::get<Main>(). The private isKey helper masks off
// the alpha byte and compares only the red, green and blue bytes with the colour key, so a
// key-coloured pixel counts whatever its alpha.
class tst_main_skin : public QObject
{
    Q_OBJECT

    static bool isKey(QRgb c) { return (c & 0xFFFFFF) == 0xC7C7C7; }

private slots:
    void initTestCase()
    {
        // Engine links go in before the skin pass, since every slot below relies on both.
        engineLinks::install();
        // The single skin pass for the whole run: no slot repeats it, so each test sees the
        // windows as this call left them.
        skin_Set_All();
    }

    // The pass dresses the windows that exist and brings none to life: the
    // others are dressed when they are first opened, and come up hidden.
    void skinPass_createsNoWindow()
    {
        // Class names of windows that are only dressed when first opened, so none of them may
        // exist yet after the pass.
        const QStringList later = {"welcomeForm", "miniForm", "listControl_Form", "doLrcForm",
                                   "another_PlayInfo_Form", "VideoScreen_Form"};
        // Slots run in declaration order, so this runs before any later test asks forms::get for a
        // window and brings it to life.
        for (Form *f : forms::all()) {
            QVERIFY2(!f->isVisible(), f->metaObject()->className());
            QVERIFY2(!later.contains(QLatin1String(f->metaObject()->className())), f->metaObject()->className());
        }
    }

    // One row per picture whose exact size other windows copy; the row name is the picture name.
    void pictures_haveTheirLayoutSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // The sizes other windows copy from the main window's controls.
        const QList<QPair<const char *, QSize>> rows = {
            {"title_ICO", {256, 256}},  {"closeButton", {20, 20}}, {"mini_Button", {20, 20}},
            {"playButton", {27, 23}},   {"pauseButton", {27, 23}}, {"stopButton", {31, 23}},
            {"upButton", {35, 23}},     {"nextButton", {34, 23}},  {"Volume_ICO", {24, 23}},
            {"openFile_Button", {24, 23}}, {"AudioSource_H", {35, 16}}, {"AudioSource_L", {35, 16}},
            {"AudioSource_R", {35, 16}}, {"videoScreen_Button", {16, 16}}, {"hand_cursor", {32, 32}},
            {"Main_BG", {283, 385}},    {"playInfo_BG", {454, 456}}, {"check_SoundDriver_BG", {453, 385}},
        };
        for (const auto &r : rows)
            QTest::newRow(r.first) << QString::fromLatin1(r.first) << r.second;
    }
    // A null image fails with the picture's name before any size is compared, so an unknown name
    // is reported as such.
    void pictures_haveTheirLayoutSize()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage img = skin::picture(name);
        QVERIFY2(!img.isNull(), qPrintable(name));
        QCOMPARE(img.size(), size);
    }

    void pictures_neverShowTheKeyColour()
    {
        for (const QString &name : skin::pictureNames()) {
            // Converting to ARGB32 makes pixel() return a real alpha byte for every source format.
            const QImage img = skin::picture(name).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!img.isNull(), qPrintable(name));
            int drawn = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb c = img.pixel(x, y);
                    // Fully transparent pixels are skipped; a key-coloured pixel fails only when
                    // fully opaque, so a half-transparent one passes.
                    if (qAlpha(c) == 0)
                        continue;
                    ++drawn;
                    // The message only for a pixel that fails (QVERIFY2
                    // would make one for every pixel).
                    if (qAlpha(c) == 255 && isKey(c))
                        QFAIL(qPrintable(QStringLiteral("%1 at %2,%3").arg(name).arg(x).arg(y)));
                }
            // At least a tenth of the picture must be drawn: a 20 by 20 button needs more than 400
            // / 10 = 40 non-transparent pixels.
            QVERIFY2(drawn > img.width() * img.height() / 10, qPrintable(name + " is nearly empty"));
        }
    }

    // Both backgrounds must carry the key at two opposite corners, between 5 and 199 key pixels in
    // all, and none on a 7-pixel grid kept 10 pixels from each edge.
    void windowBackgrounds_areSeeThroughOnlyAtTheCorners()
    {
        for (const char *name : {"playInfo_BG", "check_SoundDriver_BG"}) {
            const QImage bg = skin::windowBackground(QLatin1String(name));
            QVERIFY2(isKey(bg.pixel(0, 0)) && isKey(bg.pixel(bg.width() - 1, bg.height() - 1)), name);
            int keyed = 0;
            for (int y = 0; y < bg.height(); ++y)
                for (int x = 0; x < bg.width(); ++x)
                    keyed += isKey(bg.pixel(x, y));
            // Only the rounded corners: a few dozen pixels, nothing inside the body.
            QVERIFY2(keyed > 4 && keyed < 200, qPrintable(QStringLiteral("%1: %2").arg(name).arg(keyed)));
            // For the 454-wide playInfo_BG the grid's x runs 10, 17, 24 and on while below 444, so
            // the body is sampled without touching the rounded corners.
            for (int x = 10; x < bg.width() - 10; x += 7)
                for (int y = 10; y < bg.height() - 10; y += 7)
                    QVERIFY2(!isKey(bg.pixel(x, y)), name);
        }
    }

    void windowIcon_hasTenSizes()
    {
        const QList<QSize> sizes = skin::windowIcon().availableSizes();
        // Exactly ten sizes; only the smallest-named and largest-named are checked by value.
        QCOMPARE(sizes.size(), 10);
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(256, 256)));
    }

    void handCursor_pointsWithItsFingertip()
    {
        const QCursor c = skin::handCursor();
        QCOMPARE(c.shape(), Qt::BitmapCursor);
        // Every clickable control in skinPass_handCursorOnClickableControlsOnly is matched against
        // this same hot spot.
        QCOMPARE(c.hotSpot(), QPoint(6, 0));
        QCOMPARE(c.pixmap().size(), QSize(32, 32));
        // The hot spot lies on the drawn fingertip, not on empty space.
        const QImage img = c.pixmap().toImage();
        // The pixel one row below the hot spot must have some alpha, so the point lies on the
        // drawn finger.
        QVERIFY(qAlpha(img.pixel(6, 1)) > 0);
    }

    // Holes of the colour key are only outside the window body: every
    // control sits on the opaque part, where it can be seen and clicked.
    void background_keyOnlyOutsideTheBody()
    {
        Main *m = forms::get<Main>();
        const QImage bg = m->picture();
        QCOMPARE(bg.size(), QSize(283, 385));
        QVERIFY(isKey(bg.pixel(0, 0)));
        QVERIFY(isKey(bg.pixel(282, 384)));
        // The window's mask is its clickable, visible shape; controls are checked against it one
        // way and key pixels the other.
        const QRegion body = m->mask();
        QVERIFY(!body.isEmpty());
        for (QWidget *w : m->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QTimer *>(w) || w->geometry().isEmpty())
                continue;
            // Any part of a direct child's rectangle outside the mask would be cut away, so the
            // difference must be empty; children with an empty geometry are skipped.
            const QRegion outside = QRegion(w->geometry()) - body;
            QVERIFY2(outside.isEmpty(), qPrintable(w->objectName() + " is partly see-through"));
        }
        // The reverse check: every key pixel in the background must fall outside the mask.
        for (int y = 0; y < bg.height(); ++y)
            for (int x = 0; x < bg.width(); ++x)
                if (isKey(bg.pixel(x, y)))
                    QVERIFY2(!body.contains(QPoint(x, y)), "a key pixel stays in the window shape");
    }

    void skinPass_placesTheMainWindowControls()
    {
        Main *m = forms::get<Main>();
        // Progress fill inside its bar.
        QCOMPARE(twips::width(m->load_Played), 15.0);
        QCOMPARE(twips::left(m->load_Played), twips::left(m->load_Played_BG) + 60);
        QCOMPARE(twips::top(m->load_Played), 1960.0);
        QCOMPARE(twips::height(m->load_Played), 185.0);
        // Window buttons right to left from the close button, all at Top 0.
        QCOMPARE(twips::left(m->closeButton), 3840.0);
        QCOMPARE(twips::left(m->mini_Button), 3540.0);
        QCOMPARE(twips::left(m->minimizeButton), 3240.0);
        QCOMPARE(twips::top(m->minimizeButton), 0.0);
        // Channel icons on one place.
        QCOMPARE(m->AudioSource_L->pos(), m->AudioSource_H->pos());
        QCOMPARE(m->AudioSource_R->pos(), m->AudioSource_H->pos());
        // Unstretched images took their picture's size.
        QCOMPARE(m->stopButton->size(), QSize(31, 23));
        // 510 twips is the 34-pixel width of nextButton's picture at 15 twips a pixel.
        QCOMPARE(twips::width(m->nextButton), 510.0);
    }

    void skinPass_handCursorOnClickableControlsOnly()
    {
        Main *m = forms::get<Main>();
        // Every control listed here must carry the skin's hand cursor; the window buttons, title
        // icon and title keep the arrow.
        const QList<QWidget *> hands = {
            m->playButton, m->Volume_ICO, m->Volume_Set_BG, m->load_Played_BG, m->nextButton,
            m->pauseButton, m->stopButton, m->upButton, m->openFile_Button, m->desktop_Lrc,
            m->playInfo, m->AudioSource_H, m->AudioSource_R, m->AudioSource_L, m->song_GoTo_List,
            m->do_Lrc, m->check_SoundDriver, m->search_Lrc_Internet, m->search_Song_Internet,
            m->videoScreen_Button, m->playSet_Button, m->playListButton, m->CopyRight_ICO, m->welcome};
        for (QWidget *w : hands)
            QVERIFY2(w->cursor().shape() == Qt::BitmapCursor && w->cursor().hotSpot() == QPoint(6, 0),
                     qPrintable(w->objectName()));
        for (QWidget *w : QList<QWidget *>{m->closeButton, m->minimizeButton, m->mini_Button, m->title_ICO, m->title})
            QVERIFY2(w->cursor().shape() == Qt::ArrowCursor, qPrintable(w->objectName()));
    }

    void titleTop_centresOnTheBand_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("top");
        // The rows fit top = (400 − height) / 2 rounded half to even: 255 gives 72.5, rounded to
        // 72; 285 gives 57.5, rounded to 58; 300 gives exactly 50.
        QTest::newRow("255 ties to even 72") << 255 << 72;
        QTest::newRow("285 ties to even 58") << 285 << 58;
        QTest::newRow("315 ties to even 42") << 315 << 42;
        QTest::newRow("300 exact") << 300 << 50;
        QTest::newRow("taller than the band") << 400 << 0;
    }
    void titleTop_centresOnTheBand()
    {
        QFETCH(int, height);
        QFETCH(int, top);
        const qint16 h = qint16(height);
        QCOMPARE(int(title_Top(h)), top);
        // The left edge does not depend on the height in any row.
        QCOMPARE(int(title_Left()), 500);
    }

    void languages_data()
    {
        // Language codes 0 to 3; the caption differs between English and French only by the space
        // inside the product name.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("pauseTip");
        QTest::addColumn<QString>("aboutTip");
        QTest::addColumn<QString>("welcome");
        QTest::newRow("Chinese") << 0 << u"青禾乐匣 2011"_qs << u"暂停(F3)"_qs << u"关于(F12)"_qs << u"欢迎使用青禾乐匣"_qs;
        QTest::newRow("English, no space") << 1 << u"DQ SoundHarbor 2011"_qs << u"Puase(F3)"_qs << u"About(F12)"_qs
                                           << u"Welcome to DQ Sound Harbor"_qs;
        QTest::newRow("French, with space") << 2 << u"DQ Sound Harbor 2011"_qs << u"Suspension(F3)"_qs
                                            << u"Concernant(F12)"_qs << u"Bienvenue sur DQ Sound Harbor"_qs;
        QTest::newRow("Japanese") << 3 << u"青禾乐匣 2011"_qs << u"サスペンション(F3)"_qs << u"?に関して(F12)"_qs
                                  << u"ようこそ青禾乐匣"_qs;
    }
    void languages()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, pauseTip);
        QFETCH(QString, aboutTip);
        QFETCH(QString, welcome);
        Main *m = forms::get<Main>();
        // language_Set_Main reads now_Language, so the code is set first.
        now_Language = language;
        language_Set_Main();
        QCOMPARE(m->Caption(), caption);
        QCOMPARE(m->title->caption(), caption);
        QCOMPARE(m->pauseButton->toolTip(), pauseTip);
        QCOMPARE(m->CopyRight_ICO->toolTip(), aboutTip);
        QCOMPARE(m->playInfo_Show->caption(), welcome);
        // Only checks that the video button got some tooltip, without pinning its text.
        QVERIFY(!m->videoScreen_Button->toolTip().isEmpty());
    }

    void language_outsideTheFourKeepsTheTexts()
    {
        Main *m = forms::get<Main>();
        // English is applied first, so any unchanged texts below are known to be English.
        now_Language = 1;
        language_Set_Main();
        // Codes outside 0 to 3, negative or large, must leave the English title and tooltips as
        // they were.
        for (int code : {-1, 4, 99}) {
            now_Language = code;
            language_Set_Main();
            QCOMPARE(m->title->caption(), u"DQ SoundHarbor 2011"_qs);
            QCOMPARE(m->stopButton->toolTip(), u"Stop(F4)"_qs);
        }
    }
};

// Builds the application object and runs the slots in declaration order, which the first skin test
// relies on.
QTEST_MAIN(tst_main_skin)
#include "tst_main_skin.moc"
