// The skin pass on real windows under X: the standard title bar and the
// designed places it keeps, pictures shared with their source (one
// rendering), exactly the listed controls with the hand cursor, the video
// window's close image at its current right edge, the mini window's rows
// and fills, and the news panel's tabs and frames, and the windows the skin
// knows only by name.
#include "app/windowList.h"
#include "appearance/aboutForm.h"
#include "appearance/language_Set_Table.h"
#include "appearance/skin.h"
#include "appearance/skinSet.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "lyrics/doLrcForm.h"
#include "online/welcomeForm.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/playInfo_Form.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QFrame>
#include <QGroupBox>
#include <QMap>
#include <QSet>
#include <QTest>

namespace {

// A control counts as having the hand only when its cursor was set on it directly (WA_SetCursor,
// so a cursor inherited from a parent does not count), is a bitmap cursor with the (6, 0) hot
// spot, and draws from the same pixmap skin::handCursor() returns, compared by cache key rather
// than by pixels.
bool hasHand(const QWidget *w)
{
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::BitmapCursor &&
           w->cursor().hotSpot() == QPoint(6, 0) &&
           w->cursor().pixmap().cacheKey() == skin::handCursor().pixmap().cacheKey();
}

// findChildren searches at every depth, so nested controls count too; callers compare the result
// with an exact set, so one extra hand fails a test as surely as one missing.
QSet<const QWidget *> handsOf(const QWidget *window)
{
    QSet<const QWidget *> out;
    for (const QWidget *w : window->findChildren<QWidget *>())
        if (hasHand(w))
            out.insert(w);
    return out;
}

// Reads a control's place in twips through the twips helpers, so expectations are written in the
// forms' design units rather than in pixels.
QRectF twipsRect(const QWidget *w)
{
    return {twips::left(w), twips::top(w), twips::width(w), twips::height(w)};
}

// Gives the identity of the picture a control shows: its cache key for an Image or a PictureBox,
// and 0 both for a null picture and for any other kind of widget. Two controls with the same
// nonzero key share one rendering rather than merely looking alike.
qint64 keyOf(const QWidget *w)
{
    if (auto *img = qobject_cast<const Image *>(w))
        return img->picture().isNull() ? 0 : img->picture().cacheKey();
    if (auto *box = qobject_cast<const PictureBox *>(w))
        return box->picture().isNull() ? 0 : box->picture().cacheKey();
    return 0;
}

// A control of the window: the one it has of that name (once the real
// window carries it), else a new one at the given place.
template <class T>
T *put(QWidget *parent, const QString &name, double l, double t, double w, double h)
{
    // Searches the whole top-level window, not only `parent`, so a control the real form already
    // has under that name is returned as it is: its geometry is not touched, and l, t, w, h apply
    // only to a new control.
    if (auto *existing = parent->window()->findChild<T *>(name))
        return existing;
    auto *c = new T(parent);
    c->setObjectName(name);
    twips::move(c, l, t, w, h);
    return c;
}

// The loaded window of that form name.
Form *loaded(const char *formName)
{
    // A form matches by object name or by class name, so it is found even when its objectName
    // differs from its class. Returns null when nothing is loaded; it never creates a window.
    for (Form *f : forms::all())
        if (f->objectName() == QLatin1String(formName) || QLatin1String(f->metaObject()->className()) == formName)
            return f;
    return nullptr;
}

// The window of that form name, opened (and so skinned) when it is not yet.
Form *opened(const char *formName)
{
    if (Form *f = loaded(formName))
        return f;
    // qobject_cast yields null when textTable::form returns null or something that is not a Form,
    // so callers check the result with QVERIFY.
    return qobject_cast<Form *>(textTable::form(QLatin1String(formName)));
}

// The standard title bar's three controls, with a title label of `titleHeight`.
void titleBar(QWidget *f, double titleHeight, double closeLeft)
{
    // These starting places differ from the ones checkStandardTitleBar expects (icon at 100, 50,
    // 300 x 300; title left 500), so a pass shows that the skin moved them. This holds only for
    // controls put creates here.
    put<Image>(f, "title_ICO", 0, 0, 600, 600);
    Label *title = put<Label>(f, "title", 900, 0, 2000, titleHeight);
    title->setCaption(QStringLiteral("标题"));
    // Designed at 375 x 315, so an unstretched close visibly changes to the picture's 300 x 300
    // after the pass.
    put<Image>(f, "close", closeLeft, 0, 375, 315);
}

QWidget *named(const QWidget *f, const char *name)
{
    return f->findChild<QWidget *>(QLatin1String(name));
}

// The named control, made (or named, when the window has it under another
// name) when the window does not carry it yet.
template <class T>
T *ensure(QWidget *window, QWidget *parent, const char *name, T *existing, double l, double t, double w, double h)
{
    // Preference order: any control already named `name` in the window, then the form's own member
    // `existing` renamed to `name`, then a new control. The rename lets the skin procedure, which
    // looks controls up by name, reach the form's member instead of a duplicate.
    if (auto *c = window->findChild<T *>(QLatin1String(name)))
        return c;
    if (existing) {
        existing->setObjectName(QLatin1String(name));
        return existing;
    }
    return put<T>(parent, QLatin1String(name), l, t, w, h);
}

} // namespace

// The slots share the windows that earlier slots leave behind. The full skin pass runs once in
// initTestCase, and later slots arrange controls and then call a single window's procedure again.
class tst_skin_windows : public QObject
{
    Q_OBJECT

    Main *m = nullptr;

    // The standard bar: a stretched icon at 100, 50, 300 x 300 showing the main window's
    // title_ICO; the title at left 500 with a top from title_Top; the close image showing the main
    // window's closeButton at the given Left.
    void checkStandardTitleBar(const QWidget *title_ICO, const QWidget *title, const QWidget *close, double closeLeft)
    {
        QCOMPARE(twipsRect(title_ICO), QRectF(100, 50, 300, 300));
        QVERIFY(static_cast<const Image *>(title_ICO)->stretch());
        QCOMPARE(keyOf(title_ICO), m->title_ICO->picture().cacheKey());
        // Font metrics differ between systems: the label is centred on the
        // band for whatever height it has.
        const qint16 h = qint16(qRound(twips::height(title)));
        QCOMPARE(twips::top(title), double(title_Top(h)));
        QCOMPARE(twips::left(title), 500.0);
        QCOMPARE(keyOf(close), m->closeButton->picture().cacheKey());
        // The close image keeps its designed Left; unless its design
        // stretches it, it takes the picture's 300 x 300.
        QCOMPARE(twips::left(close), closeLeft);
        if (!static_cast<const Image *>(close)->stretch())
            QCOMPARE(twipsRect(close).size(), QSizeF(300, 300));
    }

private slots:
    // Installs the window list and runs the whole skin pass once before the main window is
    // fetched; every slot below starts from the state this pass leaves.
    void initTestCase()
    {
        windowList::install();
        skin_Set_All();
        m = forms::get<Main>();
    }

    // The windows that exist skinned by the pass: title bar, the close
    // image's designed Left kept, and exactly the listed hand cursors.
    void existingWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("playList_Form") << "playList_Form";
        QTest::newRow("listControl_Form") << "listControl_Form";
        QTest::newRow("playInfo_Form") << "playInfo_Form";
        QTest::newRow("doLrcForm") << "doLrcForm";
        QTest::newRow("check_SoundDriver_Form") << "check_SoundDriver_Form";
        QTest::newRow("another_PlayInfo_Form") << "another_PlayInfo_Form";
    }
    void existingWindows()
    {
        QFETCH(QString, window);
        struct Expect {
            Form *form;
            QWidget *title_ICO, *title, *close;
            double closeLeft;
            QList<QWidget *> hands;
        };
        // Zero-initialised; every row not named in an earlier branch falls into the final else and
        // is checked as another_PlayInfo_Form.
        Expect e{};
        if (window == "playList_Form") {
            auto *f = forms::get<playList_Form>();
            // The playlist's hand set is empty: unlike the other windows, its close image is not
            // expected to carry the hand.
            e = {f, f->title_ICO, f->title, f->close, 6360, {}};
        } else if (window == "listControl_Form") {
            auto *f = forms::get<listControl_Form>();
            e = {f, f->title_ICO, f->title, f->close, 5280, {f->close}};
        } else if (window == "playInfo_Form") {
            auto *f = forms::get<playInfo_Form>();
            e = {f, f->title_ICO, f->title, f->close, 6410, {f->close, f->openLrcFile}};
        } else if (window == "doLrcForm") {
            auto *f = forms::get<doLrcForm>();
            e = {f, f->title_ICO, f->title, f->close, 6890,
                 {f->close, f->list_Load, f->openFile_Button, f->addTime_Label_Button, f->delTime_Label_Button,
                  f->save_Button, f->anotherSave_Button}};
        } else if (window == "check_SoundDriver_Form") {
            auto *f = forms::get<check_SoundDriver_Form>();
            e = {f, f->title_ICO, f->title, f->close, 6360, {f->close}};
        } else {
            auto *f = forms::get<another_PlayInfo_Form>();
            e = {f, f->title_ICO, f->title, f->close, 5090, {f->close}};
        }
        // The check runs while the window is still hidden, so the skin pass must have worked on a
        // form that was never shown.
        QVERIFY(!e.form->isVisible());
        checkStandardTitleBar(e.title_ICO, e.title, e.close, e.closeLeft);
        QCOMPARE(handsOf(e.form), QSet<const QWidget *>(e.hands.begin(), e.hands.end()));
        // Every skinned window has its background, cut to its body.
        QVERIFY(!e.form->picture().isNull());
        // The background must match the form's size exactly, and the mask must leave out the
        // top-left pixel, so the window's body is cut from its full rectangle.
        QCOMPARE(e.form->picture().size(), e.form->size());
        QVERIFY(!e.form->mask().isEmpty());
        QVERIFY(!e.form->mask().contains(QPoint(0, 0)));
    }

    void playlist_reloadImageAgainstTheCloseImage()
    {
        auto *f = forms::get<playList_Form>();
        // The reload image sits 300 twips left of the playlist's close at 6360 (6360 - 300 =
        // 6060), the same width the close takes after the pass.
        QCOMPARE(twipsRect(f->afresh_Load), QRectF(6060, 0, 300, 315));
        QCOMPARE(f->windowIcon().cacheKey(), m->windowIcon().cacheKey());
    }

    // One rendering for each picture: the receiver shows its source's data.
    void sharedPictures()
    {
        auto *list = forms::get<playList_Form>();
        auto *lrc = forms::get<doLrcForm>();
        auto *info = forms::get<playInfo_Form>();
        const QList<QPair<QWidget *, QWidget *>> pairs = {
            {lrc->P1, list->P1}, {lrc->P2, list->P2}, {lrc->P3, list->P3},
            {info->openLrcFile, m->openFile_Button}, {list->close, m->closeButton},
        };
        for (const auto &p : pairs) {
            // The source key is checked first so that two null pictures, both keyed 0, cannot pass
            // as shared.
            QVERIFY(keyOf(p.second) != 0);
            QCOMPARE(keyOf(p.first), keyOf(p.second));
        }
        QCOMPARE(skin::picture(QStringLiteral("closeButton")).cacheKey(), m->closeButton->picture().cacheKey());
        // P4 gets a black background colour instead of a picture.
        QCOMPARE(lrc->P4->backColor(), QColor(Qt::black));
        // An unstretched image took the picture's size at once (the close
        // image was designed 375 x 315).
        QCOMPARE(twipsRect(list->close).size(), QSizeF(300, 300));
    }

    void mini_rowsFillsAndCursors()
    {
        // The mini window is reached by name; put makes each control below only when the real form
        // lacks it.
        Form *f = opened("miniForm");
        QVERIFY(f);
        Image *title_ICO = put<Image>(f, "title_ICO", 120, 120, 480, 480);
        title_ICO->setStretch(true);
        Image *bar = put<Image>(f, "load_Played_BG", 7080, 75, 2415, 135);
        bar->setStretch(true);
        put<Shape>(f, "load_Played", 7080, 75, 0, 135);
        Image *volumeBar = put<Image>(f, "Volume_Set_BG", 7920, 360, 1335, 200);
        put<Shape>(f, "Volume_Set", 7920, 360, 600, 200)->setFillColor(Qt::red);
        // All five transport images start on one spot, 100 x 100, so the distinct places expected
        // after the pass can only come from the skin.
        for (const char *name : {"playButton", "pauseButton", "stopButton", "upButton", "nextButton"})
            put<Image>(f, QLatin1String(name), 5400, 300, 100, 100);
        put<Image>(f, "Volume_ICO", 7440, 0, 100, 100);
        put<Image>(f, "mini_Button", 0, 0, 100, 100);
        put<Image>(f, "close", 10080, 0, 375, 315);
        put<Image>(f, "auto_Hide_Lock_True", 9480, 0, 240, 240);
        put<Image>(f, "auto_Hide_Lock_False", 9480, 360, 240, 240);
        put<Image>(f, "desktop_Lrc", 8400, 0, 240, 240);
        put<Image>(f, "playInfo", 8700, 0, 240, 240);

        // Runs again once every control exists, so the procedure finds all the names it places.
        skin_Set_miniForm();

        // The transport buttons end up side by side: play at 5400 is 405 wide, so stop starts at
        // 5805; then up at 5805 + 465 = 6270 and next at 6270 + 525 = 6795. Pause takes play's
        // place. The volume fill is inset 10 twips on each side of its bar: 7920 + 10 = 7930, and
        // 1335 - 20 = 1315.
        const QList<QPair<const char *, QRectF>> places = {
            {"load_Played", {7110, 105, 15, 95}},    {"playButton", {5400, 300, 405, 345}},
            {"stopButton", {5805, 300, 465, 345}},   {"pauseButton", {5400, 300, 405, 345}},
            {"upButton", {6270, 300, 525, 345}},     {"nextButton", {6795, 300, 510, 345}},
            {"Volume_ICO", {7440, 300, 360, 345}},   {"Volume_Set", {7930, 370, 1315, 180}},
            {"mini_Button", {9780, 0, 300, 300}},    {"close", {10080, 0, 300, 300}},
            {"auto_Hide_Lock_True", {9480, 360, 240, 240}}, {"title_ICO", {120, 120, 480, 480}},
        };
        for (const auto &p : places)
            QVERIFY2(twipsRect(named(f, p.first)) == p.second,
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5").arg(p.first)
                                    .arg(twipsRect(named(f, p.first)).left()).arg(twipsRect(named(f, p.first)).top())
                                    .arg(twipsRect(named(f, p.first)).width()).arg(twipsRect(named(f, p.first)).height())));
        // The red set before the pass is replaced, so this colour comes from the skin.
        QCOMPARE(static_cast<Shape *>(named(f, "Volume_Set"))->fillColor(), QColor(0, 0x80, 0));
        QCOMPARE(keyOf(title_ICO), m->title_ICO->picture().cacheKey());
        QCOMPARE(keyOf(named(f, "mini_Button")), m->mini_Button->picture().cacheKey());
        QCOMPARE(keyOf(named(f, "nextButton")), m->nextButton->picture().cacheKey());
        // The bars keep no picture: the skin gives them none.
        QVERIFY(bar->picture().isNull() && volumeBar->picture().isNull());
        // The fill lets clicks through to the bar it covers.
        QCOMPARE(f->childAt(units_center(volumeBar)), volumeBar);

        QSet<const QWidget *> hands;
        for (const char *name : {"Volume_ICO", "Volume_Set_BG", "load_Played_BG", "playButton", "nextButton",
                                 "pauseButton", "stopButton", "upButton", "desktop_Lrc", "playInfo",
                                 "auto_Hide_Lock_True", "auto_Hide_Lock_False"})
            hands.insert(named(f, name));
        // The set is exact: mini_Button, close, title_ICO and both fills must have no hand.
        QCOMPARE(handsOf(f), hands);
    }

    void video_closeFollowsTheWidth()
    {
        auto *f = forms::get<VideoScreen_Form>();
        QWidget *bar = f->videoScreen_Control;
        ensure<Image>(f, f, "title_ICO", nullptr, 0, 0, 450, 450);
        ensure<Label>(f, f, "title", nullptr, 600, 0, 3000, 255)->setCaption(QStringLiteral("视频"));
        ensure<Image>(f, f, "close", nullptr, 9000, 40, 375, 315);
        ensure<Label>(f, f, "fullScreen_Button", nullptr, 8000, 60, 900, 255);
        double left = 120;
        // The transport images start at lefts 120, 720, 1320, 1920 and 2520 inside the control bar
        // rather than on the form itself.
        for (const char *name : {"nextButton", "playButton", "pauseButton", "stopButton", "upButton"}) {
            ensure<Image>(f, bar, name, nullptr, left, 300, 300, 300);
            left += 600;
        }
        // The form's own members are passed so that they carry the names the skin looks up; the
        // zero geometry applies only when the member is null and no control has that name.
        ensure<Image>(f, bar, "AudioSource_H", f->AudioSource_H, 0, 0, 0, 0);
        ensure<Image>(f, bar, "AudioSource_L", f->AudioSource_L, 0, 0, 0, 0);
        ensure<Image>(f, bar, "AudioSource_R", f->AudioSource_R, 0, 0, 0, 0);
        ensure<Image>(f, bar, "Volume_ICO", f->Volume_ICO, 0, 0, 0, 0);
        ensure<Image>(f, bar, "Volume_Set_BG", f->Volume_Set_BG, 0, 0, 0, 0);
        ensure<Image>(f, bar, "videoScreen_Button", f->videoScreen_Button, 0, 0, 0, 0);
        ensure<Image>(f, bar, "load_Played_BG", f->load_Played_BG, 0, 0, 0, 0);
        auto *full = ensure<Image>(f, bar, "fullScreen_imgButton", nullptr, 7800, 300, 255, 270);
        // Makes sure the full-screen image has a picture, so the later check that its key did not
        // change has something to compare.
        if (full->picture().isNull())
            full->setPicture(skin::picture(QStringLiteral("fullScreen_imgButton")));
        const qint64 fullPicture = full->picture().cacheKey();
        // Records the native video surface's geometry so the end of the slot can show the pass
        // left it alone.
        const QRect screenBefore = f->videoScreen->geometry();
        // The bars' pictures are the window's own layout's business (the
        // volume bar wears the main window's bar there); the skin adds none.
        const qint64 volumeBarBefore = keyOf(named(f, "Volume_Set_BG"));
        const qint64 seekBarBefore = keyOf(named(f, "load_Played_BG"));

        // The expected close Left of 10550 is tied to the default width; the procedure is called
        // directly after the resize.
        f->setWidth(VideoScreen_Form::defaultWidth);
        skin_Set_VideoScreen_Form();
        checkStandardTitleBar(named(f, "title_ICO"), named(f, "title"), named(f, "close"), 10550);

        // Twice gives the state of once.
        auto state = [f] {
            QStringList s;
            for (const QWidget *w : f->findChildren<QWidget *>())
                if (!w->objectName().isEmpty())
                    s << QStringLiteral("%1 %2 %3 %4 %5").arg(w->objectName()).arg(w->geometry().x())
                             .arg(w->geometry().width()).arg(keyOf(w)).arg(hasHand(w));
            return s;
        };
        const QStringList once = state();
        skin_Set_VideoScreen_Form();
        QCOMPARE(state(), once);

        // With a width of 15000 the close image sits at 14600, 400 twips in from the right edge,
        // so it follows the width instead of keeping a fixed Left.
        f->setWidth(15000);
        skin_Set_VideoScreen_Form();
        QCOMPARE(twips::left(named(f, "close")), 14600.0);
        // The default width is restored so the later checks and slots see the window as designed.
        f->setWidth(VideoScreen_Form::defaultWidth);

        QCOMPARE(full->picture().cacheKey(), fullPicture);
        QCOMPARE(keyOf(named(f, "Volume_Set_BG")), volumeBarBefore);
        QCOMPARE(keyOf(named(f, "load_Played_BG")), seekBarBefore);
        // Each control must show the nonzero picture of the main window's control with the same
        // name, so a pair of null pictures cannot pass.
        for (const char *name : {"nextButton", "playButton", "pauseButton", "stopButton", "upButton", "AudioSource_H",
                                 "AudioSource_L", "AudioSource_R", "Volume_ICO", "videoScreen_Button"})
            QVERIFY2(keyOf(named(f, name)) == keyOf(m->findChild<QWidget *>(QLatin1String(name))) &&
                         keyOf(named(f, name)) != 0,
                     name);
        QSet<const QWidget *> hands;
        for (const char *name : {"close", "fullScreen_Button", "nextButton", "playButton", "pauseButton",
                                 "stopButton", "upButton", "AudioSource_H", "AudioSource_L", "AudioSource_R",
                                 "Volume_ICO", "Volume_Set_BG", "videoScreen_Button", "fullScreen_imgButton",
                                 "load_Played_BG"})
            hands.insert(named(f, name));
        QCOMPARE(handsOf(f), hands);
        // The native window the video is drawn into is left alone.
        QCOMPARE(f->videoScreen->geometry(), screenBefore);
        QVERIFY(!f->videoScreen->testAttribute(Qt::WA_SetCursor));
    }

    void news_tabsAndFrames()
    {
        auto *f = forms::get<welcomeForm>();
        // Fixes the form's size so the skin's frame places follow from it: 240 + 6315 = 6555
        // leaves the same 240 margin short of 6795.
        f->Move(0, 0, 6795, 5805);
        ensure<Image>(f, f, "title_ICO", nullptr, 0, 0, 450, 450);
        ensure<Label>(f, f, "title", nullptr, 600, 0, 3000, 285)->setCaption(QStringLiteral("新闻"));
        ensure<Image>(f, f, "close", nullptr, 6300, 0, 375, 315);
        for (const char *name : {"provider", "Advertising", "loadStr"})
            ensure<Label>(f, f, name, nullptr, 240, 5200, 2000, 255);
        for (int i = 0; i < 3; ++i) {
            // Out of place first, so that the places checked below are the skin's.
            twips::move(ensure<QWidget>(f, f, qPrintable(QStringLiteral("tabButton(%1)").arg(i)), nullptr, 0, 0, 0, 0),
                        0, 0, 900, 300);
            auto *frame = ensure<QWidget>(f, f, qPrintable(QStringLiteral("FrameDate(%1)").arg(i)), nullptr, 0, 0, 0, 0);
            twips::move(frame, 0, 0, 3000, 2000);
            // All frames are shown first, so finding only frame 0 visible afterwards shows that
            // the skin hid the other two.
            frame->setVisible(true);
        }

        skin_Set_welcomeForm();

        QCOMPARE(twips::top(named(f, "title")), double(title_Top(qint16(qRound(twips::height(named(f, "title")))))));
        const double lefts[] = {240, 1740, 3240};
        for (int i = 0; i < 3; ++i) {
            QWidget *tab = f->findChild<QWidget *>(QStringLiteral("tabButton(%1)").arg(i));
            QWidget *frame = f->findChild<QWidget *>(QStringLiteral("FrameDate(%1)").arg(i));
            QCOMPARE(twipsRect(tab), QRectF(lefts[i], 600, 1400, 495));
            QCOMPARE(twipsRect(frame), QRectF(240, 1145, 6315, 3415));
            // No border and no caption drawn, whatever kind of frame it is.
            if (auto *box = qobject_cast<QFrame *>(frame))
                QCOMPARE(box->frameShape(), QFrame::NoFrame);
            if (auto *box = qobject_cast<QGroupBox *>(frame))
                QVERIFY(box->title().isEmpty() && box->isFlat());
            const QColor back = qobject_cast<PictureBox *>(frame) ? static_cast<PictureBox *>(frame)->backColor()
                                                                   : frame->palette().color(QPalette::Window);
            QCOMPARE(back, QColor(0, 0x40, 0));
            // isVisibleTo is relative to the form, which stays hidden during the test.
            QCOMPARE(frame->isVisibleTo(f), i == 0);
        }
        QSet<const QWidget *> hands;
        // The tabs get no hand; only close and the three text labels do.
        for (const char *name : {"close", "provider", "Advertising", "loadStr"})
            hands.insert(named(f, name));
        QCOMPARE(handsOf(f), hands);
    }

    // Windows known by name: the search windows take the playlist's
    // scrollbar, the settings dialog its folder pickers, the about dialog
    // only its two pictures.
    void namedFamily()
    {
        auto *list = forms::get<playList_Form>();
        // The lambdas capture nothing, so they convert to the plain function pointers this list
        // holds.
        for (const auto &[formName, make] : QList<QPair<const char *, Form *(*)()>>{
                 {"search_Lrc_Internet_Form", [] { return opened("search_Lrc_Internet_Form"); }},
                 {"search_Song_Internet_Form", [] { return opened("search_Song_Internet_Form"); }}}) {
            Form *f = make();
            QVERIFY2(f, formName);
            titleBar(f, 255, 6000);
            // Read after titleBar: when the real form already had a close image, its own designed
            // Left is the one expected.
            const double closeLeft = twips::left(named(f, "close"));
            for (const char *name : {"P1", "P2", "P3", "P4"})
                put<PictureBox>(f, QLatin1String(name), 6500, 600, 240, 255);
            // Red before the pass, so finding black afterwards shows that the skin set it.
            static_cast<PictureBox *>(named(f, "P4"))->setBackColor(Qt::red);
            qstrcmp(formName, "search_Lrc_Internet_Form") == 0 ? skin_Set_search_Lrc_Internet_Form()
                                                             : skin_Set_search_Song_Internet_Form();
            checkStandardTitleBar(named(f, "title_ICO"), named(f, "title"), named(f, "close"), closeLeft);
            QCOMPARE(keyOf(named(f, "P1")), keyOf(list->P1));
            QCOMPARE(keyOf(named(f, "P3")), keyOf(list->P3));
            QCOMPARE(static_cast<PictureBox *>(named(f, "P4"))->backColor(), QColor(Qt::black));
            // Only the close image gets the hand; P1 to P4 get none.
            QCOMPARE(handsOf(f), QSet<const QWidget *>{named(f, "close")});
        }

        Form *set = opened("playSetForm");
        QVERIFY(set);
        titleBar(set, 255, 6400);
        const double setCloseLeft = twips::left(named(set, "close"));
        put<Image>(set, "playSet_Resume", 240, 5000, 360, 360);
        QMap<QString, QRectF> pickerPlaces;
        for (const char *name : {"save_Lrc_Path_Image", "save_PlayList_Path_Image", "save_PlayCache_Path_Image"}) {
            put<Image>(set, QLatin1String(name), 6000, 1000, 360, 345)->setStretch(true);
            // Each place is read after put, so a picker the real form already has is compared with
            // its own designed place.
            pickerPlaces.insert(QLatin1String(name), twipsRect(named(set, name)));
        }
        skin_Set_playSetForm();
        checkStandardTitleBar(named(set, "title_ICO"), named(set, "title"), named(set, "close"), setCloseLeft);
        QSet<const QWidget *> hands = {named(set, "close"), named(set, "playSet_Resume")};
        for (const char *name : {"save_Lrc_Path_Image", "save_PlayList_Path_Image", "save_PlayCache_Path_Image"}) {
            // The pickers are stretched, so they keep their place while showing the main window's
            // open-file picture; an unstretched image such as close instead takes the picture's
            // size.
            QCOMPARE(keyOf(named(set, name)), m->openFile_Button->picture().cacheKey());
            QCOMPARE(twipsRect(named(set, name)), pickerPlaces.value(QLatin1String(name))); // stretched: kept
            hands.insert(named(set, name));
        }
        QCOMPARE(handsOf(set), hands);

        Form *about = opened("aboutForm");
        QVERIFY(about);
        Image *icon = put<Image>(about, "title_ICO", 240, 120, 450, 450);
        Label *title = put<Label>(about, "title", 840, 240, 3000, 255);
        put<Image>(about, "close", 8100, 0, 375, 315);
        const QRectF iconPlace = twipsRect(icon), titlePlace = twipsRect(title);
        const bool iconStretch = icon->stretch();
        // The dialog's mail links show the hand by its own design (how they
        // look is the dialog's choice); the skin adds the close image's.
        QSet<const QWidget *> aboutHands = handsOf(about);
        aboutHands.insert(named(about, "close"));
        skin_Set_aboutForm();
        // Its own title bar stays as designed; only the pictures change.
        QCOMPARE(twipsRect(icon), iconPlace);
        QCOMPARE(icon->stretch(), iconStretch);
        QCOMPARE(keyOf(icon), m->title_ICO->picture().cacheKey());
        QCOMPARE(twipsRect(title), titlePlace);
        QCOMPARE(handsOf(about), aboutHands);
    }

    // A window or control that is missing is passed over: the rest of the
    // procedure still runs, and a window known only by name is not loaded
    // for it.
    void missingControlsAreSkipped()
    {
        // Unloading finishes later, so the slot waits up to stateWait for the window to leave the
        // loaded list before skinning it by name.
        QVERIFY(forms::unload(opened("search_Lrc_Internet_Form")));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded("search_Lrc_Internet_Form"), stateWait);
        skin_Set_search_Lrc_Internet_Form();
        QVERIFY(!loaded("search_Lrc_Internet_Form"));

        aboutForm *f = forms::get<aboutForm>();
        // The icon is deleted and its member cleared, and the close image loses its picture and
        // cursor, so the pass must skip the first and restore both of the second.
        delete f->title_ICO;
        f->title_ICO = nullptr;
        f->close->setPicture(QImage());
        f->close->unsetCursor();
        skin_Set_aboutForm();
        QVERIFY(!named(f, "title_ICO"));
        QCOMPARE(keyOf(f->close), m->closeButton->picture().cacheKey());
        QVERIFY(hasHand(f->close));
        // A name the skin does not know gives a null picture.
        QVERIFY(skin::picture(QStringLiteral("no such picture")).isNull());
    }

private:
    // Returns the centre in the parent's coordinates; it matches the form's own coordinates only
    // when the widget's parent is the form.
    static QPoint units_center(const QWidget *w) { return w->geometry().center(); }
};

// QTEST_MAIN creates the application object and runs the private slots in the order they are
// declared, which the shared window state depends on.
QTEST_MAIN(tst_skin_windows)
#include "tst_skin_windows.moc"
