#include "app/startLoad_Form.h"

#include "app/windowList.h"
#include "appearance/lrcFont.h"
#include "core/dqMySleep.h"
#include "core/fileShell.h"
#include "core/folderSet.h"
#include "core/formSet.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "core/trayIcon.h"
#include "lyrics/doLrcForm.h"
#include "online/updateCheck.h"
#include "online/welcomeForm.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/version_info.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/MenuForm.h"
#include "playback/check_SoundDriver_Form.h"
#include "engine/player.h"
#include "engine/playerInfo.h"
#include "engine/trackSideEffects.h"
#include "playlist/saveOrOpenFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <ctime>

Q_LOGGING_CATEGORY(lcStartup, "dq.core.startup")

namespace {

const QString restartMarkerName = QStringLiteral("RestartDqPlayer.tmp");

// The splash picture: a rounded panel on the colour key, so the corners are
// see-through.
QImage splashPicture()
{
    QImage img(383, 157, QImage::Format_RGB32);
    img.fill(QColor(0xC7, 0xC7, 0xC7));
    QPainter p(&img);
    // No antialiasing on the outline: blended edge pixels would be neither
    // key nor panel and show as a grey fringe.
    QPainterPath panel;
    panel.addRoundedRect(QRectF(0, 0, 383, 157), 14, 14);
    QLinearGradient fill(0, 0, 0, 157);
    fill.setColorAt(0, QColor(0x2b, 0x33, 0x40));
    fill.setColorAt(1, QColor(0x12, 0x16, 0x1d));
    p.fillPath(panel, fill);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3f, 0xc1, 0xa5), 2));
    p.drawLine(QPointF(16, 44), QPointF(367, 44));
    return img;
}

// CPU time of all the process' threads so far, for the start-up trace.
long processCpuMs()
{
    return static_cast<long>(std::clock() / (CLOCKS_PER_SEC / 1000));
}

// Logs the first time a window is really on screen (mapped and exposed); the
// whole-program test and the start-up benchmark wait for these lines.
class ExposeLogger : public QObject
{
public:
    ExposeLogger(QWindow *w, const char *what) : QObject(w), m_what(what) { w->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && static_cast<QWindow *>(o)->isExposed()) {
            qCInfo(lcStartup, "%s exposed", m_what);
            qCDebug(lcStartup, "%s exposed after %ld ms of process CPU", m_what, processCpuMs());
            deleteLater();
            o->removeEventFilter(this);
        }
        return false;
    }

private:
    const char *m_what;
};

void logWhenExposed(QWidget *w, const char *what)
{
    if (QWindow *handle = w->windowHandle())
        new ExposeLogger(handle, what);
}

// Logs the first paint of the main window's title that shows the resumed
// track: the window the user sees with the player in it, not an empty one.
class TitlePaintLogger : public QObject
{
public:
    explicit TitlePaintLogger(QWidget *label) : QObject(label), m_label(label) { label->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const auto *shown = static_cast<Label *>(m_label);
        if (o == m_label && e->type() == QEvent::Paint && !nowPlay_Title.isEmpty() && shown->caption() == nowPlay_Title) {
            qCInfo(lcStartup, "main window painted with the track");
            qCDebug(lcStartup, "main window painted with the track after %ld ms of process CPU", processCpuMs());
            m_label->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_label;
};

// A shown window is only mapped once the window system has answered; the
// sequence runs before the event loop does, so give the splash that moment
// (bounded: without a window system answer the sequence simply goes on).
void waitUntilExposed(QWidget *w)
{
    QElapsedTimer waited;
    waited.start();
    dqMySleep sleep;
    while (w->windowHandle() && !w->windowHandle()->isExposed() && waited.elapsed() < 500)
        if (!sleep.Wait(5))
            break;
}

} // namespace

std::function<void(const QString &)> &startLoad_Form::stepHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

startLoad_Form::startLoad_Form()
{
    forms::setStartObject(this);
    windowList::install();
    window::makeSkinWindow(this);
    setCaption(QStringLiteral("青禾乐匣"));
    setObjectName(QStringLiteral("startLoad_Form"));
    Move(0, 0, 5775, 2385);

    title_ICO = new Image(this);
    twips::move(title_ICO, 300, 150, 390, 390);
    title_ICO->setStretch(true);

    title = new Label(this);
    twips::move(title, 810, 165, 3600, 390);
    title->setCaption(QStringLiteral("青禾乐匣"));
    title->setStyleSheet(QStringLiteral("color: #e8eef5; font: bold 11pt \"微软雅黑\";"));

    showText = new Label(this);
    showText->setObjectName(QStringLiteral("showText"));
    twips::move(showText, 300, 1110, 5175, 720);
    QFont f(QStringLiteral("微软雅黑"), 18);
    f.setBold(true);
    showText->setFont(f);
    showText->setStyleSheet(QStringLiteral("color: #ffffff;"));
    // A download's status with the version in it is longer than the box.
    showText->setFitToBox(true);
}

void startLoad_Form::set_Status(const QString &text)
{
    showText->setCaption(text);
    // The sequence runs before the event loop is idle: paint now.
    showText->repaint();
}

bool startLoad_Form::step(const char *number, const std::function<void()> &body)
{
    try {
        if (stepHook())
            stepHook()(QString::fromLatin1(number));
        QElapsedTimer took;
        took.start();
        body();
        qCDebug(lcStartup, "step %s: %lld ms (process CPU %ld ms)", number, static_cast<long long>(took.elapsed()),
                processCpuMs());
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcStartup, "start-up step %s failed: %s", number, e.what());
    } catch (...) {
        qCWarning(lcStartup, "start-up step %s failed", number);
    }
    return false;
}

void startLoad_Form::Form_Load()
{
    setPicture(splashPicture());
    // The first touch of the main window creates it, hidden.
    step("0.1", [this] { title_ICO->setPicture(forms::get<Main>()->title_ICO->picture()); });

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    }
    show();
    logWhenExposed(this, "splash");
    waitUntilExposed(this);
    set_Status(QStringLiteral("请稍后，程序加载中..."));

    player_Start_Load();
}

void startLoad_Form::player_Start_Load()
{
    Main *main = forms::get<Main>();
    auto programTitle = [main] { return main->title->caption(); };

    step("1", [main] { main->vesion = version_info::own().version().trimmed(); });

    step("2", [this] { set_Status(QStringLiteral("皮肤、语言初始化中...")); });
    step("2.1", [] { skin_Set_All(); });
    step("2.2", [] { slide_Sleep = 1; });
    // Only reading before the running-copy test: a copy that ends there must
    // leave the settings, the folders and every file as it found them (a bad
    // settings file moved aside by a copy that then ends would reset the
    // settings of the copy that goes on without a word).
    step("2.3", [] { fix_Play_Folders(); });
    step("2.4", [] { load_Language_Set(); });

    bool ending = false;
    step("3", [&] {
        set_Status(QStringLiteral("检测程序启动数..."));
        const QFileInfo marker(get_Special_Folder(51) + restartMarkerName);
        if (marker.isFile()) {
            // A copy that restarts itself leaves this behind; it may still run,
            // holding the lock until it ends. This copy takes the lock over
            // then, so that later copies meet it.
            set_Restart_Flag(false);
            take_Over_Instance_Lock();
            return;
        }
        if (marker.exists())
            qCWarning(lcStartup) << "ignoring a non-file named like the restart marker:" << marker.filePath();
        // The lock decides between copies of this program file, however close
        // together they start: exactly one gets it. The process list only
        // finds copies of other files (or stands in when no lock can be had),
        // and counts only those that started before us, so that two copies
        // never both give way to each other.
        const process::InstanceLock lock = process::instanceLock(
            shell::privateTempFolder(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        if (lock == process::InstanceLock::Elsewhere || check_Instance_Running(lock == process::InstanceLock::Ours)) {
            ending = true;
            // Nothing of this copy is on the screen but the splash, and the
            // other copy's windows may come up after the box.
            msgbox::show(already_Running, msgbox::Exclamation | msgbox::Topmost | msgbox::SetForeground,
                         programTitle());
        }
    });
    if (ending) {
        qCInfo(lcStartup) << "another copy is running; ending";
        forms::unload(this);
        return; // only reached when a test keeps the process alive
    }

    // Only the copy that goes on may clean up after interrupted saves: another
    // copy may be writing its files this very moment. The folders and the
    // settings keys are made next; a bad settings file is moved aside then,
    // and the next step tells of it.
    step("3.1", [] {
        remove_Stale_Saves();
        update::remove_Stale_Parts();
    });
    step("3.2", [] { create_Play_Set(); });
    step("3.3", [&] {
        const QString kept = registry::takeSetAsideFile();
        if (!kept.isEmpty())
            msgbox::show(folderSet::settingsSetAside_Text(now_Language, QDir::toNativeSeparators(kept)),
                         msgbox::Exclamation, programTitle());
    });

    step("4", [&] {
        add_Tray_Icon(main);
        set_Tray_Tip(programTitle());
    });

    step("5", [&] {
        set_Status(QStringLiteral("检测系统声卡..."));
        if (!check_SoundDriver_Form::hasOutputDevice()) {
            msgbox::show(noSoundCard_Warning, msgbox::Critical, programTitle());
            main->check_SoundDriver->hide();
            qCInfo(lcStartup) << "no sound card: the sound test is hidden";
            // The menu is built when it first pops up and takes this then.
            check_SoundDriver_Form::soundTestOffered() = false;
            if (MenuForm *menus = forms::existing<MenuForm>())
                menus->check_SoundDriver->setEnabled(false);
        }
    });

    bool checkForUpdate = false;
    step("6", [&] {
        if (get_AutoUpdate() != 0) {
            set_Status(QStringLiteral("检测更新软件版本..."));
            checkForUpdate = true;
        }
    });

    step("7", [&] {
        set_Status(QStringLiteral("初始化播放器..."));
        main->setEnabled(false);
    });
    // A resumed track may need its lyrics from the web, which can take long:
    // that lookup waits until the player is on screen.
    hold_Web_Lookups(true);
    step("7.2", [] { load_Genre_List(); });
    step("7.3", [&] { set_Lrc_Preview_Text(main->title->caption()); });
    step("7.4", [] {
        if (load_Lrc_Font_Set(QStringLiteral("Desktop")))
            desktopLrc_Font_Set(true);
    });
    step("7.5", [] {
        if (load_Lrc_Font_Set(QStringLiteral("Other")))
            otherLrc_Font_Set(true);
    });
    step("7.6", [] {
        // The flag the desktop lyrics show lives in the store: reading it
        // builds no window.
        const int value = setControl::shadow().autoVisibleLrc ? 1 : 0;
        if (setControl::links().setAutoOpenBox)
            setControl::links().setAutoOpenBox(value);
        else
            setControl::shadow().autoOpenBox = value;
    });
    step("7.7", [] { get_Desktop_Info(); });
    step("7.8", [&] {
        const int first = window::systemMetric(window::SM_CLEANBOOT);
        const int second = window::systemMetric(window::SM_CLEANBOOT);
        if (first == 1 || second == 2)
            msgbox::show(safeMode_Warning, msgbox::Exclamation, programTitle());
    });
    step("7.10", [] {
        // The settings dialog shows this mode when it is built.
        playMode_Value = get_PlayMode();
        isAutoPlay_Value = get_isAutoPlay();
        videoInterface_Value = get_VideoInterface();
    });

    bool openNews = false;
    step("8", [&] {
        set_Status(QStringLiteral("获取资讯列表..."));
        if (!get_AutoShowWelcome()) {
            main->welcome->show();
        } else {
            main->welcome->hide();
            openNews = true;
        }
    });

    // Steps 9 and 10 run whatever happened before: the player must end up
    // usable even when an earlier step failed.
    step("9", [&] {
        set_Status(QStringLiteral("加载曲目列表..."));
        main->main_Load();
    });
    if (!main->isEnabled()) {
        qCWarning(lcStartup) << "main window still disabled after loading the list; enabling it";
        main->setEnabled(true);
    }

    step("10", [this] { set_Status(QStringLiteral("完毕！启动播放器...")); });
    hide();
    if (main->isResumePending())
        new TitlePaintLogger(main->playInfo_Show);
    // A window shown with no position of its own is placed by the window
    // manager, away from whatever else is on the screen (a resumed video).
    if (!main->testAttribute(Qt::WA_Moved))
        main->move(window::centredOn(nullptr, main->size()));
    main->show();
    logWhenExposed(main, "main window");
    qCInfo(lcStartup) << "start-up done";
    hold_Web_Lookups(false);
    // The resumed track starts with the window on screen: the window shows
    // it playing from the fade-in's first step, where it first paints.
    main->resume_Play();
    // The check waits on the update server, which may be slow or silent: it
    // runs once the main window is up and usable, where the user can also
    // cancel it (a second check from the menu). Asked any earlier, a message
    // pump inside the start-up would run it there.
    if (checkForUpdate)
        QTimer::singleShot(0, this, [] { check_Update(false); });
    // The news server is waited on the same way: the panel opens when its
    // description has come, over the window that is already usable.
    if (openNews)
        QTimer::singleShot(0, this, [] { forms::get<welcomeForm>()->Start(false); });
}

bool startLoad_Form::check_Instance_Running(bool lockHeld)
{
    try {
        // Copies meet through the private temp folder (restart marker, lock):
        // only copies sharing our runtime folder are copies of this session.
        const QString ownRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const process::Entry me = process::self();
        const QString ownFile = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        for (const process::Entry &p : process::running()) {
            if (p.pid == me.pid || !process::startedBefore(p, me))
                continue;
            if (p.exePath.isEmpty() || !QFileInfo(p.exePath).isFile())
                continue;
            // Copies of our own file waited for the lock we hold and give way.
            if (lockHeld && QFileInfo(p.exePath).canonicalFilePath() == ownFile)
                continue;
            if (process::environmentValue(QFileInfo(p.exeLink).path(), "XDG_RUNTIME_DIR") != ownRuntime)
                continue;
            // Read through /proc: the running file, even if the path was replaced since.
            const QString name = version_info::read(p.exeLink).internalName();
            if (name.toUpper() == QStringLiteral("DQPLAYER"))
                return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

void startLoad_Form::take_Over_Instance_Lock()
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (process::instanceLock(shell::privateTempFolder(), exe) != process::InstanceLock::Elsewhere)
        return;
    auto *retry = new QTimer(this);
    retry->setInterval(250);
    connect(retry, &QTimer::timeout, retry, [retry, exe] {
        if (process::instanceLock(shell::privateTempFolder(), exe) != process::InstanceLock::Elsewhere)
            retry->deleteLater();
    });
    retry->start();
}

void startLoad_Form::Form_QueryUnload(bool &cancel, int unloadMode)
{
    Q_UNUSED(unloadMode)
    // Nothing typed in the lyrics editor is dropped without the user's
    // answer; Cancel keeps the program running.
    if (doLrcForm *editor = forms::existing<doLrcForm>(); editor && !editor->mayEnd()) {
        cancel = true;
        return;
    }
    cancel = false;
    // The media device is closed without touching the displays.
    mci::closeAll();
    del_Tray_Icon();
    app::end(0);
}
