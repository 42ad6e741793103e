// The settings dialog's rules that need no window: the desktop-lyrics line
// after a save, stored font records onto fonts, usable folders and mail
// addresses.
#include "core/playSetRules.h"
#include "core/setControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using playSetRules::LineAction;
// Checks the settings dialog's window-free rules in playSetRules with Qt's data-driven tests: each
// _data slot fills a table whose rows the same-named slot fetches and checks one by one. The rows
// cover the desktop-lyrics action after a save, moving values between lrcFont_Type records and
// QFont in both directions, text checks for mail addresses and folders, and folder checks against
// real paths in a fresh temporary folder. The declaration lets LineAction serve as a table column
// type.
Q_DECLARE_METATYPE(LineAction)

class tst_playSetRules : public QObject
{
    Q_OBJECT

private slots:
    void lineAfterSave_data()
    {
        QTest::addColumn<bool>("autoOpen");
        QTest::addColumn<bool>("isOK");
        QTest::addColumn<bool>("isVisible");
        QTest::addColumn<LineAction>("action");
        // With autoOpen set, isOK alone picks Reshow or Leave; without it, only isOK together with
        // isVisible gives Reshow and every other case gives Hide.
        QTest::newRow("auto, lyrics, on") << true << true << true << LineAction::Reshow;
        QTest::newRow("auto, lyrics, off") << true << true << false << LineAction::Reshow;
        QTest::newRow("auto, none, on") << true << false << true << LineAction::Leave;
        QTest::newRow("auto, none, off") << true << false << false << LineAction::Leave;
        QTest::newRow("manual, lyrics, on") << false << true << true << LineAction::Reshow;
        QTest::newRow("manual, lyrics, off") << false << true << false << LineAction::Hide;
        QTest::newRow("manual, none, on") << false << false << true << LineAction::Hide;
        QTest::newRow("manual, none, off") << false << false << false << LineAction::Hide;
    }
    void lineAfterSave()
    {
        QFETCH(bool, autoOpen);
        QFETCH(bool, isOK);
        QFETCH(bool, isVisible);
        QFETCH(LineAction, action);
        QCOMPARE(playSetRules::lineAfterSave(autoOpen, isOK, isVisible), action);
    }

    // Record values a font takes, and the ones that leave the font's own
    // (start: "Start", 20 pt, weight 400).
    void applyRecord_data()
    {
        QTest::addColumn<int>("bold");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("wantWeight");
        QTest::addColumn<double>("wantSize");
        QTest::addColumn<QString>("wantName");
        // A nonzero stored Weight wins over Bold both ways: Bold 0 with 700 gives 700, Bold 1 with
        // 300 gives 300.
        QTest::newRow("weight over bold") << 0 << 700 << 36 << "微软雅黑" << 700 << 36.0 << "微软雅黑";
        QTest::newRow("bold with a light weight") << 1 << 300 << 12 << "微软雅黑" << 300 << 12.0 << "微软雅黑";
        // Only when Weight is 0 does Bold decide, giving 700.
        QTest::newRow("weight 0: bold decides") << 1 << 0 << 12 << "A" << 700 << 12.0 << "A";
        QTest::newRow("weight 5000 refused") << 0 << 5000 << 12 << "A" << 400 << 12.0 << "A";
        // Sizes 0, -5 and 5000 are each refused, so the font keeps its starting 20 points.
        QTest::newRow("size 0 refused") << 0 << 400 << 0 << "A" << 400 << 20.0 << "A";
        QTest::newRow("size -5 refused") << 0 << 400 << -5 << "A" << 400 << 20.0 << "A";
        QTest::newRow("size 5000 refused") << 0 << 400 << 5000 << "A" << 400 << 20.0 << "A";
        // An empty stored name leaves the family at its starting "Start".
        QTest::newRow("empty name kept out") << 0 << 400 << 12 << "" << 400 << 12.0 << "Start";
        QTest::newRow("long name") << 0 << 400 << 12 << QString(300, QChar(u'字')) << 400 << 12.0
                                   << QString(300, QChar(u'字'));
    }
    void applyRecord()
    {
        QFETCH(int, bold);
        QFETCH(int, weight);
        QFETCH(int, size);
        QFETCH(QString, name);
        QFETCH(int, wantWeight);
        QFETCH(double, wantSize);
        QFETCH(QString, wantName);
        lrcFont_Type r;
        r.Bold = bold;
        r.Weight = weight;
        r.Size = size;
        r.Name = name;
        // Italic is true in every row, so every row also checks that it reaches the font.
        r.Italic = true;
        // The starting family, size and weight are what the refused rows expect to survive.
        QFont f(QStringLiteral("Start"));
        f.setPointSizeF(20);
        f.setWeight(QFont::Normal);
        playSetRules::applyRecord(r, f);
        // weight() returns a QFont::Weight enum, cast here to compare with the int column.
        QCOMPARE(int(f.weight()), wantWeight);
        QCOMPARE(f.pointSizeF(), wantSize);
        QCOMPARE(f.family(), wantName);
        QVERIFY(f.italic());
    }

    void fillRecord_roundsHalvesToEven()
    {
        lrcFont_Type r;
        QFont f(QStringLiteral("微软雅黑"));
        // Point sizes are stored as whole numbers, ties going to the even one: 14.5 gives 14, 15.5
        // gives 16, 14.25 gives 14.
        for (const auto &[given, stored] : {std::pair{14.25, 14}, {14.5, 14}, {15.5, 16}, {36.0, 36}}) {
            f.setPointSizeF(given);
            // The same record is filled again on each pass, so each call must overwrite Size.
            playSetRules::fillRecord(f, 134, r);
            QCOMPARE(r.Size, stored);
        }
        f.setWeight(QFont::Bold);
        // A charset of 0 here must be stored as 0, and the earlier family must be carried over as
        // well.
        playSetRules::fillRecord(f, 0, r);
        QVERIFY(r.Bold);
        QCOMPARE(r.Weight, 700);
        QCOMPARE(r.Charset, 0);
        QCOMPARE(r.Name, QStringLiteral("微软雅黑"));
    }

    void usableTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mail");
        QTest::addColumn<bool>("folder");
        QTest::newRow("plain address") << "someone@example.org" << true << false;
        QTest::newRow("blanks around") << "  someone@example.org " << true << false;
        // An address is refused if it holds anything that could add mail headers or content: a
        // query, an ampersand, line breaks or a percent escape. It is also refused with an inner
        // blank, a second at sign or a 2000-character length, while blanks at the ends are trimmed
        // off.
        QTest::newRow("attachment") << "a@b.org?attach=/etc/passwd" << false << false;
        QTest::newRow("extra header") << "a@b.org&cc=x@y.org" << false << false;
        QTest::newRow("CR LF") << "a@b.org\r\nBcc: x@y.org" << false << false;
        QTest::newRow("percent escape") << "a@b.org%0ABcc:x" << false << false;
        QTest::newRow("inner blank") << "a b@c.org" << false << false;
        QTest::newRow("two at") << "a@b@c.org" << false << false;
        QTest::newRow("2000 characters") << QString(1990, QLatin1Char('a')) + "@b.org" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // Only absolute paths count as folders here: "/" passes while a relative name or blanks do
        // not.
        QTest::newRow("root folder") << "/" << false << true;
        QTest::newRow("folder with separator") << "/home/u/歌词/" << false << true;
        QTest::newRow("relative folder") << "Lyrics" << false << false;
        QTest::newRow("blank box") << "   " << false << false;
    }
    void usableTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, mail);
        QFETCH(bool, folder);
        QCOMPARE(playSetRules::isPlainMailAddress(text), mail);
        QCOMPARE(playSetRules::isSavableFolder(text), folder);
    }

    // Why a folder box cannot be saved, against real folders; nothing is
    // created by asking.
    void folderProblem_data()
    {
        using playSetRules::FolderProblem;
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("problem");
        // "<tmp>" stands for the temporary folder built for each row and is replaced just before
        // the check.
        QTest::newRow("empty") << "" << int(FolderProblem::Empty);
        QTest::newRow("blank") << "  " << int(FolderProblem::Empty);
        QTest::newRow("relative") << "relfolder" << int(FolderProblem::Relative);
        // A leading blank is not trimmed here, so the path counts as relative.
        QTest::newRow("blank before the path") << " <tmp>/x" << int(FolderProblem::Relative);
        QTest::newRow("existing folder") << "<tmp>" << int(FolderProblem::None);
        QTest::newRow("new folders below one, with separator") << "<tmp>/a/b/歌词/" << int(FolderProblem::None);
        QTest::newRow("the file itself") << "<tmp>/file" << int(FolderProblem::NotCreatable);
        QTest::newRow("below a file") << "<tmp>/file/sub" << int(FolderProblem::NotCreatable);
        QTest::newRow("below a read-only folder") << "<tmp>/locked/sub" << int(FolderProblem::NotCreatable);
        // A read-only folder that already exists needs nothing created, so it has no problem.
        QTest::newRow("a read-only folder itself") << "<tmp>/locked" << int(FolderProblem::None);
    }
    void folderProblem()
    {
        QFETCH(QString, text);
        QFETCH(int, problem);
        // Each row gets its own temporary folder holding a file named "file" and a folder
        // "locked".
        QTemporaryDir tmp;
        QFile file(tmp.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("locked")));
        // Read and search only: nothing can be created inside "locked" except by a user who may
        // write anyway.
        QFile::setPermissions(tmp.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Write permission is restored on leaving so the temporary folder can be removed.
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(tmp.filePath(QStringLiteral("locked")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // Whoever may write there anyway (root) may make the folder.
        if (text.contains(QLatin1String("locked/")) && QFileInfo(tmp.filePath(QStringLiteral("locked"))).isWritable())
            problem = int(playSetRules::FolderProblem::None);
        text.replace(QStringLiteral("<tmp>"), tmp.path());
        QCOMPARE(int(playSetRules::folderProblem(text)), problem);
        // The row that names new folders below "<tmp>/a" must have left nothing on disk.
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("a"))));
    }
};

// Runs every slot in order without showing any window.
QTEST_GUILESS_MAIN(tst_playSetRules)
#include "tst_playSetRules.moc"
