// The whole program from a fresh home under a real window manager, clicked
// with real X pointer events (xdotool): a window's controls work before the
// window they open exists (the about icon as the very first click), and a
// click makes no window but the one it opens (the log of windows made).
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
#include "playback/check_SoundDriver_Form.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "lyrics/doLrcForm.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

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

} // namespace

class tst_triggers_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QTemporaryDir m_media;
    QStringList m_tracks;
    QStringList m_boxes;
    Main *m = nullptr;

    // A real click on the middle of a control, or at `at` inside it. The
    // mini strip is brought down first, as a user does: by touching the
    // screen's top row above it.
    static void clickOn(QWidget *w, QPoint at = QPoint())
    {
        if (auto *mini = qobject_cast<miniForm *>(w->window())) {
            const QPoint edge = mini->mapToGlobal(QPoint(mini->width() / 2, 0));
            programDriver::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(edge.x()),
                                    QStringLiteral("0")});
            QTRY_VERIFY_WITH_TIMEOUT(mini->stripTop() >= 0, stateWait);
        }
        const QPoint global = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
        const QString where = programDriver::xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
        // "mousemove --sync" waits for a motion that never comes when the
        // pointer is there already.
        if (!where.contains(QStringLiteral("X=%1\n").arg(global.x())) || !where.contains(QStringLiteral("Y=%1\n").arg(global.y())))
            programDriver::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                    QString::number(global.y())});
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
    };

    static constexpr int kLength = 120000;

    // A control of the mini window, made by an earlier row; none without it.
    static QWidget *ofMini(Image *miniForm::*control)
    {
        miniForm *made = forms::existing<miniForm>();
        return made ? made->*control : nullptr;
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
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            m_boxes << r.text;
            return int(msgbox::Ok);
        });
        app::setExitOverride([](int) {});
        for (int i = 0; i < 2; ++i) {
            m_tracks << m_media.filePath(QStringLiteral("track %1.wav").arg(i + 1));
            QVERIFY(media::writeWav(m_tracks.last(), kLength));
        }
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
