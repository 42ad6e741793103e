#include "platform/process.h"
#include "platform/version_info.h"
#include "support/testFiles.h"
#include "support/testRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {
quint64 getLE(const QByteArray &b, qint64 at, int width)
{
    quint64 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Offset in the file of the section header of the version block, found
// independently of the reader under test (-1 when missing).
qint64 versionSectionHeader(const QByteArray &bin)
{
    const qint64 shoff = qint64(getLE(bin, 0x28, 8));
    const int shnum = int(getLE(bin, 0x3C, 2));
    const qint64 names = qint64(getLE(bin, shoff + 64 * qint64(getLE(bin, 0x3E, 2)) + 0x18, 8));
    for (int i = 0; i < shnum; ++i) {
        const qint64 h = shoff + 64 * i;
        if (qstrcmp(bin.constData() + names + getLE(bin, h, 4), ".dqversion") == 0)
            return h;
    }
    return -1;
}

void putLE(QByteArray &b, int at, quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        b[at + i] = char((value >> (8 * i)) & 0xff);
}
} // namespace

class tst_process : public QObject
{
    Q_OBJECT
    QTemporaryDir scratch;

private slots:
    // self() reads only our own entry; it must be the one the list holds.
    void listsThisProcess()
    {
        const auto list = process::running();
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        const process::Entry me = process::self();
        bool found = false;
        for (const auto &e : list)
            if (e.pid == ::getpid()) {
                found = true;
                QCOMPARE(e.exePath, self);
                QCOMPARE(me.pid, e.pid);
                QCOMPARE(me.exePath, e.exePath);
                QCOMPARE(me.exeLink, e.exeLink);
                QCOMPARE(me.startTicks, e.startTicks);
            }
        QVERIFY(found);
        QVERIFY(me.startTicks > 0);
    }

    // Entries without a readable executable (vanished, kernel threads) are
    // skipped; an executable replaced on disk keeps its entry without a path.
    void skipsWhatCannotBeRead()
    {
        const QString proc = scratch.path() + "/proc";
        const QString prog = scratch.path() + "/prog";
        QVERIFY(writeFile(prog, "x"));
        QVERIFY(QDir().mkpath(proc + "/100"));
        QVERIFY(QFile::link(prog, proc + "/100/exe"));
        QVERIFY(QDir().mkpath(proc + "/200"));                 // gone before its link was read
        QVERIFY(QDir().mkpath(proc + "/300"));
        QVERIFY(QFile::link("/nowhere/dqplayer (deleted)", proc + "/300/exe"));
        QVERIFY(QDir().mkpath(proc + "/self"));
        QVERIFY(QFile::link(prog, proc + "/self/exe"));
        QVERIFY(writeFile(proc + "/400", "a file, not a process"));

        const auto list = process::running(proc);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].pid, 100);
        QCOMPARE(list[0].exePath, prog);
        QCOMPARE(list[0].exeLink, proc + "/100/exe");
        QCOMPARE(list[1].pid, 300);
        QVERIFY(list[1].exePath.isEmpty());

        QVERIFY(process::running(scratch.path() + "/no-proc").isEmpty());

        QVERIFY(writeFile(proc + "/100/environ", QByteArray("A=1\0XDG_RUNTIME_DIR=/run/user/7\0XDG_RUNTIME_DIR=/late\0", 54)));
        QCOMPARE(process::environmentValue(proc + "/100", "XDG_RUNTIME_DIR"), QStringLiteral("/run/user/7"));
        QCOMPARE(process::environmentValue(proc + "/100", "A"), QStringLiteral("1"));
        QVERIFY(process::environmentValue(proc + "/100", "XDG_RUNTIME").isEmpty());
        QVERIFY(process::environmentValue(proc + "/200", "XDG_RUNTIME_DIR").isEmpty());
    }

    // The earlier-instance flag: the first process of an executable holds the
    // lock, a second one sees it, a different executable does not, and the
    // lock is free again once its holder has ended.
    void earlierInstanceLock()
    {
        const QString folder = scratch.path();
        // The child has ended (and let go of any lock it took) before the
        // next ask: however long a loaded machine takes to start it, it is
        // waited for; a hung child is the test's time-out.
        auto askFromAnotherProcess = [&](const QString &exe) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), testRegistry::selfArguments({"--ask-lock", folder, exe}));
            if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                return QStringLiteral("child failed: %1").arg(p.errorString());
            return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(askFromAnotherProcess("/opt/a/dqplayer"), QStringLiteral("free"));
        QCOMPARE(askFromAnotherProcess("/opt/a/dqplayer"), QStringLiteral("free")); // the holder ended
        QVERIFY(!process::earlierInstanceRunning(folder, "/opt/a/dqplayer"));
        QVERIFY(!process::earlierInstanceRunning(folder, "/opt/a/dqplayer"));
        QCOMPARE(askFromAnotherProcess("/opt/a/dqplayer"), QStringLiteral("held"));
        QCOMPARE(askFromAnotherProcess("/opt/b/dqplayer"), QStringLiteral("free"));
        QVERIFY(!process::earlierInstanceRunning(scratch.path() + "/no such folder", "/opt/a/dqplayer"));
    }

    void readsTheEmbeddedValues()
    {
        // Programs other than the player (this test) carry no block: they
        // must never count as running copies of the player.
        QVERIFY(version_info::read(QCoreApplication::applicationFilePath()).isEmpty());

        const version_info::Values own = version_info::own();
        QCOMPARE(own.internalName(), QStringLiteral("dqPlayer"));
        QCOMPARE(own.major, DQ_VERSION_MAJOR);
        QCOMPARE(own.minor, DQ_VERSION_MINOR);
        QCOMPARE(own.revision, DQ_VERSION_REVISION);

        const version_info::Values fromFile = version_info::read(DQ_PLAYER_EXE);
        QCOMPARE(fromFile.strings, own.strings);
        QCOMPARE(fromFile.version(), QStringLiteral("%1.%2.%3").arg(DQ_VERSION_MAJOR).arg(DQ_VERSION_MINOR).arg(DQ_VERSION_REVISION));

        // The name of the file does not matter.
        const QString renamed = scratch.path() + "/some other name";
        QVERIFY(QFile::copy(DQ_PLAYER_EXE, renamed));
        QCOMPARE(version_info::read(renamed).internalName(), QStringLiteral("dqPlayer"));
    }

    // Damaged or foreign files give empty values, never a crash or a huge read.
    void damagedFilesGiveNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("empty") << "empty";
        QTest::newRow("folder") << "folder";
        QTest::newRow("text") << "text";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("32-bit class") << "class32";
        QTest::newRow("table past the end") << "shoff";
        QTest::newRow("huge section count") << "shnum";
        QTest::newRow("name table index out of range") << "shstrndx";
        QTest::newRow("damaged block") << "magic";
        QTest::newRow("block size huge") << "blocksize";
    }
    void damagedFilesGiveNothing()
    {
        QFETCH(QString, damage);
        QByteArray bin = readAll(DQ_PLAYER_EXE);
        QVERIFY(bin.size() > 4096);
        const quint64 shoff = getLE(bin, 0x28, 8);
        const qint64 section = versionSectionHeader(bin);
        QVERIFY(section > 0);
        const QString path = scratch.path() + "/damaged-" + damage;
        QFile::remove(path);
        if (damage == "missing") {
        } else if (damage == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            if (damage == "empty") bin.clear();
            else if (damage == "text") bin = "InternalName=dqPlayer\n";
            else if (damage == "truncated") bin.truncate(int(shoff) + 10);
            else if (damage == "class32") bin[4] = 1;
            else if (damage == "shoff") putLE(bin, 0x28, quint64(bin.size()) + 64, 8);
            else if (damage == "shnum") putLE(bin, 0x3C, 0xFFFF, 2);
            else if (damage == "shstrndx") putLE(bin, 0x3E, 0xFFFE, 2);
            else if (damage == "magic") bin[qsizetype(getLE(bin, section + 0x18, 8))] = 'X';
            else if (damage == "blocksize") putLE(bin, int(section) + 0x20, quint64(1) << 30, 8);
            QVERIFY(writeFile(path, bin));
        }
        QVERIFY(version_info::read(path).isEmpty());
    }
};

DQ_TEST_MAIN(tst_process)
{
    // Child mode for the lock test: answer once from a separate process.
    if (argc == 4 && qstrcmp(argv[1], "--ask-lock") == 0) {
        const bool held = process::earlierInstanceRunning(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        std::printf("%s\n", held ? "held" : "free");
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_process t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_process.moc"
