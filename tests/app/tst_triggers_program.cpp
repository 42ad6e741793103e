// The whole program from a fresh home under a real window manager, clicked
// with real X pointer events (xdotool): a window's controls work before the
// window they open exists (the about icon as the very first click), a click
// makes no window but the one it opens (the log of windows made), and a
// volume bar or mute icon clicked on any player window moves the level the
// engine plays at and every shown player window's fill together.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "appearance/aboutForm.h"
#include "appearance/playSetForm.h"
#include "core/publciParameter.h"
#include "engine/player.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "lyrics/doLrcForm.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using nowMusic::mode;

using nowMusic::position;

// The windows made since `from` entries of the log.
QStringList madeSince(qsizetype from)
{
    return forms::made().mid(from);
}

// The window manager's frame around a top-level window (what the pointer
// reports it is over), as a decimal id; the window itself without one.
QString frameOf(qulonglong id)
{
    const QString out = programDriver::toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("-tree")});
    const QRegularExpressionMatch parent = QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(out);
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)")).match(out);
    if (!parent.hasMatch() || (root.hasMatch() && root.captured(1) == parent.captured(1)))
        return QString::number(id);
    return QString::number(parent.captured(1).toULongLong(nullptr, 16));
}

// The last volume the engine set on the device; -1 before any.
int g_engineVolume = -1;

// The player windows' volume bars, each with its fill: the main window's
// always (its fill is the level a track fades in to), the others while shown.
std::vector<std::pair<Image *, Shape *>> shownVolumeBars(Main *m)
{
    std::vector<std::pair<Image *, Shape *>> bars{{m->Volume_Set_BG, m->Volume_Set}};
    if (miniForm *mini = forms::existing<miniForm>(); mini && mini->isVisible())
        bars.emplace_back(mini->Volume_Set_BG, mini->Volume_Set);
    if (VideoScreen_Form *video = forms::existing<VideoScreen_Form>(); video && video->isVisible())
        bars.emplace_back(video->Volume_Set_BG, video->Volume_Set);
    return bars;
}

// True when the engine plays at `level` (0..1000) and every shown bar's
// fill draws it, each within a pixel of its own bar.
bool volumeEverywhere(Main *m, double level)
{
    if (g_engineVolume < 0 || qAbs(g_engineVolume - level) > 1)
        return false;
    for (const auto &[bar, fill] : shownVolumeBars(m)) {
        const double width = twips::width(bar);
        if (width <= 0 || qAbs(twips::width(fill) / width * 1000 - level) > 15 / width * 1000 + 1)
            return false;
    }
    return true;
}

} // namespace

class tst_triggers_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QTemporaryDir m_media;
    QStringList m_tracks;
    QString m_clip;
    QStringList m_boxes;
    Main *m = nullptr;

    // A real click on the middle of a control, or at `at` inside it. The
    // mini strip is brought down first, as a user does: by touching the
    // screen's top row above it.
    static void clickOn(QWidget *w, QPoint at = QPoint())
    {
        QWidget *window = w->window();
        const bool managed = !(window->windowFlags() & Qt::X11BypassWindowManagerHint);
        if (qobject_cast<miniForm *>(window)) {
            QVERIFY(programDriver::bringDownFromTopEdge(window, stateWait));
        } else {
            // Shown again just now, the window manager may still be placing it.
            QVERIFY(QTest::qWaitForWindowExposed(window, stateWait));
        }
        const auto pointTo = [w, at] {
            const QPoint global = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
            const QString where = programDriver::xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
            // "mousemove --sync" waits for a motion that never comes when the
            // pointer is there already.
            if (!where.contains(QStringLiteral("X=%1\n").arg(global.x())) || !where.contains(QStringLiteral("Y=%1\n").arg(global.y())))
                programDriver::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                        QString::number(global.y())});
        };
        pointTo();
        // Another window (the video window) may lie over the control: the
        // user brings the control's window forward first. The mini strip
        // stays above all by itself.
        if (managed) {
            const QString id = QString::number(window->winId());
            const auto overWindow = [&pointTo, id] {
                pointTo();
                const QString where = programDriver::xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
                const qsizetype at = where.indexOf(QStringLiteral("WINDOW="));
                const QString under = at < 0 ? QString() : where.mid(at + 7).section(u'\n', 0, 0).trimmed();
                return under == id || under == frameOf(id.toULongLong());
            };
            if (!overWindow()) {
                programDriver::xdotool({QStringLiteral("windowactivate"), id});
                QTRY_VERIFY2_WITH_TIMEOUT(overWindow(), qPrintable(w->objectName()), stateWait);
            }
        }
        programDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    struct Click {
        const char *name;
        bool playing;               // a track plays when it is clicked
        std::function<QWidget *(Main *)> control;
        double across;              // where along the control it is clicked, 0 to 1
        QStringList opens;          // the windows the click makes
        std::function<bool()> done; // what the click did, so the log can be read
        std::function<Form *()> shows = {}; // the window it shows, closed again afterwards
        std::function<void()> before = {};  // what the user did first, not under test
    };

    static constexpr int kLength = 120000;

    // A control of the mini window, made by an earlier row; none without it.
    static QWidget *ofMini(Image *miniForm::*control)
    {
        miniForm *made = forms::existing<miniForm>();
        return made ? made->*control : nullptr;
    }

    static QWidget *ofVideo(Image *VideoScreen_Form::*control)
    {
        VideoScreen_Form *made = forms::existing<VideoScreen_Form>();
        return made ? made->*control : nullptr;
    }

    // The level a click `across` a volume bar gives, once the engine and
    // every shown fill have it; none, without a bar.
    std::function<bool()> volumeAt(std::function<QWidget *(Main *)> bar, double across) const
    {
        return [this, bar, across] {
            QWidget *w = bar(m);
            if (!w)
                return false;
            // Where the click landed, in the bar's own twips, as the handler reads it.
            const double x = int(w->width() * across) * 15.0;
            return volumeEverywhere(m, x / twips::width(w) * 1000);
        };
    }

    // Plays the video in the player's window, which the engine shows,
    // through to the end of its fade-in, so that no step of it moves the
    // level a row sets. Should a slow machine reach its end, it stays
    // stopped there, its window with it.
    void playVideo() const
    {
        videoInterface_Value = 1;
        isAutoPlay_Value = 1;
        QVERIFY(open_Music(m_clip));
        QVERIFY(play_Music());
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->videoScreen_Button->isVisible(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(forms::existing<VideoScreen_Form>() && forms::existing<VideoScreen_Form>()->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(forms::existing<VideoScreen_Form>(), stateWait));
    }

    template <class T>
    static std::function<Form *()> window()
    {
        return [] { return static_cast<Form *>(forms::existing<T>()); };
    }

    std::vector<Click> clicks() const
    {
        auto shown = [](const std::function<Form *()> &w) {
            return [w] { return w() && w()->isVisible(); };
        };
        return {
            // Nothing plays: each says so and makes nothing that would stay hidden.
            {"track information, nothing playing", false, [](Main *m) { return m->playInfo; }, 0.5, {},
             [this] { return m_boxes.size() == 1; }},
            {"desktop lyrics, nothing playing", false, [](Main *m) { return m->desktop_Lrc; }, 0.5, {},
             [this] { return m_boxes.size() == 1; }},
            {"lyrics editor, nothing playing", false, [](Main *m) { return m->do_Lrc; }, 0.5, {"doLrcForm"},
             shown(window<doLrcForm>()), window<doLrcForm>()},
            {"mini window", false, [](Main *m) { return m->mini_Button; }, 0.5, {"miniForm"},
             shown(window<miniForm>())},
            {"mini: track information, nothing playing", false, [](Main *) { return ofMini(&miniForm::playInfo); }, 0.5, {},
             [this] { return m_boxes.size() == 1; }},
            {"mini: desktop lyrics, nothing playing", false, [](Main *) { return ofMini(&miniForm::desktop_Lrc); }, 0.5, {},
             [this] { return m_boxes.size() == 1; }},
            {"back from the mini window", false, [](Main *) { return ofMini(&miniForm::mini_Button); }, 0.5, {},
             [this] { return m->isVisible() && !ofMini(&miniForm::mini_Button)->window()->isVisible(); }},
            {"pause", true, [](Main *m) { return m->pauseButton; }, 0.5, {}, [] { return mode() == QLatin1String("paused"); }},
            {"play", true, [](Main *m) { return m->playButton; }, 0.5, {}, [] { return mode() == QLatin1String("playing"); }},
            {"seek", true, [](Main *m) { return m->load_Played_BG; }, 2.0 / 3, {},
             [] { return position() >= kLength * 2 / 3 - 2000; }},
            {"channel", true, [](Main *m) { return m->AudioSource_H; }, 0.5, {}, [this] { return m->AudioSource_L->isVisible(); }},
            {"next", true, [](Main *m) { return m->nextButton; }, 0.5, {}, [this] { return nowPlay_File == m_tracks[1]; }},
            {"previous", true, [](Main *m) { return m->upButton; }, 0.5, {}, [this] { return nowPlay_File == m_tracks[0]; }},
            // The volume bars and mute icons of the three player windows, a
            // video playing in its window: no click makes a hidden window.
            {"video window closed", true, [](Main *) { return ofVideo(&VideoScreen_Form::close); }, 0.5, {},
             [] { return !window<VideoScreen_Form>()()->isVisible(); }, {}, [this] { playVideo(); }},
            // Shown again before openbox let go of it, it would stay unmapped.
            {"video window", true, [](Main *m) { return m->videoScreen_Button; }, 0.5, {},
             shown(window<VideoScreen_Form>()), {},
             [] {
                 const qulonglong id = window<VideoScreen_Form>()()->winId();
                 QTRY_VERIFY_WITH_TIMEOUT(!programDriver::isManaged(id), 20000);
             }},
            {"volume bar, video window shown", true, [](Main *m) { return m->Volume_Set_BG; }, 0.3, {},
             volumeAt([](Main *m) { return m->Volume_Set_BG; }, 0.3)},
            {"mute, video window shown", true, [](Main *m) { return m->Volume_ICO; }, 0.5, {},
             [this] { return volumeEverywhere(m, 0); }},
            {"video: volume bar", true, [](Main *) { return ofVideo(&VideoScreen_Form::Volume_Set_BG); }, 0.7, {},
             volumeAt([](Main *) { return ofVideo(&VideoScreen_Form::Volume_Set_BG); }, 0.7)},
            {"video: mute", true, [](Main *) { return ofVideo(&VideoScreen_Form::Volume_ICO); }, 0.5, {},
             [this] { return volumeEverywhere(m, 0); }},
            {"mini window, video window shown", true, [](Main *m) { return m->mini_Button; }, 0.5, {},
             shown(window<miniForm>())},
            {"mini: volume bar", true, [](Main *) { return ofMini(&miniForm::Volume_Set_BG); }, 0.5, {},
             volumeAt([](Main *) { return ofMini(&miniForm::Volume_Set_BG); }, 0.5)},
            {"mini: mute", true, [](Main *) { return ofMini(&miniForm::Volume_ICO); }, 0.5, {},
             [this] { return volumeEverywhere(m, 0); }},
            {"mini: volume bar after mute", true, [](Main *) { return ofMini(&miniForm::Volume_Set_BG); }, 0.8, {},
             volumeAt([](Main *) { return ofMini(&miniForm::Volume_Set_BG); }, 0.8)},
            {"back from the mini window, video window shown", true, [](Main *) { return ofMini(&miniForm::mini_Button); }, 0.5, {},
             [this] { return m->isVisible() && !ofMini(&miniForm::mini_Button)->window()->isVisible(); }},
            {"video window hidden again", true, [](Main *m) { return m->videoScreen_Button; }, 0.5, {},
             [] { return !window<VideoScreen_Form>()()->isVisible(); }},
            {"track information", true, [](Main *m) { return m->playInfo; }, 0.5, {"playInfo_Form"},
             shown(window<playInfo_Form>()), window<playInfo_Form>()},
            {"lyrics editor", true, [](Main *m) { return m->do_Lrc; }, 0.5, {},
             shown(window<doLrcForm>()), window<doLrcForm>()},
            {"sound test", true, [](Main *m) { return m->check_SoundDriver; }, 0.5, {"check_SoundDriver_Form"},
             shown(window<check_SoundDriver_Form>()), window<check_SoundDriver_Form>()},
            {"settings", true, [](Main *m) { return m->playSet_Button; }, 0.5, {"playSetForm"},
             shown(window<playSetForm>()), window<playSetForm>()},
            {"stop", true, [](Main *m) { return m->stopButton; }, 0.5, {}, [] { return get_Length() == 0; }},
        };
    }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, true);
        mci::setAudioOutput(QStringLiteral("null"));
        mci::setCommandObserver([](const QString &c, int) {
            static const QString volume = QStringLiteral("setaudio NOWMUSIC volume to ");
            if (c.startsWith(volume))
                g_engineVolume = c.mid(volume.size()).toInt();
        });
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            m_boxes << r.text;
            return int(msgbox::Ok);
        });
        app::setExitOverride([](int) {});
        for (int i = 0; i < 2; ++i) {
            m_tracks << m_media.filePath(QStringLiteral("track %1.wav").arg(i + 1));
            QVERIFY(media::writeWav(m_tracks.last(), kLength));
        }
        m_clip = m_media.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/long_clip.mp4"), m_clip));
    }

    // A fresh home: no list, no settings. The about icon is the first thing
    // clicked, before anything else has made the about dialog.
    void aboutIconIsTheFirstClick()
    {
        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_VERIFY_WITH_TIMEOUT(!forms::startObject() || !forms::startObject()->isVisible(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->isEnabled(), stateWait);
        QVERIFY(!forms::isLoaded<aboutForm>());
        const qsizetype before = forms::made().size();

        clickOn(m->CopyRight_ICO);
        QTRY_VERIFY_WITH_TIMEOUT(forms::existing<aboutForm>() && forms::existing<aboutForm>()->isVisible(), stateWait);
        aboutForm *about = forms::existing<aboutForm>();
        QVERIFY(QTest::qWaitForWindowExposed(about, stateWait));
        QCOMPARE(madeSince(before), QStringList{QStringLiteral("aboutForm")});
        QCOMPARE(about->hand, QStringLiteral("main"));
        QVERIFY(!m->isEnabled());

        clickOn(about->close);
        QTRY_VERIFY_WITH_TIMEOUT(!about->isVisible(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->isEnabled(), stateWait);
        QVERIFY(programDriver::waitUntilHidden(about->winId()));
    }

    // Each click on the main window, with nothing playing, then with a track
    // playing: it makes the window it opens, when that is not made yet, and
    // nothing else.
    void clicksMakeOnlyWhatTheyOpen_data()
    {
        QTest::addColumn<int>("row");
        const auto rows = clicks();
        for (size_t i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << int(i);
    }

    void clicksMakeOnlyWhatTheyOpen()
    {
        QFETCH(int, row);
        const Click click = clicks()[size_t(row)];
        if (click.playing && get_Length() == 0) {
            // The user's tracks, the first playing; what plays it is no
            // click under test.
            for (const QString &t : m_tracks)
                forms::get<playList_Form>()->add_Entry(t);
            current_Play_Index = 1;
            QVERIFY(open_Music(m_tracks[0]));
            play_Music();
            QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
            QTRY_VERIFY_WITH_TIMEOUT(m->pauseButton->isVisible(), stateWait);
        }
        if (click.before) {
            click.before();
            if (QTest::currentTestFailed())
                return;
        }
        m_boxes.clear();
        QWidget *control = click.control(m);
        QVERIFY2(control, click.name);
        if (control == m->check_SoundDriver && !check_SoundDriver_Form::soundTestOffered())
            QSKIP("no sound card here: the sound test is not offered");
        QTRY_VERIFY2_WITH_TIMEOUT(control->isVisible(), click.name, stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(control->window()->isEnabled(), stateWait);
        const qsizetype before = forms::made().size();
        clickOn(control, QPoint(int(control->width() * click.across), control->height() / 2));
        QTRY_VERIFY2_WITH_TIMEOUT(click.done(), click.name, stateWait);
        QCOMPARE(madeSince(before), click.opens);

        // The window manager closes what the click showed, as a user may.
        if (Form *f = click.shows ? click.shows() : nullptr) {
            QVERIFY(QTest::qWaitForWindowExposed(f, stateWait));
            programDriver::closeFromTitleBar(f->winId());
            QTRY_VERIFY2_WITH_TIMEOUT(!f->isVisible(), click.name, stateWait);
            QVERIFY(programDriver::waitUntilHidden(f->winId()));
        }
    }
};

QTEST_MAIN(tst_triggers_program)
#include "tst_triggers_program.moc"
