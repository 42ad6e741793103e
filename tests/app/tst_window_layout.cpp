// Every window and every page of the settings dialog in each of the four
// languages, checked from geometry in the fonts this machine really has:
// each label, check box, option button and button shows its whole text
// (the text measured in the control's own font fits its box, or the control
// wraps it into the box), no control covers a sibling it does not lie on by
// design, each list ends above the controls below it, and each window lies
// inside the screen. The windows also carry the longest texts they show in
// use (a download's status, a result's facts, a position text ...).
// Screenshots go to test-output/layout/ for a person to look at.
//
// The same test runs at twice the scale (QT_SCALE_FACTOR=2) and with a font
// set of DejaVu alone (DQ_LAYOUT_FONTS=dejavu: a fontconfig file written
// before the toolkit starts), where no font has the Chinese glyphs' metrics
// and every face name falls back. Suffixes of the screenshots: DQ_SHOT_SUFFIX.
//
// Also here, as a user sees them: the video window's volume fill at half
// volume, long message boxes kept on the screen, and the toolkit's own
// Yes/No buttons in the interface language.
#include "app/startLoad_Form.h"
#include "app/windowList.h"
#include "appearance/aboutForm.h"
#include "appearance/playSetForm.h"
#include "controls/dqButton.h"
#include "controls/dqProgress.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "core/wrapButtons.h"
#include "lyrics/doLrcForm.h"
#include "online/search_Lrc_Internet_Form.h"
#include "online/search_Song_Internet_Form.h"
#include "online/welcomeForm.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "engine/player.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "support/screenRead.h"
#include "support/stateWait.h"
#include "support/testRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <climits>
#include <functional>

namespace {

const char *const languageNames[4] = {"zh", "en", "fr", "ja"};

QString shotSuffix()
{
    const QString s = qEnvironmentVariable("DQ_SHOT_SUFFIX");
    return s.isEmpty() ? QString() : QLatin1Char('_') + s;
}

QString nameOf(const QWidget *w)
{
    QStringList path;
    for (const QWidget *p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return path.join(u'.');
}

QString sizeText(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Labels that scroll or slide their text inside a box by design (the
// playing title and lyric lines): only the box has to fit.
bool isMarquee(const QWidget *w)
{
    static const QStringList names = {"playInfo_Show", "lrc_Text", "Advertising", "nowLrc_Show"};
    return names.contains(w->objectName()) || w->parentWidget()->objectName() == QLatin1String("nameBox");
}

// The text a control shows, as drawn (a doubled "&" is one).
QString shownText(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->pixmap().isNull() ? l->text() : QString();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return QString(b->text()).replace(QLatin1String("&&"), QLatin1String("&"));
    if (auto *d = qobject_cast<const dqButton *>(w))
        return d->Caption();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    return {};
}

// The place a control's text takes in its parent, or its whole box for a
// control without text.
QRect occupied(const QWidget *w)
{
    auto *l = qobject_cast<const QLabel *>(w);
    if (!l || l->text().isEmpty() || isMarquee(w))
        return w->geometry();
    QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | int(l->alignment());
    QRect text = l->fontMetrics().boundingRect(QRect(box.topLeft(), QSize(box.width(), 1 << 20)), flags, l->text());
    text = QStyle::alignedRect(l->layoutDirection(), l->alignment(), text.size().boundedTo(box.size()), box);
    return text.translated(l->pos());
}

// Problems with one control's text in its box.
void checkText(QWidget *w, QStringList &out)
{
    const QString text = shownText(w);
    if (text.trimmed().isEmpty())
        return;
    const QString name = nameOf(w);
    auto fail = [&](const QString &what) { out << QStringLiteral("%1 \"%2\": %3").arg(name, text.left(40), what); };
    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (isMarquee(w))
            return;
        const QFontMetrics fm(l->font());
        const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        // A caption drawn elided shows each of its lines whole in a row of
        // its own, its middle left out (the whole text in the tooltip):
        // every row must fit, in a font still readable.
        if (auto *own = qobject_cast<Label *>(w); own && own->isElided()) {
            const int rows = int(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).count(u'\n')) + 1;
            if (rows * fm.lineSpacing() - fm.leading() > box.height())
                fail(QStringLiteral("%1 elided rows need %2 px, has %3").arg(rows).arg(rows * fm.lineSpacing()).arg(box.height()));
            if (l->font().pointSizeF() > 0 && l->font().pointSizeF() < 6)
                fail(QStringLiteral("shrunk to %1 pt").arg(l->font().pointSizeF()));
            if (l->toolTip() != l->text())
                fail(QStringLiteral("elided without the whole text in its tooltip"));
            return;
        }
        const QRect need = l->wordWrap()
            ? fm.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap | int(l->alignment()), text)
            : QRect(QPoint(), fm.size(0, text));
        if (need.width() > box.width() || need.height() > box.height())
            fail(QStringLiteral("needs %1, has %2%3").arg(sizeText(need.size()), sizeText(box.size()),
                                                         l->wordWrap() ? QStringLiteral(" (wrapped)") : QString()));
    } else if (qobject_cast<dqButton *>(w)) {
        return; // its caption is a label of its own, checked as one
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        const QFontMetrics fm(b->font());
        QRect box;
        if (auto *c = qobject_cast<WrapCheckBox *>(w))
            box = c->captionRect();
        else if (auto *r = qobject_cast<WrapRadioButton *>(w))
            box = r->captionRect();
        if (box.isValid()) {
            const QRect need = fm.boundingRect(QRect(0, 0, box.width(), 1 << 20),
                                               Qt::TextWordWrap | Qt::TextShowMnemonic, b->text());
            if (need.width() > box.width() || need.height() > box.height())
                fail(QStringLiteral("needs %1, has %2 (wrapped)").arg(sizeText(need.size()), sizeText(box.size())));
        } else {
            const QSize need = b->sizeHint();
            if (need.width() > b->width() || fm.height() > b->height())
                fail(QStringLiteral("needs %1, has %2").arg(sizeText(need), sizeText(b->size())));
        }
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        if (g->fontMetrics().horizontalAdvance(text) + 16 > g->width())
            fail(QStringLiteral("title wider than the frame"));
    }
}

bool isControl(const QWidget *w)
{
    if (qobject_cast<const Shape *>(w) || qobject_cast<const PictureBox *>(w))
        return false;
    if (auto *l = qobject_cast<const QLabel *>(w))
        return !l->text().isEmpty() || !l->pixmap().isNull() || qobject_cast<const Image *>(w);
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const dqButton *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QGroupBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const dqProgress *>(w);
}

// Pairs that lie on each other by design: a picture drawn as a control's
// background, the lyric strip's scrolling line over its box, the bars'
// fills. By names, as "a|b" with the first name sorted first.
bool overlapsByDesign(const QWidget *a, const QWidget *b)
{
    static const QStringList pairs = {
        // the title row's icon and text are drawn over the title picture
        QStringLiteral("title|title_ICO"),
    };
    QString x = a->objectName(), y = b->objectName();
    if (y < x)
        std::swap(x, y);
    return pairs.contains(x + u'|' + y);
}

// A label's text beside another control on its row: a field's caption on
// the middle line of a box that centres its own text, and any text clear of
// the control that follows it by two pixels at least.
void checkNeighbours(QWidget *label, QWidget *other, QStringList &out)
{
    auto *l = qobject_cast<QLabel *>(label);
    if (!l || shownText(l).trimmed().isEmpty() || isMarquee(l) || !isControl(other))
        return;
    const QRect text = occupied(l), box = other->geometry();
    const bool sameRow = qMin(text.bottom(), box.bottom()) - qMax(text.top(), box.top()) > 2;
    const int gap = box.left() - text.right() - 1;
    if (!sameRow || gap < -2 || gap > 40)
        return;
    auto *edit = qobject_cast<QLineEdit *>(other);
    if (edit && (edit->alignment() & Qt::AlignVCenter) && qAbs(text.center().y() - box.center().y()) > 2)
        out << QStringLiteral("%1's text (middle at %2) is not level with its box %3 (middle at %4)")
                   .arg(nameOf(l)).arg(text.center().y()).arg(nameOf(other)).arg(box.center().y());
    if (gap < 2)
        out << QStringLiteral("%1's text ends %2 px from %3").arg(nameOf(l)).arg(gap).arg(nameOf(other));
}

// Problems among the children of one widget, then of their children.
void checkChildren(QWidget *parent, QStringList &out)
{
    QList<QWidget *> shown;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(parent) || w->size().isEmpty())
            continue;
        shown << w;
        checkText(w, out);
        // A control must lie inside what shows it.
        const QRect r = occupied(w);
        if (isControl(w) && !isMarquee(w) && !parent->rect().contains(r))
            out << QStringLiteral("%1: %2 reaches past its parent %3")
                       .arg(nameOf(w), sizeText(r.size()) + QStringLiteral(" at %1,%2").arg(r.x()).arg(r.y()),
                            sizeText(parent->size()));
        checkChildren(w, out);
    }
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            QWidget *a = shown[i], *b = shown[j];
            if (!isControl(a) || !isControl(b) || overlapsByDesign(a, b))
                continue;
            // The skinned scrollbar is laid over its list's right edge.
            auto *list = qobject_cast<QAbstractItemView *>(a) ? a : qobject_cast<QAbstractItemView *>(b) ? b : nullptr;
            const QRect ra = occupied(a), rb = occupied(b);
            checkNeighbours(a, b, out);
            checkNeighbours(b, a, out);
            // Neighbours placed in twips may share an edge pixel or two.
            const QRect both = ra & rb;
            if (both.isEmpty() || both.width() <= 2 || both.height() <= 2)
                continue;
            if (list) {
                QWidget *other = list == a ? b : a;
                const QRect rl = list->geometry(), ro = occupied(other);
                if (ro.top() >= rl.top())
                    out << QStringLiteral("list %1 ends at %2, below the top %3 of %4")
                               .arg(nameOf(list)).arg(rl.bottom()).arg(ro.top()).arg(nameOf(other));
                else
                    out << QStringLiteral("%1 covers list %2").arg(nameOf(other), nameOf(list));
                continue;
            }
            out << QStringLiteral("%1 (%2,%3 %4) overlaps %5 (%6,%7 %8)")
                       .arg(nameOf(a)).arg(ra.x()).arg(ra.y()).arg(sizeText(ra.size()))
                       .arg(nameOf(b)).arg(rb.x()).arg(rb.y()).arg(sizeText(rb.size()));
        }
}

QStringList problemsOf(QWidget *window)
{
    QStringList out;
    const QRect screen = window->screen()->geometry();
    if (!screen.contains(window->frameGeometry()))
        out << QStringLiteral("%1 at %2,%3 %4 is not inside the screen %5")
                   .arg(nameOf(window)).arg(window->x()).arg(window->y())
                   .arg(sizeText(window->frameGeometry().size()), sizeText(screen.size()));
    checkChildren(window, out);
    return out;
}

void pass(int code)
{
    now_Language = code;
    language_Set_All();
}

// A user's click on a skinned button.
void pressButton(dqButton *b)
{
    const QPoint at(b->width() / 2, b->height() / 2);
    QTest::mouseMove(b, at);
    QTest::mousePress(b, Qt::LeftButton, {}, at);
    QTest::mouseRelease(b, Qt::LeftButton, {}, at);
}

// Waits for a modal box, lets `look` see it, then presses its button
// `answer` (or the first one).
void whenBoxShows(const std::function<void(QMessageBox *)> &look)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        look(box);
    });
    poll->start();
}

} // namespace

class tst_window_layout : public QObject
{
    Q_OBJECT

    QString m_shots;

    // Shows a window as the program does, checks it and takes its picture.
    void checkShown(QWidget *w, const QString &shot, QStringList &problems)
    {
        if (!w->isVisible())
            w->show();
        w->raise();
        QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));
        QCoreApplication::processEvents();
        problems << problemsOf(w);
        QVERIFY(screenRead::readLogical(w->geometry(), w->devicePixelRatioF()).save(m_shots + u'/' + shot + shotSuffix() + ".png"));
    }

    // The longest texts each window shows in use.
    static void fillLongTexts()
    {
        miniForm *mini = forms::get<miniForm>();
        mini->play_Time->setCaption(QStringLiteral("00:01:40 - 00:03:00"));
        forms::get<Main>()->play_Time->setCaption(QStringLiteral("00:01:40 - 00:03:00"));
        // The lyrics search's three-line hint, as it opens.
        forms::get<search_Lrc_Internet_Form>()->startLoad();
        auto *song = forms::get<search_Song_Internet_Form>();
        song->show_Label->setCaption(QStringLiteral("曲名：很长的歌曲名字在这里\r\n作者：歌手名字\r\n专辑：专辑名字\r\n"
                                                    "大小：12,345,678（以实际为主）  格式：mp3   下载速率：100%"));
    }

private slots:
    void initTestCase()
    {
        mci::setAudioOutput(QStringLiteral("null"));
        // A video's open starts a renderer, which a loaded machine is slow to do.
        mci::setOpenTimeout(stateWait);
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        windowList::install();
        skin_Set_All();
        if (qEnvironmentVariable("DQ_LAYOUT_FONTS") == QLatin1String("dejavu"))
            for (const QString &family : QFontDatabase::families())
                QVERIFY2(!family.contains(QLatin1String("WenQuanYi")) && !family.contains(QLatin1String("Nimbus")),
                         qPrintable(family));
        m_shots = QStringLiteral(DQ_TEST_OUTPUT_DIR "/layout");
        QVERIFY(QDir().mkpath(m_shots));
    }

    void everyWindow_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 0; code < 4; ++code)
            QTest::newRow(languageNames[code]) << code;
    }
    void everyWindow()
    {
        QFETCH(int, code);
        pass(code);
        fillLongTexts();
        const QString lang = QLatin1String(languageNames[code]);
        QStringList problems;
        const QList<std::pair<const char *, QWidget *(*)()>> windows = {
            {"Main", [] { return static_cast<QWidget *>(forms::get<Main>()); }},
            {"playList_Form", [] { return static_cast<QWidget *>(forms::get<playList_Form>()); }},
            {"miniForm", [] { return static_cast<QWidget *>(forms::get<miniForm>()); }},
            {"listControl_Form", [] { return static_cast<QWidget *>(forms::get<listControl_Form>()); }},
            {"aboutForm", [] { return static_cast<QWidget *>(forms::get<aboutForm>()); }},
            {"playInfo_Form", [] { return static_cast<QWidget *>(forms::get<playInfo_Form>()); }},
            {"doLrcForm", [] { return static_cast<QWidget *>(forms::get<doLrcForm>()); }},
            {"check_SoundDriver_Form", [] { return static_cast<QWidget *>(forms::get<check_SoundDriver_Form>()); }},
            {"search_Lrc_Internet_Form", [] { return static_cast<QWidget *>(forms::get<search_Lrc_Internet_Form>()); }},
            {"search_Song_Internet_Form", [] { return static_cast<QWidget *>(forms::get<search_Song_Internet_Form>()); }},
            {"another_PlayInfo_Form", [] { return static_cast<QWidget *>(forms::get<another_PlayInfo_Form>()); }},
            {"welcomeForm", [] { return static_cast<QWidget *>(forms::get<welcomeForm>()); }},
            {"VideoScreen_Form", [] { return static_cast<QWidget *>(forms::get<VideoScreen_Form>()); }},
        };
        for (const auto &[name, open] : windows) {
            QWidget *w = open();
            checkShown(w, QLatin1String(name) + u'_' + lang, problems);
            w->hide();
        }

        // The settings dialog, page by page as its buttons open them.
        playSetForm *dialog = forms::get<playSetForm>();
        dialog->show();
        const QList<std::pair<dqButton *, const char *>> pages = {
            {dialog->playSet, "play"},     {dialog->lrcSet, "lyrics"}, {dialog->folderSet, "folders"},
            {dialog->languageSet, "language"}, {dialog->Shortcuts, "keys"}, {dialog->help, "help"}};
        for (const auto &[button, page] : pages) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog, stateWait));
            pressButton(button);
            checkShown(dialog, QStringLiteral("playSetForm_%1_%2").arg(QLatin1String(page), lang), problems);
        }
        dialog->hide();

        // The splash with the longest status it shows: a download's.
        startLoad_Form *splash = new startLoad_Form;
        splash->set_Status(QStringLiteral("正在下载最新版本：【12.34.567】，请稍后..."));
        checkShown(splash, QStringLiteral("startLoad_Form_") + lang, problems);
        delete splash;

        problems.removeDuplicates();
        for (const QString &p : problems)
            qWarning().noquote() << p;
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems, listed above").arg(problems.size())));
    }

    // A row's facts with very long fields stay readable: every line keeps a
    // row of its own (the font no smaller than the elided check allows),
    // elided in its middle, the whole text in the tooltip.
    void songFacts_veryLongFieldsStayReadable()
    {
        pass(0);
        auto *song = forms::get<search_Song_Internet_Form>();
        const QString facts = QStringLiteral("曲名：") + QStringLiteral("很长的歌曲名字").repeated(30) + QStringLiteral("\r\n作者：")
            + QStringLiteral("Author ").repeated(40) + QStringLiteral("end\r\n专辑：") + QStringLiteral("专辑").repeated(60)
            + QStringLiteral("\r\n大小：12,345,678（以实际为主）  格式：mp3   下载速率：100%");
        song->show_Label->setCaption(facts);
        QStringList problems;
        checkShown(song, QStringLiteral("search_Song_Internet_Form_longFacts"), problems);
        song->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(song->show_Label->isElided());
        QCOMPARE(song->show_Label->toolTip(), facts);
    }

    // The volume fill shows its level on the video window's bar: at half
    // volume the bar's left part wears the fill's colour, its right part not.
    void videoVolumeFill_showsHalf()
    {
        pass(0);
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        video->show();
        QVERIFY(QTest::qWaitForWindowExposed(video, stateWait));
        Image *bar = video->Volume_Set_BG;
        // The user's click in the middle of the bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
        QCoreApplication::processEvents();
        const QColor fill = video->Volume_Set->fillColor();
        const QPoint at = bar->mapTo(video, QPoint(0, 0));
        const qreal ratio = video->devicePixelRatioF();
        QImage shot;
        const auto fillShare = [&](int from, int to) {
            int hits = 0, all = 0;
            for (int x = from; x < to; ++x) {
                const QColor c = shot.pixelColor(int(x * ratio), int(bar->height() / 2 * ratio));
                ++all;
                if (qAbs(c.red() - fill.red()) < 8 && qAbs(c.green() - fill.green()) < 8 && qAbs(c.blue() - fill.blue()) < 8)
                    ++hits;
            }
            return all ? double(hits) / all : 0.0;
        };
        QTRY_VERIFY_WITH_TIMEOUT((shot = screenRead::readLogical(QRect(video->geometry().topLeft() + at, bar->size()), ratio),
                                  fillShare(bar->width() / 8, bar->width() * 3 / 8) > 0.9),
                                 10000);
        QVERIFY(fillShare(bar->width() * 5 / 8, bar->width() * 7 / 8) < 0.1);
        shot.save(m_shots + QStringLiteral("/video_volume_half") + shotSuffix() + ".png");
        video->hide();
    }

    // A playing video's picture lies in its box, between the title band and
    // the control bar, at every scale: the test picture's magenta and blue
    // show there and nowhere else.
    void videoPicture_staysInItsBox()
    {
        pass(0);
        videoInterface_Value = 1;
        isAutoPlay_Value = 1;
        QVERIFY(open_Music(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4")));
        const auto stop = qScopeGuard([] {
            close_Music(0);
            if (VideoScreen_Form *v = forms::existing<VideoScreen_Form>())
                v->hide();
        });
        QVERIFY(play_Music());
        QTRY_VERIFY_WITH_TIMEOUT(forms::existing<VideoScreen_Form>() && forms::existing<VideoScreen_Form>()->isVisible(),
                                 30000);
        VideoScreen_Form *video = forms::existing<VideoScreen_Form>();
        QVERIFY(QTest::qWaitForWindowExposed(video, stateWait));
        const qreal ratio = video->devicePixelRatioF();
        const auto isPicture = [](QRgb c) {
            const bool magenta = qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) > 200;
            const bool blue = qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 200;
            return magenta || blue;
        };
        const auto pictureIn = [&](const QImage &shot, const QRect &area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); y += 2)
                for (int x = area.left(); x <= area.right(); x += 2)
                    n += isPicture(shot.pixel(int(x * ratio), int(y * ratio)));
            return n;
        };
        const QRect box = video->videoScreen->geometry();
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT((shot = screenRead::readLogical(video->geometry(), ratio),
                                  pictureIn(shot, box) > 100),
                                 30000);
        shot.save(m_shots + QStringLiteral("/video_playing") + shotSuffix() + ".png");
        const QRect titleBand(0, 0, video->width(), box.top() - 1);
        const QRect bar = video->videoScreen_Control->geometry();
        QVERIFY(!box.intersects(bar));
        QCOMPARE(pictureIn(shot, titleBand), 0);
        QCOMPARE(pictureIn(shot, bar), 0);
    }

    // The toolkit's own buttons speak the interface language.
    void messageBoxButtons_followTheLanguage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("zh") << 0 << QStringLiteral("是") << QStringLiteral("否");
        QTest::newRow("en") << 1 << QStringLiteral("Yes") << QStringLiteral("No");
        QTest::newRow("fr") << 2 << QStringLiteral("Oui") << QStringLiteral("Non");
    }
    void messageBoxButtons_followTheLanguage()
    {
        QFETCH(int, code);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        pass(code);
        msgbox::clearAnswerer();
        const auto answerAgain = qScopeGuard([] { msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); }); });
        QStringList seen;
        whenBoxShows([&seen](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                seen << QString(b->text()).remove(u'&').remove(QRegularExpression(QStringLiteral("\\(.\\)$")));
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        QCOMPARE(msgbox::show(QStringLiteral("?"), msgbox::YesNo | msgbox::Question, QStringLiteral("t")), int(msgbox::No));
        seen.sort();
        QStringList expected{yes, no};
        expected.sort();
        QCOMPARE(seen, expected);
    }

    // The pickers' type column names a folder in the interface language, as
    // the rest of the picker speaks it.
    void picker_namesFoldersInTheLanguage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("folder");
        QTest::newRow("zh") << 0 << QStringLiteral("文件夹");
        QTest::newRow("en") << 1 << QStringLiteral("Folder");
        QTest::newRow("fr") << 2 << QStringLiteral("Dossier");
        QTest::newRow("ja") << 3 << QStringLiteral("フォルダ");
    }
    void picker_namesFoldersInTheLanguage()
    {
        QFETCH(int, code);
        QFETCH(QString, folder);
        pass(code);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QString shown;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            auto *model = d->findChild<QFileSystemModel *>();
            const QModelIndex sub = model ? model->index(dir.filePath(QStringLiteral("sub"))) : QModelIndex();
            shown = sub.isValid() ? sub.siblingAtColumn(2).data().toString() : QString();
            if (!shown.isEmpty()) {
                poll.stop();
                d->reject();
            }
        });
        poll.start();
        QCOMPARE(file_Dialog(nullptr, 1, QStringLiteral("t"), QString(), QStringLiteral("All|*.*"), dir.path(), QString()),
                 QString());
        QCOMPARE(shown, folder);
    }

    // Every box lies in the work area with its buttons: its text wrapped at
    // the box's own width (a long path too: no line wider than the label),
    // and scrolled when taller than the screen allows.
    void longMessageBox_staysOnScreen_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("%1. 修正了一个问题，改进了播放列表。").arg(i);
        QTest::newRow("zh change list") << 0 << lines.join(QStringLiteral("\r\n"));
        QTest::newRow("ja one long paragraph")
            << 3 << QStringLiteral("新しいバージョンが見つかりました。更新内容：再生リストの改善、歌詞表示の修正、そのほかの細かな問題の修正。").repeated(40)
                        + QStringLiteral("\r\n今すぐ更新しますか？");
        QTest::newRow("fr long path")
            << 2 << QStringLiteral("Le dossier existe déjà :\r\n/home/user/") + QStringLiteral("dossier_tres_long").repeated(40)
                        + QStringLiteral("/fin");
        QTest::newRow("en unbroken run") << 1 << QStringLiteral("x").repeated(700);
    }
    void longMessageBox_staysOnScreen()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        pass(code);
        msgbox::clearAnswerer();
        const auto answerAgain = qScopeGuard([] { msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); }); });
        QRect box, button, screen;
        QString cut;
        whenBoxShows([&](QMessageBox *b) {
            box = b->frameGeometry();
            screen = b->screen()->availableGeometry();
            auto *label = b->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            const QRect wrapped = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), INT_MAX),
                                                                    Qt::TextWordWrap, label->text());
            if (wrapped.width() > label->width() || wrapped.height() > label->height())
                cut = QStringLiteral("text %1 in a label of %2").arg(sizeText(wrapped.size()), sizeText(label->size()));
            QAbstractButton *yes = b->button(QMessageBox::Yes);
            button = QRect(yes->mapToGlobal(QPoint(0, 0)), yes->size());
            QTest::mouseClick(yes, Qt::LeftButton);
        });
        QCOMPARE(msgbox::show(text, msgbox::YesNo, QStringLiteral("更新")), int(msgbox::Yes));
        QVERIFY2(screen.contains(box), qPrintable(sizeText(box.size())));
        QVERIFY(screen.contains(button));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
};

// The fallback run: a fontconfig set of DejaVu alone, written before the
// toolkit reads any font.
DQ_TEST_MAIN(tst_window_layout)
{
    QTemporaryDir fonts;
    if (qEnvironmentVariable("DQ_LAYOUT_FONTS") == QLatin1String("dejavu")) {
        QFile conf(fonts.filePath(QStringLiteral("fonts.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return 2;
        conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                  "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                  "  <cachedir>%1/cache</cachedir>\n"
                                  "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
                                  "</fontconfig>\n")
                       .arg(fonts.path())
                       .toUtf8());
        conf.close();
        qputenv("FONTCONFIG_FILE", conf.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dq.*.debug=false"));
    tst_window_layout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_layout.moc"
