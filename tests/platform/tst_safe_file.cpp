// The one writer of user files: on a real full file system and through the
// write-failure seam the old file keeps its bytes and nothing is left behind.
#include "fullDisk.h"
#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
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

} // namespace

class tst_safe_file : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        safe_file::injectWriteFailure(0, -1);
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
        QCOMPARE(readAll(path), old);
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{"list.m3u"});

        // Room again: the same write goes through.
        safe_file::injectWriteFailure(0, -1);
        QFile::remove(folder + QStringLiteral("/filler"));
        QVERIFY(safe_file::writeFile(path, fresh, &error));
        QCOMPARE(readAll(path), fresh);
    }

    void replacesKeepingModeAndLinks()
    {
        const QString path = m_dir.path() + QStringLiteral("/a.lrc");
        writeBytes(path, "old");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(safe_file::writeFile(path, "new"));
        QCOMPARE(readAll(path), QByteArray("new"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0640));

        // A link is written through: the file it names changes, the link stays.
        const QString link = m_dir.path() + QStringLiteral("/link.lrc");
        QVERIFY(QFile::link(path, link));
        QVERIFY(safe_file::writeFile(link, "through"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(path), QByteArray("through"));

        // A folder where the file should be, or a missing folder: refused.
        QVERIFY(!safe_file::writeFile(m_dir.path(), "x"));
        QVERIFY(!safe_file::writeFile(m_dir.path() + QStringLiteral("/none/x"), "x"));
    }

    void staleTemporariesAreRemoved()
    {
        const QString dir = m_dir.path() + QStringLiteral("/stale");
        QDir().mkpath(dir);
        const QString outside = m_dir.path() + QStringLiteral("/outside.txt");
        writeBytes(outside, "keep");
        const QStringList gone{"dqPlayList.m3u.Ab12Cd", "x.lrc.dqtmp-a1B2c3", "dqPlayer.reg.dqtmp-zzzzzz"};
        const QStringList kept{"dqPlayList.m3u", "song.mp3.abc123", "dqPlayList.m3u.abc12", "notes.dqtmp-abc", "dqPlayList.m3u.link01"};
        for (const QString &n : gone + kept)
            if (n != u"dqPlayList.m3u.link01")
                writeBytes(dir + u'/' + n, "x");
        // A link named like a leftover is not ours to follow or remove.
        QVERIFY(QFile::link(outside, dir + QStringLiteral("/dqPlayList.m3u.link01")));

        QCOMPARE(safe_file::removeStaleTemporaries(dir, {QStringLiteral("dqPlayList.m3u")}), int(gone.size()));
        QStringList left = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden);
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(readAll(outside), QByteArray("keep"));
    }

private:
    QTemporaryDir m_dir;
    QString m_mount;
};

QTEST_GUILESS_MAIN(tst_safe_file)
#include "tst_safe_file.moc"
