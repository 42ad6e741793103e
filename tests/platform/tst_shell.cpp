/*
 * Checks the shell helpers that look up special folders, pick the private temp folder, open web
 * links and local paths, and start programs. Before each test, init installs a launcher that only
 * records each shell::Launch and reports success, so nothing is really opened or started. Each
 * test then counts and inspects the recorded launches. The scratch folder holds the files the
 * tests make, and privateTempFolderIsOursAlone sets and clears TMPDIR and XDG_RUNTIME_DIR itself.
 */
#include "platform/shell.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Gives the nine permission bits of whatever the path resolves to after links, or -1 when stat
// fails, so a missing path never matches a mode such as 0700.
int modeOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Creates or overwrites the file with the given bytes; with executable it adds only the owner's
// execute bit to the permissions the file already has.
void makeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}
} // namespace

class tst_shell : public QObject
{
    Q_OBJECT
    QList<shell::Launch> launched;
    // Shared by every test of this object and removed when the object goes.
    QTemporaryDir scratch;

private slots:
    // Runs before each test, so every count of launches starts from zero.
    void init()
    {
        launched.clear();
        shell::setLauncher([this](const shell::Launch &l) { launched.append(l); return true; });
    }

    void specialFolders()
    {
        const QString docs = shell::specialFolder(5);
        QCOMPARE(docs, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/");
        // The folder for 51 must end in exactly one slash and be closed to everyone but its owner.
        const QString temp = shell::specialFolder(51);
        QVERIFY(temp.endsWith("/") && !temp.endsWith("//"));
        QCOMPARE(modeOf(temp), 0700);
        // Numbers with no folder, above or below the known ones, give the root "/".
        QCOMPARE(shell::specialFolder(99), QStringLiteral("/"));
        QCOMPARE(shell::specialFolder(-1), QStringLiteral("/"));
    }

    // The temp folder holds the restart marker: it must be ours alone and the
    // same for every copy of the program of this user.
    void privateTempFolderIsOursAlone()
    {
        QTemporaryDir runtime, tmp;
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // Expected fallback when the runtime folder cannot be used: below TMPDIR, named with the
        // real user id.
        const QString uidTmp = tmp.path() + QStringLiteral("/dqplayer-%1").arg(::getuid());

        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(shell::privateTempFolder(), runtime.path() + "/dqplayer");

        // An existing folder that others can enter is closed to them.
        QVERIFY(QFile::setPermissions(runtime.path() + "/dqplayer", QFileDevice::Permissions(0x7755)));
        // The folder is reused, not replaced, but its mode is brought back to 0700, as the next
        // line checks.
        QCOMPARE(shell::privateTempFolder(), runtime.path() + "/dqplayer");
        QCOMPARE(modeOf(runtime.path() + "/dqplayer"), 0700);

        // A file or a symlink of that name is never taken for the folder.
        QTemporaryDir runtime2, elsewhere;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime2.path()));
        // The link points at a real folder, yet it is not followed; the choice falls through to
        // the TMPDIR name.
        QVERIFY(QFile::link(elsewhere.path(), runtime2.path() + "/dqplayer"));
        QCOMPARE(shell::privateTempFolder(), uidTmp);
        QCOMPARE(modeOf(uidTmp), 0700);

        qunsetenv("XDG_RUNTIME_DIR");
        // Without XDG_RUNTIME_DIR the TMPDIR folder is chosen directly; the one made above is
        // reused.
        QCOMPARE(shell::privateTempFolder(), uidTmp);

        // <tmp>/dqplayer-<uid> taken by a plain file: fall back below the cache folder.
        QVERIFY(QDir(uidTmp).removeRecursively());
        makeFile(uidTmp, "not a folder");
        // With both names unusable, the result lies below the generic cache folder and is still
        // mode 0700.
        const QString fallback = shell::privateTempFolder();
        QVERIFY(fallback.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
        QCOMPARE(modeOf(fallback), 0700);
        qunsetenv("TMPDIR");
    }

    void webLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://example.com/a?b=c" << true;
        QTest::newRow("https upper case") << "HTTPS://EXAMPLE.COM/" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << true;
        QTest::newRow("blanks around") << "  https://example.com  " << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("local path") << "/usr/bin/xterm" << false;
        QTest::newRow("windows path") << "C:\\Windows\\notepad.exe" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.com/" << false;
        QTest::newRow("no host") << "http://" << false;
        // A line break refuses the whole link rather than opening the part before it.
        QTest::newRow("line break") << "http://example.com/\nfile:///bin/sh" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(shell::openWebLink(link), opens);
        // A refused link launches nothing; an accepted one launches exactly one Url.
        QCOMPARE(launched.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(launched[0].kind, shell::Launch::Url);
    }

    // Local files are shown, never run: anything but plain text opens its folder.
    void localFilesAreNeverRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("opensItself");
        QTest::newRow("log") << "delFile.log" << QByteArray("a\r\nb\r\n") << false << true;
        QTest::newRow("text") << "notes.txt" << QByteArray("hello") << false << true;
        QTest::newRow("script") << "run.sh" << QByteArray("#!/bin/sh\necho hi\n") << true << false;
        QTest::newRow("text marked executable") << "x.txt" << QByteArray("hello") << true << false;
        QTest::newRow("launcher") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=xterm\n") << false << false;
        QTest::newRow("program") << "tool.exe" << QByteArray("MZ\x90\x00", 4) << false << false;
    }
    void localFilesAreNeverRun()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, opensItself);
        const QString path = scratch.path() + "/" + name;
        makeFile(path, content, executable);
        QVERIFY(shell::openLocal(path));
        QCOMPARE(launched.size(), 1);
        const QString opened = launched[0].url.toLocalFile();
        // Canonical paths on both sides, since the scratch folder may be reached through links;
        // for any kind that is not plain text, the url is the folder holding the file.
        QCOMPARE(opened, opensItself ? QFileInfo(path).canonicalFilePath() : QFileInfo(scratch.path()).canonicalFilePath());
    }

    void localFoldersAndMissingPaths()
    {
        // Blanks and non-ASCII letters must survive the trip into a url and back.
        const QString folder = scratch.path() + "/with blanks 中文";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(shell::openLocal(folder));
        QCOMPARE(launched.value(0).url.toLocalFile(), QFileInfo(folder).canonicalFilePath());
        QVERIFY(!shell::openLocal(scratch.path() + "/missing"));
        QVERIFY(!shell::openLocal(QString()));
        // The missing and empty paths launched nothing, so only the folder's launch is counted.
        QCOMPARE(launched.size(), 1);
    }

    void onlyOwnOrApprovedProgramsStart()
    {
        // The test binary itself is the program's own file, and its arguments pass through
        // unchanged.
        QVERIFY(shell::startProgram(QCoreApplication::applicationFilePath(), {"--x"}));
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].kind, shell::Launch::Program);
        QCOMPARE(launched[0].arguments, QStringList{"--x"});

        // An existing system program is refused all the same.
        QVERIFY(!shell::startProgram("/bin/sh", {"-c", "true"}));
        QVERIFY(!shell::startProgram(scratch.path() + "/missing"));

        const QString update = scratch.path() + "/dqplayer-new";
        makeFile(update, "new program", true);
        QVERIFY(!shell::startProgram(update));
        // Approval binds the path to the SHA-256 of its bytes at that moment.
        shell::approveProgram(update, QCryptographicHash::hash("new program", QCryptographicHash::Sha256));
        QVERIFY(shell::startProgram(update));
        // Changed after its check: refused.
        makeFile(update, "swapped program", true);
        // New bytes give a new hash, so the approval no longer holds; only the test binary and the
        // approved update were launched.
        QVERIFY(!shell::startProgram(update));
        QCOMPARE(launched.size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_shell)
#include "tst_shell.moc"
