// The update check against the fixture server: real descriptions, real
// downloads, real signatures made with keys of the test. Message boxes and
// the program start are answered through their hooks.
#include "core/fileShell.h"
#include "core/publciParameter.h"
#include "fixture_server.h"
#include "fullDisk.h"
#include "online/updateCheck.h"
#include "online/updateSigning.h"
#include "onlinecore/descriptionFile.h"
#include "onlinecore/updateRules.h"
#include "platform/app.h"
#include "platform/charset.h"
#include "platform/message_box.h"
#include "platform/net/net.h"
#include "platform/shell.h"
#include "support/testFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the update check against the fixture server. The hooks installed once in initTestCase
// record every message box, program start and exit request in the members below, and init clears
// them before each test function. The slots then compare those records with the expected outcome.
class tst_update : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void compareVersion_data();
    void compareVersion();
    void versionForFileName_data();
    void versionForFileName();
    void changeList();
    void description_data();
    void description();

    void yesYesStartsTheVerifiedProgram();
    void noAtRestartKeepsTheVerifiedProgram();
    void refusals_data();
    void refusals();
    void failedStartKeepsRunning();
    void quietOutcomes_data();
    void quietOutcomes();
    void secondCheckWhileOneRuns();
    void tricklingProgramDownload_data();
    void tricklingProgramDownload();

private:
    // Writes the program's settings file. withEndpoint=false leaves out the update address, assume
    // sets the network mode, and withKey=false leaves out the publisher key, which otherwise is
    // the public key of m_signer.
    void writeSettings(bool withKey = true, const QString &assume = u"online"_s, bool withEndpoint = true);
    // Publishes an offer: the description update.ini in the server root, and the program and its
    // signature under files/. A null program or signature writes no file, so the server has
    // nothing to serve for that path.
    void offer(const QString &version, const QByteArray &program, const QByteArray &signature,
               const QString &download = QString());
    QStringList boxTexts() const;
    QStringList programFolderEntries() const;
    void installHooks();
    // The restart marker lives in the same special folder where cleanup looks for the leftover
    // description.
    QString marker() const { return get_Special_Folder(51) + u"RestartDqPlayer.tmp"_s; }

    FixtureServer m_server;
    QTemporaryDir m_root;
    // Recreated by every init, so each test starts with an empty program folder that it can list
    // afterwards.
    std::unique_ptr<QTemporaryDir> m_programDir;
    TestSigner m_signer;
    // Signs with a key that differs from the publisher key written by writeSettings, so its
    // signatures must be refused.
    TestSigner m_otherSigner;
    // Bytes of the DQ_PROBE_NEW build, whose embedded version the accepted offers announce as
    // 9.8.7.
    QByteArray m_newProgram;

    QList<msgbox::Request> m_boxes;
    QList<int> m_answers; // answers to the Yes/No questions, in order; Yes when used up
    QList<shell::Launch> m_launches;
    // The launcher hook returns this value; false makes the start of the new program fail.
    bool m_launchResult = true;
    // Whether the restart marker existed at the moment the launcher was called, not afterwards.
    bool m_markerAtLaunch = false;
    // Counts exit requests instead of ending the test process.
    int m_ended = 0;
};

// Replaces the localised messages with short tokens so that box texts can be compared exactly.
// update_Ask is followed by the version and "】？", then two line breaks and the change list, e.g.
// "ASK【9.8.7】？\r\n\r\na\r\nb\r\n".
void tst_update::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(m_signer.ok() && m_otherSigner.ok());
    // The server serves files from m_root, so writing there changes what the next check downloads.
    QVERIFY2(m_server.start(m_root.path()), qPrintable(m_server.error()));
    m_newProgram = readAll(QStringLiteral(DQ_PROBE_NEW));
    QVERIFY(!m_newProgram.isEmpty());
    noNetwork_Error = u"NO-NETWORK"_s;
    update_Latest = u"LATEST"_s;
    update_Ask = u"ASK【"_s;
    update_Done = u"DONE"_s;
    update_Failed = u"FAILED"_s;
    startProgram_Error = u"START-ERROR"_s;
    // Installed only once here; a test that replaces a hook must call installHooks again before it
    // ends.
    installHooks();
}

void tst_update::installHooks()
{
    // style & 7 selects the button group. Yes/No questions take the queued answers in order and
    // get Yes once the queue is empty; every other box is answered Ok.
    msgbox::setAnswerer([this](const msgbox::Request &r) {
        m_boxes << r;
        if ((r.style & 7) == msgbox::YesNo)
            return m_answers.isEmpty() ? int(msgbox::Yes) : m_answers.takeFirst();
        return int(msgbox::Ok);
    });
    // Checks the marker inside the hook, because a failed start must remove it again before
    // check_Update returns.
    shell::setLauncher([this](const shell::Launch &l) {
        m_launches << l;
        m_markerAtLaunch = QFile::exists(marker());
        return m_launchResult;
    });
    app::setExitOverride([this](int) { ++m_ended; });
}

// Resets everything that a test function or a data row may change: server overrides and request
// log, program folder, size cap, network timeouts, own version, language, records and settings.
void tst_update::init()
{
    m_server.reset();
    m_programDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_programDir->isValid());
    update::setProgramFolder(m_programDir->path());
    update::setProgramCap(0);
    net::setTimeouts({});
    // An own version of 1.0.0 makes the usual announced 9.8.7 count as newer.
    program_Vesion = u"1.0.0"_s;
    // Language 1 selects the English change list "a|b" of the offer, as changeList shows.
    now_Language = 1;
    m_boxes.clear();
    m_answers.clear();
    m_launches.clear();
    m_launchResult = true;
    m_markerAtLaunch = false;
    m_ended = 0;
    // A marker left behind by an earlier test would make m_markerAtLaunch true even without a new
    // one.
    QFile::remove(marker());
    // removeRecursively also deletes the root itself, so mkpath rebuilds both the root and its
    // files folder.
    QDir(m_root.path()).removeRecursively();
    QDir().mkpath(m_root.path() + u"/files"_s);
    writeSettings();
}

// Runs after every test function and after every data row.
void tst_update::cleanup()
{
    // The description never outlives its reading.
    QVERIFY(!QFile::exists(get_Special_Folder(51) + u"dqPlayerUpdate.tmp"_s));
}

// Writes into the writable application config location, where the update check reads its endpoint,
// network mode and publisher key.
void tst_update::writeSettings(bool withKey, const QString &assume, bool withEndpoint)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QString text = u"[online]\n"_s;
    if (withEndpoint)
        text += u"update=%1\n"_s.arg(m_server.base());
    text += u"[network]\nassume=%1\n[update]\n"_s.arg(assume);
    if (withKey)
        text += u"publisher_key=%1\n"_s.arg(QString::fromLatin1(m_signer.publicKeyBase64()));
    writeAll(dir + u"/dqPlayer.ini"_s, text.toUtf8());
}

void tst_update::offer(const QString &version, const QByteArray &program, const QByteArray &signature,
                       const QString &download)
{
    // With no download given, the offer points at the program served by the fixture.
    const QString address = download.isEmpty() ? m_server.url(u"/files/dqplayer"_s) : download;
    // The key is spelled "vesion" because that is the key the check reads. The change lists are
    // separated by "|".
    writeAll(m_root.path() + u"/update.ini"_s,
                        u"[check]\nvesion=%1\ndownload=%2\n[Updates]\nUpdates_Chinese=甲|乙\nUpdates_English=a|b\n"_s
                            .arg(version, address)
                            .toUtf8());
    // A non-null but empty array is still written, which the "empty sig" row relies on.
    if (!program.isNull())
        writeAll(m_root.path() + u"/files/dqplayer"_s, program);
    if (!signature.isNull())
        writeAll(m_root.path() + u"/files/dqplayer.sig"_s, signature);
}

QStringList tst_update::boxTexts() const
{
    QStringList texts;
    for (const auto &b : m_boxes)
        texts << b.text;
    return texts;
}

// Hidden entries are included so that temporary or partial files left in the program folder also
// make a test fail.
QStringList tst_update::programFolderEntries() const
{
    return QDir(update::programFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Own version against announced version. Parts compare as numbers (1.0.9 < 1.0.10), a fourth part
// plays no part, letters count as 0, and only the leading digits of a part are read (" 1.0.6beta"
// > 1.0.5).
void tst_update::compareVersion_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<bool>("newer");
    QTest::newRow("revision as number") << "1.0.9" << "1.0.10" << true;
    QTest::newRow("minor as number") << "1.2.0" << "1.10.0" << true;
    QTest::newRow("first part decides") << "1.0.5" << "2" << true;
    QTest::newRow("missing second part") << "1.0.5" << "1" << false;
    QTest::newRow("fourth part ignored") << "1.0.5" << "1.0.5.7" << false;
    QTest::newRow("same") << "1.0.5" << "1.0.5" << false;
    QTest::newRow("older") << "1.0.5" << "1.0.4" << false;
    QTest::newRow("empty") << "1.0.5" << "" << false;
    QTest::newRow("letters count as 0") << "1.0.5" << "1.0.a" << false;
    QTest::newRow("leading number of a part") << "1.0.5" << " 1.0.6beta" << true;
    QTest::newRow("own lacks a part") << "1.0" << "1.0.1" << false;
}

void tst_update::compareVersion()
{
    QFETCH(QString, own);
    QFETCH(QString, announced);
    QFETCH(bool, newer);
    // compare_Version compares against the global own version, so each row sets it first.
    program_Vesion = own;
    QCOMPARE(compare_Version(announced), newer);
}

// Versions that may become part of the program's file name ("dqPlayer [9.8.7]"): three or four
// dot-separated groups of ASCII digits. Paths, colons, control characters, blanks, full-width
// digits and a 40-digit string are refused.
void tst_update::versionForFileName_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("three") << "9.8.7" << true;
    QTest::newRow("four") << "1.2.3.4" << true;
    QTest::newRow("five digits") << "12345.0.0" << true;
    QTest::newRow("path") << "1.0/../x" << false;
    QTest::newRow("colons") << "1:0:0" << false;
    QTest::newRow("control character") << "1.0.0\x01" << false;
    QTest::newRow("forty digits") << QString(40, u'9') << false;
    QTest::newRow("two groups") << "1.0" << false;
    QTest::newRow("five groups") << "1.0.0.0.0" << false;
    QTest::newRow("non-ASCII digits") << "１.0.0" << false;
    QTest::newRow("blank inside") << "1. 0.0" << false;
}

void tst_update::versionForFileName()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    QCOMPARE(is_Update_Version(version), accepted);
}

// Index 0 gives the Chinese list and index 1 the English one. Each "|" becomes CRLF and a final
// CRLF is added, so "a|b" becomes "a\r\nb\r\n". Indexes 4 and -1 give an empty string.
void tst_update::changeList()
{
    update::State &s = update::state();
    s.updates_English = u"a|b"_s;
    s.updates_Chinese = u"甲"_s;
    QCOMPARE(update::change_List(1), u"a\r\nb\r\n"_s);
    QCOMPARE(update::change_List(0), u"甲\r\n"_s);
    QCOMPARE(update::change_List(4), QString());
    QCOMPARE(update::change_List(-1), QString());
    // Index 2 reads the French list, which is empty once cleared.
    s.updates_French.clear();
    QCOMPARE(update::change_List(2), QString());
}

// Shows how the description reader works. Section and key names ignore case, values are trimmed
// and unquoted, a BOM is skipped, GB18030 is decoded, a lone CR ends a line, and values stop at
// 999 characters.
void tst_update::description_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Encoded as GB18030 bytes, so the reader must recognise that encoding to return the Chinese
    // value.
    const QByteArray gb = charset::encodeAs(u"[check]\r\nvesion=版本二\r\n"_s, u"GB18030"_s);
    QTest::newRow("plain") << QByteArray("[check]\nvesion = 2.0.0 \n") << "check" << "vesion" << "2.0.0";
    QTest::newRow("names without case") << QByteArray("[CHECK]\nVesion=2\n") << "check" << "vesion" << "2";
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[check]\r\nvesion=3\r\n") << "check" << "vesion" << "3";
    QTest::newRow("GB18030") << gb << "check" << "vesion" << "版本二";
    QTest::newRow("no section") << QByteArray("vesion=2\n") << "check" << "vesion" << "";
    QTest::newRow("HTML") << QByteArray("<html><body>[check]</body></html>") << "check" << "vesion" << "";
    // Only the first [a] section is read, so j, which appears only in the repeated section, is not
    // found.
    QTest::newRow("first section only") << QByteArray("[a]\nk=1\n[a]\nk=2\nj=3\n") << "a" << "j" << "";
    // A repeated key keeps its first value.
    QTest::newRow("first key") << QByteArray("[a]\nk=1\nk=2\n") << "a" << "k" << "1";
    QTest::newRow("quotes") << QByteArray("[a]\nk=\"x y\"\n") << "a" << "k" << "x y";
    QTest::newRow("over 999") << QByteArray("[a]\nk=" + QByteArray(1500, 'v') + "\n") << "a" << "k"
                              << QString(999, u'v');
    QTest::newRow("CR line ends") << QByteArray("[a]\rk=1\r") << "a" << "k" << "1";
}

void tst_update::description()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.path() + u"/d.ini"_s;
    writeAll(path, bytes);
    // Reads from a local path; the rows write the bytes there directly, without the server.
    descriptionFile d;
    QVERIFY(d.load(path));
    QCOMPARE(d.value(section, key), value);
    QCOMPARE(d.value(section, u"missing"_s), QString());
    // Reading never writes a default back.
    QCOMPARE(readAll(path), bytes);
}

void tst_update::yesYesStartsTheVerifiedProgram()
{
    offer(u"9.8.7"_s, m_newProgram, m_signer.sign(m_newProgram));
    // false is the start-up check; a newer offer still asks. With no queued answers, both the
    // download question and the restart question are answered Yes.
    check_Update(false);

    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes[0].style, int(msgbox::YesNo));
    // The change list comes from language 1, set by init.
    QCOMPARE(m_boxes[0].text, u"ASK【9.8.7】？\r\n\r\na\r\nb\r\n"_s);
    // The DONE box is the restart question; Yes to it starts the new copy.
    QCOMPARE(m_boxes[1].text, u"DONE"_s);
    // The verified program is stored in the program folder under its announced version.
    const QString program = m_programDir->path() + u"/dqPlayer [9.8.7]"_s;
    QCOMPARE(m_launches.size(), 1);
    QCOMPARE(m_launches[0].kind, shell::Launch::Program);
    // The launch uses the canonical path of the stored file, with no arguments.
    QCOMPARE(m_launches[0].program, QFileInfo(program).canonicalFilePath());
    QVERIFY(m_launches[0].arguments.isEmpty());
    QVERIFY2(m_markerAtLaunch, "the restart marker must exist before the new copy starts");
    QVERIFY(QFileInfo(program).isExecutable());
    QCOMPARE(readAll(program), m_newProgram);
    // Only the program is left: no partial download and no signature file.
    QCOMPARE(programFolderEntries(), QStringList{u"dqPlayer [9.8.7]"_s});
    // After the new copy has started, the running one asks to exit exactly once.
    QCOMPARE(m_ended, 1);
}

void tst_update::noAtRestartKeepsTheVerifiedProgram()
{
    // No change list exists for language 4, so the question ends after its two line breaks.
    now_Language = 4;
    offer(u"9.8.7"_s, m_newProgram, m_signer.sign(m_newProgram));
    // Yes to the download, No to the restart.
    m_answers = {msgbox::Yes, msgbox::No};
    check_Update(true);

    QCOMPARE(boxTexts(), (QStringList{u"ASK【9.8.7】？\r\n\r\n"_s, u"DONE"_s}));
    QVERIFY(m_launches.isEmpty());
    QCOMPARE(m_ended, 0);
    // Answering No at the restart writes no restart marker.
    QVERIFY(!QFile::exists(marker()));
    const QString program = m_programDir->path() + u"/dqPlayer [9.8.7]"_s;
    QVERIFY(QFileInfo(program).isExecutable());
    QCOMPARE(readAll(program), m_newProgram);
    QCOMPARE(programFolderEntries(), QStringList{u"dqPlayer [9.8.7]"_s});

    // No at the download question: nothing is fetched.
    m_server.reset();
    // m_server.reset above also cleared the request log, so the check below only sees requests
    // made by the second check.
    m_boxes.clear();
    m_answers = {msgbox::No};
    check_Update(true);
    // Only the question is shown; declining it is not reported as a failure.
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_server.requested(u"/files/"_s).isEmpty());
}

// fetchesProgram says whether the program address must have been requested. The true rows fail
// after the download, the false rows before any program request.
void tst_update::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fetchesProgram");
    QTest::newRow("tampered program") << "tampered" << true;
    QTest::newRow("signed by another key") << "other key" << true;
    QTest::newRow("no signature") << "no sig" << true;
    QTest::newRow("empty signature") << "empty sig" << true;
    QTest::newRow("63-byte signature") << "short sig" << true;
    QTest::newRow("embedded version not the announced one") << "wrong version" << true;
    QTest::newRow("older embedded version") << "older" << true;
    QTest::newRow("no embedded version") << "no version" << true;
    QTest::newRow("program 404") << "404" << true;
    QTest::newRow("program truncated") << "truncated" << true;
    QTest::newRow("program stalls") << "stalled" << true;
    QTest::newRow("program over the cap") << "cap" << true;
    QTest::newRow("HTML instead of the program") << "html" << true;
    QTest::newRow("no publisher key") << "no key" << false;
    QTest::newRow("publisher key not 32 bytes") << "bad key" << false;
    QTest::newRow("file: address") << "file" << false;
    QTest::newRow("ftp: address") << "ftp" << false;
    QTest::newRow("relative address") << "relative" << false;
    QTest::newRow("version with a path") << "path version" << false;
    QTest::newRow("version with colons") << "colon version" << false;
    QTest::newRow("version with a control character") << "control version" << false;
    QTest::newRow("version of 40 digits") << "long version" << false;
    QTest::newRow("read-only program folder") << "read-only" << false;
}

// Each kind changes one thing in an otherwise valid offer that is signed by the publisher key.
void tst_update::refusals()
{
    QFETCH(QString, kind);
    QFETCH(bool, fetchesProgram);
    QByteArray program = m_newProgram;
    QByteArray signature = m_signer.sign(program);
    QString version = u"9.8.7"_s;
    QString download;
    const QString files = u"/files/dqplayer"_s;
    std::unique_ptr<QTemporaryDir> readOnly;

    if (kind == u"tampered") {
        // Flips one bit in the middle of the program after signing, so the signature no longer
        // matches.
        program[program.size() / 2] = char(program[program.size() / 2] ^ 0x01);
    } else if (kind == u"other key") {
        signature = m_otherSigner.sign(program);
    } else if (kind == u"no sig") {
        signature = QByteArray();
    } else if (kind == u"empty sig") {
        signature = QByteArray("");
        // The signature is served as an empty body, not as a missing file.
        m_server.set(files + u".sig"_s, {{u"body"_s, QString()}});
    } else if (kind == u"short sig") {
        // Removing one byte leaves a signature of 63 bytes.
        signature.chop(1);
    } else if (kind == u"wrong version") {
        // Announces 9.8.8 while the program carries 9.8.7.
        version = u"9.8.8"_s;
    } else if (kind == u"older") {
        // Correctly signed, but the program carries an older version.
        program = readAll(QStringLiteral(DQ_PROBE_OLD));
        signature = m_signer.sign(program);
    } else if (kind == u"no version") {
        // Correctly signed, but /bin/true carries no version of the program at all.
        program = readAll(u"/bin/true"_s);
        signature = m_signer.sign(program);
    } else if (kind == u"404") {
        // No program file is written, and the server is also told to answer 404.
        program = QByteArray();
        m_server.set(files, {{u"status"_s, u"404"_s}});
    } else if (kind == u"truncated") {
        // The server ends the body after 1000 bytes.
        m_server.set(files, {{u"truncate"_s, u"1000"_s}});
    } else if (kind == u"stalled") {
        // The server stops for 20000 ms after the first 1000 bytes. These shorter timeouts must
        // end the download before that stall runs out.
        net::setTimeouts({5000, 1500, 60000});
        m_server.set(files, {{u"stall"_s, u"20000"_s}, {u"stallafter"_s, u"1000"_s}});
    } else if (kind == u"cap") {
        // One byte below the program's size, so the complete download is over the cap.
        update::setProgramCap(program.size() - 1);
    } else if (kind == u"html") {
        m_server.set(files, {{u"body"_s, u"<html><body>moved</body></html>"_s}, {u"type"_s, u"text/html"_s}});
    } else if (kind == u"no key") {
        writeSettings(false);
    } else if (kind == u"bad key") {
        // The key decodes to 31 bytes instead of 32.
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        writeAll(dir + u"/dqPlayer.ini"_s,
                            u"[online]\nupdate=%1\n[network]\nassume=online\n[update]\npublisher_key=%2\n"_s
                                .arg(m_server.base(), QString::fromLatin1(QByteArray(31, 'k').toBase64()))
                                .toUtf8());
    } else if (kind == u"file") {
        download = u"file:///bin/true"_s;
    } else if (kind == u"ftp") {
        download = m_server.url(files).replace(u"http:"_s, u"ftp:"_s);
    } else if (kind == u"relative") {
        // A server path without a scheme or host.
        download = files;
    } else if (kind.endsWith(u" version")) {
        // Our own version low enough that each of these counts as newer.
        program_Vesion = u"0.0.1"_s;
        // Each of these fails is_Update_Version, so the check must stop before any download.
        version = kind == u"path version"      ? u"1.0/../x"_s
                : kind == u"colon version"     ? u"1:0:0"_s
                : kind == u"control version"   ? u"1.0.0\x01"_s
                                               : QString(40, u'9');
    } else if (kind == u"read-only") {
        // A private mount namespace allows a read-only tmpfs. Otherwise write permission is
        // removed, and the row is skipped if the folder is still writable.
        readOnly = std::make_unique<QTemporaryDir>();
        const QString dir = readOnly->path() + u"/ro"_s;
        QDir().mkpath(dir);
        if (fullDisk::privateMounts()) {
            QVERIFY(::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_RDONLY, "mode=0755") == 0);
        } else {
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
            if (::access(QFile::encodeName(dir).constData(), W_OK) == 0)
                QSKIP("cannot make a folder read-only here");
        }
        update::setProgramFolder(dir);
    }
    offer(version, program, signature, download);

    check_Update(true);

    // Unmounts before the assertions, because a failing compare returns at once and would leave
    // the mount in place.
    if (kind == u"read-only" && fullDisk::privateMounts())
        fullDisk::unmount(update::programFolder());
    // Exactly two boxes: the download question, whatever its text, then FAILED as a critical box.
    QCOMPARE(boxTexts(), (QStringList{m_boxes.value(0).text, u"FAILED"_s}));
    QCOMPARE(m_boxes[1].style, int(msgbox::Critical));
    QVERIFY(m_launches.isEmpty());
    QCOMPARE(m_ended, 0);
    QVERIFY(!QFile::exists(marker()));
    // Nothing at all may be left in the program folder; the message lists what remains.
    QVERIFY2(programFolderEntries().isEmpty(), qPrintable(programFolderEntries().join(u", "_s)));
    QCOMPARE(!m_server.requested(files).isEmpty(), fetchesProgram);
}

void tst_update::failedStartKeepsRunning()
{
    offer(u"9.8.7"_s, m_newProgram, m_signer.sign(m_newProgram));
    // The launcher reports a failed start.
    m_launchResult = false;
    check_Update(true);
    QCOMPARE(m_launches.size(), 1);
    QVERIFY(m_markerAtLaunch);
    QVERIFY2(!QFile::exists(marker()), "a failed start must take the restart marker back");
    QCOMPARE(m_boxes.last().text, u"START-ERROR"_s);
    QCOMPARE(m_boxes.last().style, int(msgbox::Exclamation));
    QCOMPARE(m_ended, 0);

    // The kept program changed after its check: it is deleted, never started.
    m_boxes.clear();
    m_launches.clear();
    m_launchResult = true;
    const QString program = m_programDir->path() + u"/dqPlayer [9.8.7]"_s;
    // Yes to the download and No to the restart keep a verified program on disk for the rest of
    // the test.
    m_answers = {msgbox::Yes, msgbox::No};
    check_Update(true);
    QVERIFY(QFile::exists(program));
    QFile f(program);
    // Appending one byte changes the file after it was verified.
    QVERIFY(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    // A second check fails, and the changed file is deleted.
    QVERIFY(update::verify_New_Program(program) == false);
    QVERIFY(!QFile::exists(program));
    // The start refuses the deleted file without calling the launcher.
    QVERIFY(!shell::startProgram(program));
    QVERIFY(m_launches.isEmpty());
}

// show=true is the menu check. Only the menu reports "latest", a missing endpoint and offline
// mode. Problems with the description stay silent from both.
void tst_update::quietOutcomes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("same version, start-up") << "same" << false << QStringList();
    QTest::newRow("same version, menu") << "same" << true << QStringList{u"LATEST"_s};
    QTest::newRow("description 404") << "404" << true << QStringList();
    QTest::newRow("description is HTML") << "html" << true << QStringList();
    QTest::newRow("description empty") << "empty" << true << QStringList();
    QTest::newRow("description over its cap") << "huge" << true << QStringList();
    QTest::newRow("description without download") << "no download" << true << QStringList();
    QTest::newRow("no endpoint, start-up") << "no endpoint" << false << QStringList();
    QTest::newRow("no endpoint, menu") << "no endpoint" << true << QStringList{u"FAILED"_s};
    QTest::newRow("offline, start-up") << "offline" << false << QStringList();
    QTest::newRow("offline, menu") << "offline" << true << QStringList{u"NO-NETWORK"_s};
}

void tst_update::quietOutcomes()
{
    QFETCH(QString, kind);
    QFETCH(bool, show);
    QFETCH(QStringList, boxes);
    // The server path of the description. Overrides on it replace what update.ini would give, and
    // removing update.ini makes it answer 404.
    const QString ini = u"/source/softwareDate/dqPlayerUpdate.php"_s;
    offer(u"9.8.7"_s, m_newProgram, m_signer.sign(m_newProgram));
    if (kind == u"same")
        program_Vesion = u"9.8.7"_s;
    else if (kind == u"404")
        QFile::remove(m_root.path() + u"/update.ini"_s);
    else if (kind == u"html")
        m_server.set(ini, {{u"body"_s, u"<html><body>oops</body></html>"_s}, {u"type"_s, u"text/html"_s}});
    else if (kind == u"empty")
        m_server.set(ini, {{u"body"_s, QString()}});
    else if (kind == u"huge")
        m_server.set(ini, {{u"huge"_s, u"5000000"_s}});
    else if (kind == u"no download")
        writeAll(m_root.path() + u"/update.ini"_s, "[check]\nvesion=9.8.7\ndownload=  \n");
    else if (kind == u"no endpoint")
        writeSettings(true, u"online"_s, false);
    else if (kind == u"offline")
        writeSettings(true, u"offline"_s);

    check_Update(show);
    QCOMPARE(boxTexts(), boxes);
    QVERIFY(m_launches.isEmpty());
    // No outcome here may leave a file in the program folder.
    QVERIFY(programFolderEntries().isEmpty());
    // Without an endpoint or in offline mode the server must see no request at all.
    if (kind == u"no endpoint" || kind == u"offline")
        QVERIFY(m_server.requested().isEmpty());
}

void tst_update::secondCheckWhileOneRuns()
{
    offer(u"9.8.7"_s, m_newProgram, m_signer.sign(m_newProgram));
    bool inner = false;
    // Only the first box starts the nested check, so it cannot repeat. Every box, including the
    // download question, is answered No.
    msgbox::setAnswerer([&](const msgbox::Request &r) {
        m_boxes << r;
        if (!inner) {
            inner = true;
            check_Update(true); // the menu while the first question is open
        }
        return int(msgbox::No);
    });
    check_Update(true);
    // Both the nested check and the outer one have finished when check_Update returns.
    QVERIFY(update::isChecking() == false);
    // The second check says that one runs (and, answered No, lets it go on).
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes[1].text, u"An update check is already running. Cancel it?"_s);
    QCOMPARE(m_boxes[1].style & 7, int(msgbox::YesNo));
    // The nested check did not fetch the description a second time.
    QCOMPARE(m_server.requested(u"/source/"_s).size(), 1);
    // Restores the default hooks: this answerer holds a reference to the local inner, which goes
    // out of scope at return.
    installHooks();
}

// A server that sends the program a byte a second: the user cancels through
// a second check, and the download ends at once without a failure box or a
// file left; without a cancel the overall deadline ends it.
void tst_update::tricklingProgramDownload_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled from the menu") << true;
    QTest::newRow("overall deadline") << false;
}
void tst_update::tricklingProgramDownload()
{
    QFETCH(bool, cancel);
    const QString files = u"/files/dqplayer"_s;
    offer(u"9.8.7"_s, m_newProgram, m_signer.sign(m_newProgram));
    // With chunk 1 and drip 1000, the program arrives one byte each second.
    m_server.set(files, {{u"drip"_s, u"1000"_s}, {u"chunk"_s, u"1"_s}});
    // Older stale parts go at the next start, whatever their version.
    writeAll(update::programFolder() + u"/dqPlayer [9.8.6].part"_s, "half");
    // The cancel row keeps the deadline at 0, the value restored afterwards, so only the cancel
    // ends that download. The other row is ended after 4000 ms.
    update::setProgramDeadline(cancel ? 0 : 4000);
    QTimer menu;
    bool cancelAsked = false;
    if (cancel) {
        // Every 100 ms, once the program request is in flight, one menu check is started. The
        // default hook answers its cancel question Yes.
        connect(&menu, &QTimer::timeout, this, [&] {
            if (cancelAsked || m_server.requestedNow(files).isEmpty())
                return;
            cancelAsked = true;
            check_Update(true);
        });
        menu.start(100);
    }
    check_Update(true);
    menu.stop();
    update::setProgramDeadline(0);
    QVERIFY(!update::isChecking());
    QCOMPARE(cancelAsked, cancel);
    // The first box is the download question. The second is the cancel question in the cancel row
    // and FAILED otherwise.
    QStringList expected{m_boxes.value(0).text};
    expected << (cancel ? u"An update check is already running. Cancel it?"_s : u"FAILED"_s);
    QCOMPARE(boxTexts(), expected);
    QVERIFY(m_launches.isEmpty());
    // The partial 9.8.7 download is gone; the older part file stays until remove_Stale_Parts runs.
    QCOMPARE(programFolderEntries(), QStringList{u"dqPlayer [9.8.6].part"_s});
    update::remove_Stale_Parts();
    QVERIFY(programFolderEntries().isEmpty());
}

QTEST_MAIN(tst_update)
#include "tst_update.moc"
