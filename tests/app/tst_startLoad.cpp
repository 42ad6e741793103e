// The start-up sequence run inside the test: what it leaves behind, that a
// failing step does not stop it, and the safe-boot warning.
#include "appearance/language_Set_Table.h"
#include "core/folderSet.h"
#include "core/onlineSettings.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "app/startLoad_Form.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/tray.h"
#include "platform/wave_out.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/MenuForm.h"
#include "playback/miniForm.h"
#include "support/stateWait.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

static QByteArray readAllOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class tst_startLoad : public QObject
{
    Q_OBJECT
    QStringList boxes;
    QList<int> exits;

    // Runs the whole sequence as the program's start does.
    startLoad_Form *start()
    {
        boxes.clear();
        exits.clear();
        return forms::get<startLoad_Form>();
    }

private slots:
    void initTestCase()
    {
        // Before any window is made, as a user's settings are there before the start.
        QVERIFY(profile::writeString(QStringLiteral("identity"), QStringLiteral("urlInfoAbout"),
                                     QStringLiteral("https://maker.example/"), online_Ini_File()));
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            boxes << r.text;
            return int(msgbox::Ok);
        });
        app::setExitOverride([this](int code) { exits << code; });
    }

    // Unloading the splash ends the program (here: the exit hook) after
    // removing the tray icon; the other windows stay for the next case.
    void cleanup()
    {
        startLoad_Form::stepHook() = nullptr;
        window::setSystemMetricOverride(nullptr);
        QPointer<startLoad_Form> unloaded;
        if (auto *splash = forms::existing<startLoad_Form>()) {
            unloaded = splash;
            exits.clear();
            QVERIFY(forms::unload(splash));
            QCOMPARE(exits, QList<int>{0});
            QVERIFY(!tray::isAdded());
        }
        if (auto *main = forms::existing<Main>())
            main->hide();
        // The next case starts a splash of its own once this one is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!unloaded, stateWait);
    }

    // The maker's web address from the settings shows under the main window.
    void makersWebAddressShows()
    {
        start();
        Main *main = forms::existing<Main>();
        QVERIFY(main->isVisible());
        QCOMPARE(main->link->caption(), QStringLiteral("https://maker.example/"));
        QVERIFY(main->link->isVisible());
    }

    void leavesThePlayerReady()
    {
        // A play mode outside 0-2 is kept as it is.
        playMode_Value = 5;
        QVERIFY(save_Play_Set());
        playMode_Value = 0;
        // A restart marker lets this start go on, and is used up.
        const QString marker = shell::specialFolder(51) + "RestartDqPlayer.tmp";
        QFile f(marker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        startLoad_Form *splash = start();
        Main *main = forms::existing<Main>();
        QVERIFY(main);
        QVERIFY(!splash->isVisible());
        QVERIFY(main->isVisible());
        QVERIFY(main->isEnabled());
        QCOMPARE(main->vesion, QStringLiteral("%1.%2.%3").arg(DQ_VERSION_MAJOR).arg(DQ_VERSION_MINOR).arg(DQ_VERSION_REVISION));
        QCOMPARE(slide_Sleep, 1);
        QCOMPARE(playMode_Value, 5);
        QCOMPARE(splash->showText->text(), QStringLiteral("完毕！启动播放器..."));
        QVERIFY(!QFileInfo::exists(marker));
        // AutoShowWelcome missing: the news link shows, no news panel.
        QVERIFY(main->welcome->isVisible());
        QVERIFY(tray::isAdded());
        QCOMPARE(tray::tip(), main->title->caption());
        QVERIFY(!boxes.contains(already_Running));
        QVERIFY(!boxes.contains(safeMode_Warning));
        // Without a playback device: warned once, the sound test hidden, start-up went on.
        const bool noCard = wave_out::deviceCount() <= 0;
        QCOMPARE(boxes.count(noSoundCard_Warning), noCard ? 1 : 0);
        if (noCard)
            QVERIFY(main->check_SoundDriver->isHidden());
        QCOMPARE(forms::get<MenuForm>()->check_SoundDriver->isEnabled(), !noCard);
        QVERIFY(exits.isEmpty());

        // The start builds the windows it uses, not every window there is;
        // one opened later comes skinned, in the language of the moment.
        QSet<QString> built;
        for (const Form *f : forms::all())
            built << QString::fromLatin1(f->metaObject()->className());
        for (const char *unused : {"miniForm", "aboutForm", "listControl_Form", "doLrcForm", "check_SoundDriver_Form",
                                   "search_Lrc_Internet_Form", "search_Song_Internet_Form", "welcomeForm"})
            QVERIFY2(!built.contains(QLatin1String(unused)), unused);
        QVERIFY2(built.size() <= 8, qPrintable(QStringList(built.begin(), built.end()).join(' ')));
        main->mini_Button_Click();
        miniForm *mini = forms::existing<miniForm>();
        QVERIFY(mini && mini->isVisible());
        QVERIFY(!mini->picture().isNull());
        QCOMPARE(mini->picture().size(), mini->size());
        QVERIFY(textTable::isLanguage(now_Language));
        int tips = 0;
        for (const textTable::Row &row : textTable::rowsOf(QStringLiteral("miniForm"))) {
            if (row.property != QLatin1String("ToolTipText"))
                continue;
            auto *control = qobject_cast<QWidget *>(textTable::control(mini, row.control));
            QVERIFY(control);
            QCOMPARE(control->toolTip(), row.text[now_Language]);
            ++tips;
        }
        QVERIFY(tips > 0);
        mini->mini_Button_Click();
        QVERIFY(main->isVisible());
    }

    // The update step and its status text run only when AutoUpadate is on;
    // without an update server set it stays silent and start-up goes on.
    void updateStepOnlyWhenSwitchedOn_data()
    {
        QTest::addColumn<int>("autoUpdate");
        QTest::addColumn<QString>("statusBeforeStep7");
        QTest::newRow("missing") << -1 << "检测系统声卡...";
        QTest::newRow("off") << 0 << "检测系统声卡...";
        QTest::newRow("on") << 1 << "检测更新软件版本...";
    }
    void updateStepOnlyWhenSwitchedOn()
    {
        QFETCH(int, autoUpdate);
        QFETCH(QString, statusBeforeStep7);
        del_Play_Set();
        if (autoUpdate >= 0) {
            autoUpdate_Value = autoUpdate;
            QVERIFY(save_Play_Set());
        }
        QString status;
        startLoad_Form::stepHook() = [&](const QString &step) {
            if (step == "7")
                status = forms::existing<startLoad_Form>()->showText->text();
        };
        start();
        QCOMPARE(status, statusBeforeStep7);
        QVERIFY(forms::existing<Main>()->isVisible());
        boxes.removeAll(noSoundCard_Warning);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" | ")));
    }

    // A step that fails is passed over; the player still ends up shown and
    // usable, also when the failure hits the steps that disable and re-enable it.
    void failingStepsAreIsolated_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::newRow("skin") << QStringList{"2.1"};
        QTest::newRow("folders and language") << QStringList{"2.3", "2.4"};
        QTest::newRow("running-copy test") << QStringList{"3"};
        QTest::newRow("list loading") << QStringList{"9"};
        QTest::newRow("after disabling") << QStringList{"7.2", "7.4", "7.7", "8", "9", "10"};
    }
    void failingStepsAreIsolated()
    {
        QFETCH(QStringList, failing);
        QStringList ran;
        startLoad_Form::stepHook() = [&](const QString &step) {
            ran << step;
            if (failing.contains(step))
                throw std::runtime_error("step failed");
        };
        start();
        Main *main = forms::existing<Main>();
        QVERIFY(main && main->isVisible() && main->isEnabled());
        QVERIFY(!forms::existing<startLoad_Form>()->isVisible());
        QCOMPARE(ran.last(), QStringLiteral("10"));
        QVERIFY(ran.contains("9"));
        QVERIFY(exits.isEmpty());
    }

    // The news panel set to show at start: the main window comes first; with
    // no news server set the panel then says so, the news link shows again.
    void newsPanelAtStartWithoutServer()
    {
        save_AutoShowWelcome(QStringLiteral("1"));
        start();
        Main *main = forms::existing<Main>();
        QVERIFY(main->isVisible() && main->isEnabled());
        // Offline, the no-network box; online, the failed transfer (nothing to fetch).
        QVERIFY(!noNetwork_Error.isEmpty());
        auto newsBoxes = [this] {
            return boxes.filter(QStringLiteral("远程数据传输错误！")) + boxes.filter(noNetwork_Error);
        };
        QTRY_COMPARE_WITH_TIMEOUT(newsBoxes().size(), 1, stateWait);
        save_AutoShowWelcome(QStringLiteral("0"));
        QVERIFY(main->welcome->isVisible());
    }

    // A settings file that cannot be read is kept as .bad and reported once,
    // naming the kept file; what interrupted saves left behind is removed,
    // the user's own copies stay.
    void corruptSettingsReportedAndLeftoversRemoved()
    {
        const QString reg = registry::filePath();
        QDir().mkpath(QFileInfo(reg).absolutePath());
        const QByteArray junk("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X\r\n");
        auto put = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        put(reg, junk);
        QFile::remove(reg + ".bad");
        const QString leftover = reg + ".dqtmp-Ab12Cd";
        const QString ownCopy = reg + ".Xy34Zw";
        put(leftover, "half a file");
        put(ownCopy, "the user's copy");

        start();
        QCOMPARE(readAllOf(reg + ".bad"), junk);
        const QStringList told = boxes.filter(QStringLiteral("dqPlayer.reg.bad"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(reg + ".bad")), qPrintable(told.first()));
        QVERIFY(told.first().contains(QStringLiteral("默认设置")));
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(readAllOf(ownCopy), QByteArray("the user's copy"));
        QVERIFY(forms::existing<Main>()->isVisible());

        // The next start has a good file again: nothing to say.
        QVERIFY(forms::unload(forms::existing<startLoad_Form>()));
        start();
        QVERIFY(boxes.filter(QStringLiteral(".bad")).isEmpty());
    }

    // The user's backups and copies beside the player's files survive the
    // start, in the player's folders and in the folders the user chose; only
    // our own temporaries go, and in a folder the user chose only those a
    // killed write left on record.
    void userFilesSurviveStartUp()
    {
        start();
        QVERIFY(forms::unload(forms::existing<startLoad_Form>()));
        const QString chosen = QDir::homePath() + QStringLiteral("/My Music/lists");
        QDir().mkpath(chosen);
        const QString settings = QFileInfo(registry::filePath()).absolutePath();
        const QString ownList = folderSet::defaultFolder(1), ownLyrics = folderSet::defaultFolder(0);
        const QStringList mine{settings + "/dqPlayer.reg.backup", settings + "/dqPlayer.ini.oldone",
                               ownList + "/dqPlayList.m3u.backup", ownList + "/dqPlayList.m3u.2024q1",
                               ownLyrics + "/song.lrc.backup", ownLyrics + "/dqPlay.tmp.abc123",
                               chosen + "/dqPlayList.m3u.backup", chosen + "/dqPlayList.m3u.2024q1",
                               chosen + "/.dqtmp-Ab12Cd"};
        const QStringList ours{settings + "/.dqtmp-Qw12Er", ownList + "/dqPlayList.m3u.dqtmp-Zx34Cv"};
        for (const QString &path : mine + ours) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        const QString playSet = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet");
        auto chooseFolders = [&](const QString &folder) {
            for (const char *name : {"PlayListSaveFolder", "LrcSaveFolder", "PlayCacheSaveFolder"})
                QCOMPARE(registry::setString(playSet, QLatin1String(name), folder.toUtf8()), long(registry::Success));
        };
        chooseFolders(chosen);

        start();
        chooseFolders(QString());
        for (const QString &path : mine)
            QVERIFY2(readAllOf(path) == "kept", qPrintable(path));
        for (const QString &path : ours)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    // The notice in each language names the kept file.
    void corruptSettingsNoticeInEveryLanguage()
    {
        QSet<QString> texts;
        for (int language = 0; language < 4; ++language) {
            const QString text = folderSet::settingsSetAside_Text(language, QStringLiteral("/home/u/dqPlayer.reg.bad"));
            QVERIFY(text.contains(QStringLiteral("/home/u/dqPlayer.reg.bad")));
            texts.insert(text);
        }
        QCOMPARE(texts.size(), 4);
    }

    // SM_CLEANBOOT is asked twice: 1 on the first ask or 2 on the second warns, once.
    void safeBootWarning_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("warnings");
        QTest::newRow("normal") << 0 << 0 << 0;
        QTest::newRow("fail-safe") << 1 << 1 << 1;
        QTest::newRow("fail-safe with network") << 2 << 2 << 1;
        QTest::newRow("2 only on the first ask") << 2 << 0 << 0;
    }
    void safeBootWarning()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, warnings);
        int asks = 0;
        window::setSystemMetricOverride([&](int index) {
            if (index != window::SM_CLEANBOOT)
                return 0;
            return ++asks == 1 ? first : second;
        });
        start();
        QCOMPARE(asks, 2);
        QCOMPARE(boxes.count(safeMode_Warning), warnings);
        QVERIFY(forms::existing<Main>()->isVisible());
    }
};

QTEST_MAIN(tst_startLoad)
#include "tst_startLoad.moc"
