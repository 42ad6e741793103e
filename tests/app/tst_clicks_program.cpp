// The whole program under a real window manager (openbox), every click and
// key a real X event (xdotool), as a new user gives them: the main window's
// bars answer on their filled part after a real file dialog, however it
// ended; quick clicks on the list's scrollbar arrows and on a skinned button
// all count; a seek bar's last pixels seek to the end; a video window made
// while a track plays shows the main window's volume; quick track changes
// into a video leave the playing entry's position on the title; the list's
// path tooltip is one line wide. Real playback on null audio, and on a
// private sound server where that is what shows the fault.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "core/publciParameter.h"
#include "engine/player.h"
#include "engine/playerState.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "playlist/ListBox.h"
#include "playlist/playList_Form.h"
#include "privateSoundServer.h"
#include "support/nowMusic.h"
#include "support/stateWait.h"
#include "controls/listScrollbar.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using nowMusic::mode;

// The main window's background between the lyric line and the about icon.
const QPoint mainEmptyPlace(2400 / 15, 5000 / 15);

// Counts the program's mouse releases on each widget and its key releases,
// whoever handles them.
class InputCount : public QObject
{
public:
    QHash<QObject *, int> releasesOn;
    QHash<int, int> keyReleases;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++releasesOn[watched];
        else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            ++keyReleases[static_cast<QKeyEvent *>(event)->key()];
        return false;
    }
};

void clicksPointerTo(const QPoint &global)
{
    programDriver::xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    if (!QTest::qWaitFor([global] { return QCursor::pos() == global; }, stateWait))
        qWarning() << "the pointer did not reach" << global;
}

// `count` left clicks at a point of a widget, `gapMs` apart: two quick ones
// are what the toolkit reports as a click and a double-click.
void clicksAt(QWidget *w, QPoint local, int count = 1, int gapMs = 40)
{
    clicksPointerTo(w->mapToGlobal(local));
    programDriver::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
                            QStringLiteral("--delay"), QString::number(gapMs), QStringLiteral("1")});
}

// The toolkit's tooltip while it is shown.
QLabel *shownTip()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel *>(w);
    return nullptr;
}

QString tipPlainText(const QLabel *tip)
{
    QTextDocument doc;
    doc.setHtml(tip->text());
    return doc.toPlainText().replace(QChar::Nbsp, u' ');
}

// The child windows of the X window of `w`: a control drawn into its
// window has none.
int nativeChildren(QWidget *w)
{
    int n = 0;
    for (QWidget *c : w->findChildren<QWidget *>())
        n += !c->isWindow() && c->internalWinId() ? 1 : 0;
    return n;
}

} // namespace

class tst_clicks_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QTemporaryDir m_media;
    QStringList m_long;      // two-minute WAVs
    QString m_tone, m_clip, m_longClip;
    InputCount m_input;
    QList<QPair<QString, int>> m_commands;
    Main *m = nullptr;
    playList_Form *list = nullptr;
    std::unique_ptr<PrivateSoundServer> m_server;   // started by the first row that plays on it

    // Plays on the private sound server from here to the test's cleanup.
    void playOnTheServer()
    {
        if (!m_server) {
            if (!PrivateSoundServer::available())
                QSKIP("pulseaudio and pulseaudio-utils are not installed");
            auto server = std::make_unique<PrivateSoundServer>();
            const QString folder = m_media.filePath(QStringLiteral("server"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY2(server->start(folder), qPrintable(server->log()));
            qputenv("PULSE_SERVER", server->address().toUtf8());
            m_server = std::move(server);
        }
        mci::setAudioOutput(QStringLiteral("pulse"));
    }

    // A 20 s tone made by ffmpeg, its kind chosen by the name; false without ffmpeg.
    bool makeTone(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=20", path});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    void fillList(const QStringList &paths)
    {
        list->clear_Entries();
        for (const QString &p : paths)
            list->add_Entry(p);
    }

    // Plays entry `row` (from 0) as the list's Enter would, and waits until it plays.
    void playRow(int row)
    {
        list->playList_Item->setListIndex(row);
        list->playThis();
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, list->List1->List(row), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
    }

    // `emptyAt`: a point of the window where a click does nothing.
    bool activate(QWidget *w, std::optional<QPoint> emptyAt = std::nullopt)
    {
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), stateWait);
            QVERIFY2(programDriver::activate(w, 60000, emptyAt), qPrintable(programDriver::activeReport(w)));
        }();
        return !QTest::currentTestFailed();
    }

    void showList()
    {
        if (!list->isVisible())
            clicksAt(m->playListButton, m->playListButton->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(list, stateWait));
    }

    // Back to the main window from the mini strip, with its own button.
    void leaveMini()
    {
        miniForm *mini = forms::existing<miniForm>();
        if (!mini || !mini->isVisible())
            return;
        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clicksAt(mini->mini_Button, mini->mini_Button->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible() && !mini->isVisible(), stateWait);
    }

    // The seek command the last click sent, and the device's answer.
    QPair<QString, int> lastSeek() const
    {
        for (auto it = m_commands.crbegin(); it != m_commands.crend(); ++it)
            if (it->first.startsWith(QLatin1String("seek NOWMUSIC to ")))
                return *it;
        return {};
    }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, true);
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        app::setExitOverride([](int) {});
        mci::setCommandObserver([this](const QString &c, int code) {
            if (c.startsWith(QLatin1String("seek ")))
                m_commands << qMakePair(c, code);
        });
        qApp->installEventFilter(&m_input);
        for (int i = 0; i < 10; ++i) {
            m_long << m_media.filePath(QStringLiteral("long %1.wav").arg(i));
            QVERIFY(media::writeWav(m_long.last(), 120000, 330 + 20 * i, 0, 0.1, 8000));
        }
        m_tone = m_media.filePath(QStringLiteral("tone.mp3"));
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3"), m_tone));
        m_clip = m_media.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), m_clip));
        m_longClip = m_media.filePath(QStringLiteral("long clip.mp4"));
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/long_clip.mp4"), m_longClip));

        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_VERIFY_WITH_TIMEOUT(!forms::startObject() || !forms::startObject()->isVisible(), stateWait);
    }

    void init()
    {
        playMode_Value = 0;
        isAutoPlay_Value = 0;
        // Videos in the player's own video window, as the settings' video box sets it.
        videoInterface_Value = QByteArray(QTest::currentTestFunction()).contains("ideo") ? 1 : 0;
        m_commands.clear();
    }

    void cleanup()
    {
        leaveMini();
        close_Music(0);
        if (VideoScreen_Form *video = forms::existing<VideoScreen_Form>())
            video->hide();
        mci::setAudioOutput(QStringLiteral("null"));
    }

    // The open-file dialog, opened by its key or its button and ended by
    // Esc, by Cancel or with a file, leaves the main window's bars taking
    // a click anywhere, on their filled part too.
    void barsAfterTheFileDialog_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("ending");
        QTest::newRow("F7, Esc") << true << "Esc";
        QTest::newRow("button, Cancel") << false << "Cancel";
        QTest::newRow("button, Esc") << false << "Esc";
        QTest::newRow("F7, a file") << true << "file";
    }
    void barsAfterTheFileDialog()
    {
        QFETCH(bool, byKey);
        QFETCH(QString, ending);
        fillList(m_long.mid(0, 3));
        playRow(0);
        const QString chosen = m_long.at(3);

        // The dialog is answered from inside its own event loop, where the
        // key or click that opened it is still being handled.
        bool answered = false;
        int step = 0;
        QTimer answer;
        answer.setInterval(50);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || QApplication::activeWindow() != dialog)
                return;
            if (ending == QLatin1String("Esc") && step++ == 0) {
                programDriver::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            } else if (ending == QLatin1String("Cancel") && step++ == 0) {
                QPushButton *cancel = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
                clicksAt(cancel, cancel->rect().center());
            } else if (ending == QLatin1String("file")) {
                // The name typed into the name box; Enter again while the
                // name's completion list takes the first one.
                if (step++ == 0)
                    programDriver::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), chosen});
                else if (step % 20 == 2)
                    programDriver::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            }
            answered = true;
        });
        answer.start();
        QVERIFY(activate(m, mainEmptyPlace));
        if (byKey)
            programDriver::xdotool({QStringLiteral("key"), QStringLiteral("F7")});
        else
            clicksAt(m->openFile_Button, m->openFile_Button->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(answered && !QApplication::activeModalWidget() && m->isEnabled(), stateWait);
        answer.stop();
        if (ending == QLatin1String("file"))
            QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, chosen, stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        const QString where = QStringLiteral("; controls of the main window with an X window of their own: %1")
                                  .arg(nativeChildren(m));

        // The volume: the whole bar green, a click in its first half.
        playerState::instance().setVolume(1000);
        QTRY_COMPARE_WITH_TIMEOUT(m->Volume_Set->width(), m->Volume_Set_BG->width(), stateWait);
        const QPoint onVolumeFill(m->Volume_Set_BG->width() * 2 / 5, m->Volume_Set_BG->height() / 2);
        QVERIFY(m->Volume_Set->geometry().contains(m->Volume_Set_BG->mapTo(m, onVolumeFill)));
        clicksAt(m->Volume_Set_BG, onVolumeFill);
        QTRY_VERIFY2_WITH_TIMEOUT(m->Volume_Set->width() == onVolumeFill.x(),
                                  qPrintable(QStringLiteral("the volume fill stayed %1 px after a click at %2")
                                                 .arg(m->Volume_Set->width()).arg(onVolumeFill.x()) + where),
                                  stateWait);

        // The seek bar: played past its middle, a click a quarter along it,
        // on the played part, seeks back there.
        const qint64 length = get_Length();
        QVERIFY(seek_Music(length * 3 / 4));
        QTRY_VERIFY_WITH_TIMEOUT(m->load_Played->width() > m->load_Played_BG->width() / 2, stateWait);
        const QPoint onSeekFill(m->load_Played_BG->width() / 4, m->load_Played_BG->height() / 2);
        QVERIFY(m->load_Played->geometry().contains(m->load_Played_BG->mapTo(m, onSeekFill)));
        m_commands.clear();
        clicksAt(m->load_Played_BG, onSeekFill);
        QTRY_VERIFY2_WITH_TIMEOUT(!lastSeek().first.isEmpty(), qPrintable(QStringLiteral("no seek") + where), stateWait);
        QCOMPARE(lastSeek().second, 0);
        QTRY_VERIFY_WITH_TIMEOUT(nowMusic::position() < length / 2, stateWait);
    }

    // Quick clicks on a skinned control: every click acts, the second of a
    // pair (a double-click to the toolkit) as the first.
    void quickClicksAllCount_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("moved");    // rows the list's first visible row moves, or entries the player moves
        QTest::newRow("down arrow, two") << "down" << 2 << 2;
        QTest::newRow("down arrow, four") << "down" << 4 << 4;
        QTest::newRow("up arrow, two") << "up" << 2 << -2;
        QTest::newRow("next button, two") << "next" << 2 << 2;
    }
    void quickClicksAllCount()
    {
        QFETCH(QString, control);
        QFETCH(int, clicks);
        QFETCH(int, moved);
        QStringList entries;
        for (int i = 0; i < 200; ++i)
            entries << m_long.at(i % m_long.size());
        fillList(entries);
        showList();
        QWidget *target = control == QLatin1String("down") ? static_cast<QWidget *>(list->P3)
                          : control == QLatin1String("up") ? static_cast<QWidget *>(list->P1)
                                                            : static_cast<QWidget *>(m->nextButton);
        int before = 0;
        if (control == QLatin1String("next")) {
            playRow(3);
            before = current_Play_Index;
        } else {
            list_Set_TopIndex(list->playList_Item, 50);
            QTRY_VERIFY_WITH_TIMEOUT(target->isVisible(), stateWait);
            before = list_TopIndex(list->playList_Item);
            QCOMPARE(before, 50);
        }
        m_input.releasesOn[target] = 0;
        clicksAt(target, target->rect().center(), clicks);
        QVERIFY(QTest::qWaitFor([&] { return m_input.releasesOn.value(target) >= clicks; }, stateWait));
        if (control == QLatin1String("next")) {
            QCOMPARE(current_Play_Index, before + moved);
            QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, list->List1->List(current_Play_Index - 1), stateWait);
        } else {
            QCOMPARE(list_TopIndex(list->playList_Item), before + moved);
        }
    }

    // A click anywhere on a seek bar seeks, on its last pixels too: a point
    // past the end is the end, and the track then ends as at its end (the
    // next entry plays). On the sound server the libmpv module's output may
    // run dry before mpv drains it (not every time): there a click on the
    // last pixel ends each of three tracks of a kind in a row, sound files
    // on the main and mini windows, a video in its window on the main
    // window's bar and its own. A click a little short of the last pixel,
    // landing a fifth of a second before the end of an M4A and of a video
    // on the main window's bar, plays the rest and reaches the next entry.
    // The output may never say it has played that rest, but the player's
    // fade-in after the seek hides that here: the device's watch that ends
    // such a track is held by tst_moduleSeekEnd, which sets the volume at once.
    void seekBarEnds_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("fromEnd"); // pixels from the bar's last one
        QTest::addColumn<QString>("file"); // on the sound server; none: a WAV, or the long clip on the video window, on null audio
        // When above 0, the click is at the pixel that lands nearest this
        // many ms before the end instead, and the track is to end.
        QTest::addColumn<int>("shortOfEndMs");
        for (const char *window : {"main", "mini", "video"})
            for (int k : {0, 1, 2, 3, 6})
                QTest::addRow("%s, %d px from the end", window, k) << QString::fromLatin1(window) << k << QString() << 0;
        const struct { const char *window, *file; } served[] = {
            {"main", "song.mp3"}, {"main", "song.m4a"}, {"mini", "song.m4a"}, {"main", "long clip.mp4"}, {"video", "long clip.mp4"},
        };
        for (const auto &row : served)
            QTest::addRow("%s, %s on the sound server, last pixel", row.window, row.file)
                << QString::fromLatin1(row.window) << 0 << QString::fromLatin1(row.file) << 0;
        for (const char *file : {"song.m4a", "long clip.mp4"})
            QTest::addRow("main, %s on the sound server, 200 ms short of the end", file)
                << QStringLiteral("main") << 0 << QString::fromLatin1(file) << 200;
    }
    void seekBarEnds()
    {
        QFETCH(QString, window);
        QFETCH(int, fromEnd);
        QFETCH(QString, file);
        QFETCH(int, shortOfEndMs);
        const bool video = window == QLatin1String("video") || file.endsWith(QLatin1String(".mp4"));
        videoInterface_Value = video ? 1 : 0;
        QString track = video ? m_longClip : m_long.at(1);
        int tracks = 1;
        if (!file.isEmpty()) {
            playOnTheServer();
            if (!m_server)
                return;
            if (!file.endsWith(QLatin1String(".mp4"))) {
                track = m_media.filePath(file);
                if (!QFile::exists(track) && !makeTone(track))
                    QSKIP("ffmpeg could not make the tone");
            }
            tracks = 3;
        }
        QStringList entries{m_long.at(0)};
        for (int i = 0; i < tracks; ++i)
            entries << track;
        fillList(entries << m_long.at(2));
        playRow(1);
        if (window == QLatin1String("mini")) {
            QVERIFY(activate(m, mainEmptyPlace));
            clicksAt(m->mini_Button, m->mini_Button->rect().center());
            miniForm *mini = forms::get<miniForm>();
            QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible(), stateWait);
            QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        }
        for (int played = 1; played <= tracks; ++played) {
            Image *bar = m->load_Played_BG;
            if (video) {
                VideoScreen_Form *v = forms::existing<VideoScreen_Form>();
                QVERIFY(v);
                QTRY_VERIFY_WITH_TIMEOUT(v->isVisible(), stateWait);
                QVERIFY(QTest::qWaitForWindowExposed(v, stateWait));
                if (window == QLatin1String("video"))
                    bar = v->load_Played_BG;
                else
                    QVERIFY(activate(m, mainEmptyPlace));   // over the video window, which may cover its bar
            } else if (window == QLatin1String("mini")) {
                bar = forms::get<miniForm>()->load_Played_BG;
            }
            const qint64 length = get_Length();
            QVERIFY(length > 0);
            const double scale = twips::width(bar) - 60;
            const auto landing = [&](int x) { return std::min<qint64>(qRound64(x * 15 / scale * length), length); };
            int x = bar->width() - 1 - fromEnd;
            if (shortOfEndMs > 0) {
                // The bar's last pixels are all past the end.
                const auto miss = [&](int at) { return std::abs(length - landing(at) - shortOfEndMs); };
                for (int at = x; at >= 0; --at)
                    if (miss(at) < miss(x))
                        x = at;
            }
            const qint64 wanted = landing(x);
            // A video that ends at the click may take its window, and the bar, with it.
            const int barWidth = bar->width();
            m_commands.clear();
            clicksAt(bar, QPoint(x, bar->height() / 2));
            QTRY_VERIFY_WITH_TIMEOUT(!lastSeek().first.isEmpty(), stateWait);
            // Rounded the other way by the bar's own twips, at most a pixel's worth.
            const qint64 sent = lastSeek().first.section(u' ', -1).toLongLong();
            QVERIFY2(sent <= length && std::abs(sent - wanted) <= length / barWidth + 1,
                     qPrintable(QStringLiteral("%1 of %2 ms, %3 wanted").arg(sent).arg(length).arg(wanted)));
            QCOMPARE(lastSeek().second, 0);
            if (shortOfEndMs > 0) {
                QVERIFY2(sent < length && length - sent <= 2 * shortOfEndMs,
                         qPrintable(QStringLiteral("landed at %1 of %2 ms").arg(sent).arg(length)));
                qInfo("track %d: the click at pixel %d of %d lands %lld ms before the end", played, x, barWidth, length - sent);
            } else if (wanted < length)
                continue;
            // current_Play_Index counts from 1: the entry after the one ended.
            QTRY_VERIFY2_WITH_TIMEOUT(current_Play_Index == played + 2,
                                      qPrintable(QStringLiteral("track %1 of %2 never ended: %3 at %4 of %5 ms, entry %6")
                                                     .arg(played).arg(tracks).arg(mode()).arg(nowMusic::position())
                                                     .arg(length).arg(current_Play_Index)),
                                      stateWait);
            QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        }
    }

    // A video window made while a track plays shows the main window's level
    // on its own bar, to the pixel, and keeps it through full screen and back.
    void newVideoWindowShowsTheVolume_data()
    {
        QTest::addColumn<int>("pixel"); // where the main window's bar is clicked
        QTest::newRow("the issue's 20 of 70") << 20;
        QTest::newRow("45 of 70") << 45;
    }
    void newVideoWindowShowsTheVolume()
    {
        QFETCH(int, pixel);
        fillList({m_long.at(0), m_longClip});
        playRow(0);
        clicksAt(m->Volume_Set_BG, QPoint(pixel, m->Volume_Set_BG->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(m->Volume_Set->width(), pixel, stateWait);
        playRow(1);
        VideoScreen_Form *v = forms::existing<VideoScreen_Form>();
        QVERIFY(v);
        QTRY_VERIFY_WITH_TIMEOUT(v->isVisible(), stateWait);
        const auto expected = [&] {
            return qRound(double(m->Volume_Set->width()) / m->Volume_Set_BG->width() * twips::width(v->Volume_Set_BG) / 15);
        };
        QCOMPARE(v->Volume_Set->width(), expected());
        // Full screen (Enter) and back (Esc) lay the bar out again.
        for (const char *key : {"Return", "Escape"}) {
            QVERIFY(activate(v));
            const bool full = video_IsFullScreen;
            programDriver::xdotool({QStringLiteral("key"), QLatin1String(key)});
            QTRY_COMPARE_WITH_TIMEOUT(video_IsFullScreen, !full, stateWait);
            QTRY_COMPARE_WITH_TIMEOUT(v->Volume_Set->width(), expected(), stateWait);
        }
    }

    // Two quick track changes, the second into a video: the title names the
    // playing entry's place, on every window that shows it.
    void quickChangesIntoAVideo_data()
    {
        QTest::addColumn<QString>("between"); // the entry the first change reaches
        QTest::newRow("a sound file") << "sound";
        QTest::newRow("a video") << "video";
    }
    void quickChangesIntoAVideo()
    {
        QFETCH(QString, between);
        QStringList entries = m_long.mid(0, 4);
        entries << (between == QLatin1String("video") ? m_clip : m_tone) << m_longClip << m_long.mid(4, 4);
        fillList(entries);
        playRow(3);
        QVERIFY(activate(m, mainEmptyPlace));
        m_input.keyReleases[Qt::Key_F6] = 0;
        programDriver::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"),
                                QStringLiteral("F6"), QStringLiteral("F6")});
        // Checked from here, every handler the keys started has returned.
        QVERIFY(QTest::qWaitFor([&] { return m_input.keyReleases.value(Qt::Key_F6) >= 2 && nowPlay_File == m_longClip; },
                                stateWait));
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        QCOMPARE(current_Play_Index, 6);
        const QString prefix = QStringLiteral("〖6/10〗");
        QVERIFY2(nowPlay_Title.startsWith(prefix), qPrintable(nowPlay_Title));
        QTRY_VERIFY2_WITH_TIMEOUT(m->playInfo_Show->caption().startsWith(prefix) || m->playInfo_Show->caption() == setProgress_Wait,
                                  qPrintable(m->playInfo_Show->caption()), stateWait);
        VideoScreen_Form *v = forms::existing<VideoScreen_Form>();
        QVERIFY(v);
        QTRY_VERIFY2_WITH_TIMEOUT(v->playInfo_Show->caption().startsWith(prefix), qPrintable(v->playInfo_Show->caption()),
                                  stateWait);
    }

    // The path under the pointer, on one line as wide as the screen allows;
    // a path wider than the screen broken into lines that fit it.
    void pathTooltip()
    {
        const QString shortPath = m_long.at(0);
        QString deep = m_media.path();
        for (int i = 0; deep.size() < 400; ++i)
            deep += QStringLiteral("/a folder with a long name number %1").arg(i);
        QVERIFY(QDir().mkpath(deep));
        const QString longPath = deep + QStringLiteral("/the song.wav");
        QVERIFY(media::writeWav(longPath, 500));
        fillList({shortPath, longPath});
        showList();
        // The toolkit shows tooltips in the active window.
        QVERIFY(activate(list));
        const int screenWidth = list->screen()->availableGeometry().width();
        ListBox *l = list->playList_Item;
        for (int row = 0; row < 2; ++row) {
            const QString path = list->List1->List(row);
            clicksPointerTo(list->mapToGlobal(QPoint(list->width() / 2, list->height() + 40)));
            QTRY_VERIFY_WITH_TIMEOUT(!shownTip(), stateWait);
            clicksPointerTo(l->viewport()->mapToGlobal(l->visualItemRect(l->item(row)).center()));
            QTRY_VERIFY2_WITH_TIMEOUT(shownTip() && tipPlainText(shownTip()).remove(u'\n') == path, qPrintable(shownTip() ? shownTip()->text() + QStringLiteral(" | ") + tipPlainText(shownTip()) : QStringLiteral("no tip; list tip: ") + l->toolTip()), stateWait);
            QLabel *tip = shownTip();
            const QFontMetrics fm(tip->font());
            const int lines = int(tipPlainText(tip).count(u'\n')) + 1;
            QVERIFY2(tip->width() <= screenWidth, qPrintable(QString::number(tip->width())));
            if (fm.horizontalAdvance(path) + 20 < screenWidth) {
                QCOMPARE(lines, 1);
                QVERIFY2(tip->height() < 2 * fm.lineSpacing(), qPrintable(QString::number(tip->height())));
                QVERIFY(tip->width() >= fm.horizontalAdvance(path));
            } else {
                // As few lines as the screen's width needs.
                QVERIFY2(lines >= 2 && lines <= fm.horizontalAdvance(path) / (screenWidth / 2) + 1,
                         qPrintable(QString::number(lines)));
            }
        }
    }
};

QTEST_MAIN(tst_clicks_program)
#include "tst_clicks_program.moc"
