// The one writer of user files: on a real full file system and through the
// write-failure seam the old file keeps its bytes and nothing is left behind.
#include "fullDisk.h"
#include "platform/safe_file.h"
#include "support/killedChild.h"
#include "support/testRegistry.h"
#include "support/unreadable.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray readOrMissing(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The raw text of a link, or "" for anything else.
QByteArray linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

// Every name below `folder` with what it holds: a link's text, a file's bytes.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        state.insert(path.mid(folder.size()), fi.isSymLink() ? "link to " + linkText(path)
                                              : fi.isFile()  ? readOrMissing(path)
                                                             : QByteArray("<not a file>"));
    }
    return state;
}

} // namespace

class tst_safe_file : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        safe_file::injectWriteFailure(0, -1);
        safe_file::setUnnamedTemporaries(true);
        safe_file::setPendingRecordFolder(QString());
        if (!m_mount.isEmpty())
            fullDisk::unmount(m_mount);
        m_mount.clear();
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("streamed");
        QTest::newRow("tmpfs, whole") << "tmpfs" << false;
        QTest::newRow("tmpfs, streamed") << "tmpfs" << true;
        QTest::newRow("injected, whole") << "injected" << false;
        QTest::newRow("injected, streamed") << "injected" << true;
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, how);
        QFETCH(bool, streamed);
        QString folder = m_dir.path() + QStringLiteral("/disk");
        QDir().mkpath(folder);
        if (how == u"tmpfs") {
            if (!fullDisk::mountSmall(folder))
                QSKIP("no small tmpfs here (needs root); the injected rows cover the same path");
            m_mount = folder;
        }
        const QString path = folder + QStringLiteral("/list.m3u");
        const QByteArray old = QByteArray("/old/entry.mp3\r\n").repeated(61);
        writeBytes(path, old);
        if (how == u"tmpfs")
            QVERIFY(fullDisk::fill(folder));
        else
            safe_file::injectWriteFailure(ENOSPC, 3000);

        const QByteArray fresh = QByteArray("/new/entry.mp3\r\n").repeated(4000);
        bool ok = false;
        QString error;
        if (streamed) {
            safe_file::Writer w(path);
            ok = w.open();
            for (int i = 0; ok && i < 64; ++i)
                ok = w.write(fresh.mid(i * 1000, 1000));
            ok = w.commit() && ok;
            error = w.errorString();
        } else {
            ok = safe_file::writeFile(path, fresh, &error);
        }
        QVERIFY(!ok);
        QVERIFY2(error.contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(error));
        QCOMPARE(readOrMissing(path), old);
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{"list.m3u"});

        // Room again: the same write goes through.
        safe_file::injectWriteFailure(0, -1);
        QFile::remove(folder + QStringLiteral("/filler"));
        QVERIFY(safe_file::writeFile(path, fresh, &error));
        QCOMPARE(readOrMissing(path), fresh);
    }

    void replacesKeepingModeAndLinks()
    {
        const QString path = m_dir.path() + QStringLiteral("/a.lrc");
        writeBytes(path, "old");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(safe_file::writeFile(path, "new"));
        QCOMPARE(readOrMissing(path), QByteArray("new"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0640));

        // A link is written through: the file it names changes, the link stays.
        const QString link = m_dir.path() + QStringLiteral("/link.lrc");
        QVERIFY(QFile::link(path, link));
        QVERIFY(safe_file::writeFile(link, "through"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readOrMissing(path), QByteArray("through"));

        // A folder where the file should be, or a missing folder: refused.
        QVERIFY(!safe_file::writeFile(m_dir.path(), "x"));
        QVERIFY(!safe_file::writeFile(m_dir.path() + QStringLiteral("/none/x"), "x"));
    }

    // What a save through each kind of name does, for any user (root lays down
    // its override of file modes for it): a chain of links, absolute and
    // relative hops alike, is written at its end and every link stays; a file
    // the user may not write, a link to no file and a link to a device are
    // refused and everything stays as it was. "a" is a plain file, "ro" one
    // of mode 444; each link is "name>target", made in order, relative
    // targets read from the link's own folder.
    void targetsThroughLinksAndModes_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("saveAt");
        QTest::addColumn<QString>("writtenAt"); // empty: refused

        QTest::newRow("plain file") << QStringList{} << "a" << "a";
        QTest::newRow("mode 444 file") << QStringList{} << "ro" << "";
        QTest::newRow("link") << QStringList{"l>/a"} << "l" << "a";
        QTest::newRow("link to a link, relative then absolute")
            << QStringList{"sub/mid>/a", "l>sub/mid"} << "l" << "a";
        QTest::newRow("link to a link, absolute then relative from its own folder")
            << QStringList{"sub/mid>../a", "l>/sub/mid"} << "l" << "a";
        QTest::newRow("three hops through a linked folder")
            << QStringList{"dirlink>sub", "sub/mid>../a", "sub/first>./mid", "l>dirlink/first"} << "l" << "a";
        QTest::newRow("link to a mode 444 file") << QStringList{"l>ro"} << "l" << "";
        QTest::newRow("link to a device") << QStringList{"l>/null"} << "l" << "";
        QTest::newRow("dangling link") << QStringList{"l>gone"} << "l" << "";
        QTest::newRow("link to a link to nothing") << QStringList{"mid>/gone", "l>mid"} << "l" << "";
        QTest::newRow("loop") << QStringList{"l>m", "m>l"} << "l" << "";
    }
    void targetsThroughLinksAndModes()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, saveAt);
        QFETCH(QString, writtenAt);
        QTemporaryDir dir;
        const QString root = dir.path();
        QDir().mkpath(root + QStringLiteral("/sub"));
        writeBytes(root + QStringLiteral("/a"), "old a");
        writeBytes(root + QStringLiteral("/ro"), "old ro");
        QVERIFY(QFile::setPermissions(root + QStringLiteral("/ro"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // A device node of our own (the null device's numbers): a save that
        // wrongly replaced it harms nothing outside the test. Without the
        // right to make one, the system's own, which no user may replace.
        const bool ownNode = ::mknod(QFile::encodeName(root + QStringLiteral("/null")).constData(), S_IFCHR | 0666,
                                     makedev(1, 3))
                             == 0;
        for (const QString &link : links) {
            const QStringList parts = link.split(u'>');
            QString target = parts[1];
            if (target.startsWith(u'/'))
                target = target == u"/null" && !ownNode ? QStringLiteral("/dev/null") : root + target;
            // The link's text as given: QFile::link would make it absolute.
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root + u'/' + parts[0]).constData()), 0);
        }
        const unreadable::OwnerModesOnly asAnyUser;
        if (::faccessat(AT_FDCWD, QFile::encodeName(root + QStringLiteral("/ro")).constData(), W_OK, AT_EACCESS) == 0)
            QSKIP("root's override of file modes cannot be laid down here");
        QMap<QString, QByteArray> expected = folderState(root);
        if (!writtenAt.isEmpty())
            expected[u'/' + writtenAt] = "new";

        QString error;
        const bool ok = safe_file::writeFile(root + u'/' + saveAt, "new", &error);
        QCOMPARE(ok, !writtenAt.isEmpty());
        QVERIFY(ok || !error.isEmpty());
        QCOMPARE(folderState(root), expected);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(ownNode ? root + QStringLiteral("/null") : QStringLiteral("/dev/null")).constData(), &st) == 0
                && S_ISCHR(st.st_mode));
    }

    // Start-up clean-up: only names of our own making go, never the user's
    // backups or copies that merely look like a save's leftover.
    void staleTemporariesAreRemoved()
    {
        const QString dir = m_dir.path() + QStringLiteral("/stale");
        QDir().mkpath(dir);
        const QString outside = m_dir.path() + QStringLiteral("/outside.txt");
        writeBytes(outside, "keep");
        const QStringList gone{".dqtmp-Ab12Cd", "x.lrc.dqtmp-a1B2c3", "dqPlayer.reg.dqtmp-zzzzzz"};
        const QStringList kept{"dqPlayList.m3u", "dqPlayList.m3u.backup", "dqPlayList.m3u.2024q1", "dqPlayer.reg.backup",
                               "dqPlayer.ini.oldone", "song.mp3.abc123", "notes.dqtmp-abc", "link.dqtmp-link01"};
        for (const QString &n : gone + kept)
            if (n != u"link.dqtmp-link01")
                writeBytes(dir + u'/' + n, "x");
        // A link named like a leftover is not ours to follow or remove.
        QVERIFY(QFile::link(outside, dir + QStringLiteral("/link.dqtmp-link01")));

        QCOMPARE(safe_file::removeStaleTemporaries(dir), int(gone.size()));
        QStringList left = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden);
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(readOrMissing(outside), QByteArray("keep"));
    }

    // A writer killed half-way leaves nothing beside its target: the file is
    // unnamed while written; where unnamed files are not to be had, the named
    // one is recorded and the next start removes it, and only it.
    void killedWriterLeavesNothing_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed temporary") << true;
        QTest::newRow("named and recorded") << false;
    }
    void killedWriterLeavesNothing()
    {
        QFETCH(bool, unnamed);
        const QString folder = m_dir.path() + QStringLiteral("/killed-%1").arg(unnamed);
        const QString records = m_dir.path() + QStringLiteral("/records-%1").arg(unnamed);
        QDir().mkpath(folder);
        writeBytes(folder + QStringLiteral("/song.mp3"), "old");
        writeBytes(folder + QStringLiteral("/song.mp3.backup"), "mine");

        QVERIFY(killWhenItSays({QStringLiteral("--write-and-wait"), folder + QStringLiteral("/song.mp3"), records,
                                unnamed ? QStringLiteral("1") : QStringLiteral("0")},
                               "writing"));

        safe_file::setPendingRecordFolder(records);
        const int removed = safe_file::removePendingTemporaries();
        safe_file::setPendingRecordFolder(QString());
        QCOMPARE(removed, unnamed ? 0 : 1);
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, (QStringList{"song.mp3", "song.mp3.backup"}));
        QCOMPARE(readOrMissing(folder + QStringLiteral("/song.mp3")), QByteArray("old"));
        QVERIFY(QDir(records).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    // A finished write leaves no record; a record naming anything but one of
    // our temporaries removes nothing.
    void recordsNameOnlyOurTemporaries()
    {
        const QString records = m_dir.path() + QStringLiteral("/records");
        const QString folder = m_dir.path() + QStringLiteral("/rec");
        QDir().mkpath(folder);
        safe_file::setPendingRecordFolder(records);
        safe_file::setUnnamedTemporaries(false);
        QVERIFY(safe_file::writeFile(folder + QStringLiteral("/a.m3u"), "a"));
        safe_file::setUnnamedTemporaries(true);
        QVERIFY(QDir(records).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

        writeBytes(folder + QStringLiteral("/notes.txt"), "mine");
        QVERIFY(QFile::link(folder + QStringLiteral("/notes.txt"), records + QStringLiteral("/forged")));
        QCOMPARE(safe_file::removePendingTemporaries(), 0);
        safe_file::setPendingRecordFolder(QString());
        QCOMPARE(readOrMissing(folder + QStringLiteral("/notes.txt")), QByteArray("mine"));
    }

    // Downloads replace a link at the target's name, dangling or not; the
    // bytes never land where the link points.
    void downloadsReplaceLinks_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("dangling link") << true;
        QTest::newRow("link to a file") << false;
    }
    void downloadsReplaceLinks()
    {
        QFETCH(bool, dangling);
        const QString folder = m_dir.path() + QStringLiteral("/dl-%1").arg(dangling);
        const QString elsewhere = m_dir.path() + QStringLiteral("/elsewhere-%1").arg(dangling);
        QDir().mkpath(folder);
        if (!dangling)
            writeBytes(elsewhere, "theirs");
        const QString name = folder + QStringLiteral("/song.mp3");
        QVERIFY(QFile::link(elsewhere, name));
        safe_file::Writer w(name, safe_file::Links::Replace);
        QVERIFY(w.open() && w.write("downloaded") && w.commit());
        QVERIFY(!QFileInfo(name).isSymLink());
        QCOMPARE(readOrMissing(name), QByteArray("downloaded"));
        QCOMPARE(readOrMissing(elsewhere), dangling ? QByteArray("<missing>") : QByteArray("theirs"));
    }

    // Any name a folder accepts can be written: the temporary's name does not
    // grow with the target's.
    void longestNamesCanBeWritten()
    {
        const QString name = QString(251, u'a') + QStringLiteral(".mp3");
        QCOMPARE(QFile::encodeName(name).size(), 255);
        for (const bool unnamed : {true, false}) {
            safe_file::setUnnamedTemporaries(unnamed);
            QString error;
            QVERIFY2(safe_file::writeFile(m_dir.path() + u'/' + name, "x", &error), qPrintable(error));
        }
        safe_file::setUnnamedTemporaries(true);
    }

private:
    QTemporaryDir m_dir;
    QString m_mount;
};

DQ_TEST_MAIN(tst_safe_file)
{
    // Child mode for the kill test: start a write, say so, and wait to be killed.
    if (argc == 5 && qstrcmp(argv[1], "--write-and-wait") == 0) {
        safe_file::setPendingRecordFolder(QString::fromLocal8Bit(argv[3]));
        safe_file::setUnnamedTemporaries(qstrcmp(argv[4], "1") == 0);
        safe_file::Writer w(QString::fromLocal8Bit(argv[2]));
        if (!w.open() || !w.write(QByteArray(100000, 'n')))
            return 1;
        std::printf("writing\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    QCoreApplication app(argc, argv);
    tst_safe_file t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_safe_file.moc"
