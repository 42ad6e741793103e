// The common dialogs: filter conversion, answers turned into results, the
// environment answer hook and one real file dialog accepted and cancelled.
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "support/environmentAnswers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <functional>

using myCommondialog::Answer;
using myCommondialog::Kind;
using myCommondialog::Request;

namespace {

// Takes the text between the last '(' and the final character and splits it on blanks, so "Audio
// (*.[mM][pP]3 *.[wW][aA][vV])" gives two patterns. It uses the last '(' so that a description
// that has its own parentheses, as "Lyrics (*.lrc) (...)", still yields only the appended
// patterns. The filter must end with ')'. With no '(' at all, open is -1 and the whole text minus
// its last character comes back as one pattern.
QStringList patternsOf(const QString &nameFilter)
{
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    return nameFilter.mid(open + 1, nameFilter.size() - open - 2).split(u' ');
}

// Installs an answerer that returns a copy of a on every request and, when seen is given, records
// the latest request there. seen is captured as a raw pointer, so the answerer must be replaced or
// cleared before that variable goes out of scope.
void answerWith(const Answer &a, Request *seen = nullptr)
{
    myCommondialog::setAnswerer([a, seen](const Request &r) {
        if (seen)
            *seen = r;
        return a;
    });
}

Answer accepted(const QString &path)
{
    Answer a;
    a.accepted = true;
    a.path = path;
    return a;
}

} // namespace

class tst_myCommondialog : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function, so an answerer installed by one test never answers the
    // dialogs of the next.
    void cleanup() { myCommondialog::clearAnswerer(); }

    void filters_data();
    void filters();
    void patternsMatchAnyLetterCase();
    void folderAnswers_data();
    void folderAnswers();
    void fileDialogModes();
    void fontRounding_data();
    void fontRounding();
    void colour();
    void environmentAnswers();
    void realFileDialog();
};

// Each row traces the conversion. Pairs may be split by '|' or by NULs with a trailing double NUL.
// Several patterns may be split by ';' with or without blanks. Every letter becomes a bracket of
// both cases ("lrc" gives "[lL][rR][cC]") and digits stay as they are. "*.*" becomes "*". A
// description with no pattern after it yields no filter, as does an empty string.
void tst_myCommondialog::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pipes") << "Lyrics (*.lrc)|*.lrc|All|*.*"
                           << QStringList{"Lyrics (*.lrc) (*.[lL][rR][cC])", "All (*)"};
    QTest::newRow("NUL pairs, NUL ended") << QStringLiteral("歌词同步文件（*.LRC）") + QChar(0) + "*.lrc" + QChar(0) + QChar(0)
                                          << QStringList{QStringLiteral("歌词同步文件（*.LRC） (*.[lL][rR][cC])")};
    QTest::newRow("several patterns") << "Audio|*.mp3;*.Wav; *.mid"
                                      << QStringList{"Audio (*.[mM][pP]3 *.[wW][aA][vV] *.[mM][iI][dD])"};
    QTest::newRow("description without pattern dropped") << "Audio" << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void tst_myCommondialog::filters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(myCommondialog::nameFilters(filter), expected);
}

// Each temporary QFile is destroyed at the end of its statement, which leaves an empty file of
// that name. The first filter of media_Filter must match mp3 in any letter case and flac. It must
// not match "f.mp3.txt", whose last suffix is txt. QDir::Name without IgnoreCase sorts by code
// point, so "B.MP3" comes before "a.mp3".
void tst_myCommondialog::patternsMatchAnyLetterCase()
{
    QTemporaryDir dir;
    for (const char *name : {"a.mp3", "B.MP3", "c.Mp3", "d.flac", "e.txt", "f.mp3.txt", "noext"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    const QStringList filters = myCommondialog::nameFilters(media_Filter);
    QCOMPARE(filters.size(), 3);
    QStringList audio = QDir(dir.path()).entryList(patternsOf(filters.at(0)), QDir::Files, QDir::Name);
    QCOMPARE(audio, (QStringList{"B.MP3", "a.mp3", "c.Mp3", "d.flac"}));
    // The third filter matches all seven files, "noext" included, so its pattern must be a bare
    // "*".
    QCOMPARE(QDir(dir.path()).entryList(patternsOf(filters.at(2)), QDir::Files).size(), 7);
}

// A slash is added only when the trimmed path does not already end with one, and the untrimmed
// path is returned. So "/x/ " trims to "/x/", gets nothing, and comes back as "/x/ " with its
// blank. A cancel gives an empty string, whatever path the answer carries.
void tst_myCommondialog::folderAnswers_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder gets one slash") << true << "/home/u/Music" << "/home/u/Music/";
    QTest::newRow("root stays") << true << "/" << "/";
    QTest::newRow("already ends with slash") << true << "/x/" << "/x/";
    QTest::newRow("blank after slash: test on the trimmed path") << true << "/x/ " << "/x/ ";
    QTest::newRow("cancel") << false << "" << "";
}

// Each row starts from an accepted answer and then sets accepted from the row, so the cancel row
// carries a path that must be ignored. With no starting folder given, the request carries an empty
// initialFolder.
void tst_myCommondialog::folderAnswers()
{
    QFETCH(bool, ok);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    Answer a = accepted(answer);
    a.accepted = ok;
    Request seen;
    answerWith(a, &seen);
    QCOMPARE(browse_Folder(nullptr, QStringLiteral("请选择一个文件夹")), expected);
    QCOMPARE(seen.kind, Kind::Folder);
    QCOMPARE(seen.title, QStringLiteral("请选择一个文件夹"));
    QCOMPARE(seen.initialFolder, QString());

    // The picker opens on the folder it is asked for while that exists.
    QTemporaryDir dir;
    answerWith(a, &seen);
    browse_Folder(nullptr, QStringLiteral("f"), dir.path());
    QCOMPARE(seen.initialFolder, dir.path());
    answerWith(a, &seen);
    // A starting folder that does not exist is sent as empty rather than as the missing path.
    browse_Folder(nullptr, QStringLiteral("f"), dir.filePath(QStringLiteral("gone")));
    QCOMPARE(seen.initialFolder, QString());
    // Replaces the answerer that points at the local seen, so nothing writes to it after this
    // function returns.
    answerWith(Answer{});
}

// Mode 1 asks for an OpenFile dialog and passes the default name and starting folder through.
// Modes 0, 2 and -1 all give SaveFile. An answer that is not accepted yields an empty string.
void tst_myCommondialog::fileDialogModes()
{
    Request seen;
    answerWith(accepted(QStringLiteral("/m/a b.lrc")), &seen);
    QCOMPARE(file_Dialog(nullptr, 1, "Open", "x.lrc", "LRC|*.lrc", "/m", "lrc"), QStringLiteral("/m/a b.lrc"));
    QCOMPARE(seen.kind, Kind::OpenFile);
    QCOMPARE(seen.defaultName, QStringLiteral("x.lrc"));
    QCOMPARE(seen.initialFolder, QStringLiteral("/m"));
    for (int mode : {0, 2, -1}) {
        file_Dialog(nullptr, mode, "Save", "", "", "", "");
        QCOMPARE(seen.kind, Kind::SaveFile);
    }
    answerWith(Answer{});
    QCOMPARE(file_Dialog(nullptr, 1, "Open", "", "", "", ""), QString());
}

// The record keeps whole points, and halves round to the even neighbour: 10.5 gives 10, 11.5 gives
// 12 and 12.5 gives 12.
void tst_myCommondialog::fontRounding_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("expected");
    QTest::newRow("10.5") << 10.5 << 10;
    QTest::newRow("11.5") << 11.5 << 12;
    QTest::newRow("12.5") << 12.5 << 12;
    QTest::newRow("9") << 9.0 << 9;
}

void tst_myCommondialog::fontRounding()
{
    QFETCH(double, size);
    QFETCH(int, expected);
    // The request opens on the record's size 14 and its bold flag. On acceptance the record takes
    // the name, the rounded size, bold and italic from the answer. The answer's strike-out is not
    // carried into the record, and Charset 134 is left as it was.
    lrcFont_Type record;
    record.Name = QStringLiteral("微软雅黑");
    record.Size = 14;
    record.Bold = true;
    record.Charset = 134;
    Answer a;
    a.accepted = true;
    a.font = QFont(QStringLiteral("DejaVu Sans"));
    a.font.setPointSizeF(size);
    a.font.setItalic(true);
    a.font.setStrikeOut(true);
    Request seen;
    answerWith(a, &seen);
    QVERIFY(choose_Font(nullptr, record));
    QCOMPARE(seen.font.pointSize(), 14);
    QVERIFY(seen.font.bold());
    QCOMPARE(record.Size, expected);
    QCOMPARE(record.Name, QStringLiteral("DejaVu Sans"));
    QVERIFY(!record.Bold);
    QVERIFY(record.Italic);
    QVERIFY(!record.Strikethrough);
    QCOMPARE(record.Charset, 134);

    // The widget overload applies the same rounded size to the label's own font, again without
    // strike-out.
    QLabel target;
    QVERIFY(choose_Font(nullptr, &target));
    QCOMPARE(target.font().pointSize(), expected);
    QVERIFY(!target.font().strikeOut());

    // A cancelled dialog returns false and leaves the record as it was.
    answerWith(Answer{});
    lrcFont_Type untouched = record;
    QVERIFY(!choose_Font(nullptr, record));
    QCOMPARE(record.Name, untouched.Name);
}

void tst_myCommondialog::colour()
{
    Answer a;
    a.accepted = true;
    a.colour = QColor(0x12, 0x34, 0x56);
    Request seen;
    answerWith(a, &seen);
    // The value is stored as 0x00BBGGRR, with red in the low byte. So 0x00FF8000 opens as red
    // 0x00, green 0x80, blue 0xFF. The answer (0x12, 0x34, 0x56) is written back as 0x00563412.
    quint32 value = 0x00FF8000;
    QVERIFY(choose_Color(nullptr, value));
    QCOMPARE(seen.colour, QColor(0x00, 0x80, 0xFF)); // opens on the value given
    QCOMPARE(value, 0x00563412u);
    QLabel target;
    QPalette p = target.palette();
    p.setColor(QPalette::WindowText, QColor(0xAA, 0xBB, 0xCC));
    target.setPalette(p);
    // For a label, the dialog reads and writes the WindowText role of its palette.
    QVERIFY(choose_Color(nullptr, &target));
    QCOMPARE(seen.colour, QColor(0xAA, 0xBB, 0xCC)); // opens on the label's colour
    QCOMPARE(target.palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    // A text box's colour is its text's, as the lyrics previews keep it.
    QLineEdit preview;
    // For a line edit, the dialog uses the Text role instead of WindowText.
    p = preview.palette();
    p.setColor(QPalette::Text, QColor(0xFF, 0x00, 0x00));
    preview.setPalette(p);
    QVERIFY(choose_Color(nullptr, &preview));
    QCOMPARE(seen.colour, QColor(0xFF, 0x00, 0x00));

    // A cancel returns false and the value stays 7.
    answerWith(Answer{});
    value = 7;
    QVERIFY(!choose_Color(nullptr, value));
    QCOMPARE(value, 7u);
}

void tst_myCommondialog::environmentAnswers()
{
    QTemporaryDir dir;
    const QString answers = dir.filePath("answers");
    QFile f(answers);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Each line answers one dialog, in order. "/a/b.mp3" accepts the first open. The empty line
    // cancels the second. "/c" answers the folder picker and gains a trailing slash. "#102030" is
    // red 0x10, green 0x20, blue 0x30, which is stored as 0x00302010.
    f.write("/a/b.mp3\n\n/c\n#102030\n");
    f.close();
    qputenv("DQ_DIALOG_ANSWER", answers.toUtf8());
    qputenv("DQ_DIALOG_LOG", dir.filePath("log").toUtf8());
    // The variables are set before this call so that the answerer it installs finds the answer
    // file and the log path.
    environmentAnswers::dialogs();
    QCOMPARE(file_Dialog(nullptr, 1, "t", "", "", "", ""), QStringLiteral("/a/b.mp3"));
    QCOMPARE(file_Dialog(nullptr, 1, "t", "", "", "", ""), QString());
    QCOMPARE(browse_Folder(nullptr, "f"), QStringLiteral("/c/"));
    quint32 c = 0;
    QVERIFY(choose_Color(nullptr, c));
    QCOMPARE(c, 0x00302010u);
    // Once every line has been used, each further dialog is cancelled.
    QCOMPARE(browse_Folder(nullptr, "f"), QString()); // answers used up: cancel
    QFile log(dir.filePath("log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log gets one line per dialog call: five calls give five line ends, the cancelled ones
    // included.
    QCOMPARE(log.readAll().count('\n'), 5);
    // The variables are removed so no later test sees them. The installed answerer itself is
    // cleared by cleanup.
    qunsetenv("DQ_DIALOG_ANSWER");
    qunsetenv("DQ_DIALOG_LOG");
}

// Answers every file dialog that is up, each tick, for as long as the call
// runs: a dialog that did not close on one answer (its name box had the
// focus and kept its own text, or the answer came before it was ready) gets
// the next one, so the call cannot wait for ever.
template <typename Call>
QString answeringDialogs(const std::function<void(QFileDialog *)> &answer, Call call)
{
    // The timer is local and is also the connection's context, so the connection ends with this
    // function. Its 50 ms ticks are handled by the modal loop that call() runs. answer is captured
    // by reference, which holds because call() returns before answer goes out of scope.
    QTimer timer;
    // The top modal widget is answered only when it is a visible file dialog, so other windows and
    // half-built dialogs are left alone.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&answer] {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); d && d->isVisible())
            answer(d);
    });
    timer.start(50);
    return call();
}

void tst_myCommondialog::realFileDialog()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Song.MP3");
    QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    // The name typed into the name box, then the dialog's own Open: it
    // checks the file as the button does.
    const auto open = [](QFileDialog *d) {
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return d->reject();
        name->setText(QStringLiteral("Song.MP3"));
        static_cast<QDialog *>(d)->accept(); // the file dialog's own, as its Open button calls it
    };
    const auto cancel = [](QFileDialog *d) { d->reject(); };
    // Accepting with the typed name must return the full path of the file created in the starting
    // folder.
    QCOMPARE(answeringDialogs(open, [&] { return file_Dialog(nullptr, 1, "Open", "", "Audio|*.mp3", dir.path(), ""); }),
             file);
    // Cancelling a save dialog (mode 2) and a folder picker must each return an empty string.
    QCOMPARE(answeringDialogs(cancel, [&] { return file_Dialog(nullptr, 2, "Save", "x.lrc", "LRC|*.lrc", dir.path(), "lrc"); }),
             QString());
    QCOMPARE(answeringDialogs(cancel, [] { return browse_Folder(nullptr, "Folder"); }), QString());
}

// Because QtWidgets is included, QTEST_MAIN builds a QApplication, which the real dialogs and the
// labels need.
QTEST_MAIN(tst_myCommondialog)
#include "tst_myCommondialog.moc"
