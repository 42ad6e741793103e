// Loading a 10,000-entry playlist file, adding a 10,000-file folder, dropping
// that folder on the list (empty, then again with every file listed) and
// searching the 10,000 entries, with the playlist window shown. Prints the
// median of 5 runs of each and how often the window repainted during the work.
#include "core/folderSet.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "platform/message_box.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Paint events seen by any PaintCounter since measure last zeroed it; measure resets it before
// each run and adds it up afterwards.
int g_paints = 0;

class PaintCounter : public QObject
{
protected:
    // Counts paint events and returns false, so each event still reaches its widget and painting
    // goes on unchanged.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++g_paints;
        return false;
    }
};

// Median of the five timed runs in milliseconds, and the paint count per run, averaged by integer
// division.
struct Result {
    double medianMs;
    int paints;
};

template <class F>
Result measure(F &&run)
{
    std::vector<double> times;
    int paints = 0;
    for (int i = 0; i < 5; ++i) {
        g_paints = 0;
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        paints += g_paints;
    }
    std::sort(times.begin(), times.end());
    return {times[2], paints / 5};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Clamped to at least 1, since atoi gives 0 for an argument that is not a number.
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    playListSave_Folder = dir.filePath(QStringLiteral("List"));
    QDir().mkpath(playListSave_Folder);
    // The trailing slash lets each file path be built by appending a name; the folder name holds
    // non-ASCII text and a blank.
    const QString folder = dir.filePath(QStringLiteral("音乐 folder")) + u'/';
    QDir().mkpath(folder);

    QByteArray list;
    for (int i = 0; i < n; ++i) {
        // The index is zero-padded to five digits, so i = 7 gives "第00007首 track.mp3". The files
        // are empty, and the playlist text is one UTF-8 path per CRLF-ended line.
        const QString path = folder + QStringLiteral("第%1首 track.mp3").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        list += path.toUtf8() + "\r\n";
    }

    // Boxes are answered No and the folder dialog returns the folder at once, so no run waits on a
    // user.
    msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::No); });
    myCommondialog::setAnswerer([folder](const myCommondialog::Request &) {
        myCommondialog::Answer a;
        a.accepted = true;
        a.path = folder;
        return a;
    });

    playList_Form *form = forms::get<playList_Form>();
    PaintCounter counter;
    // The form, the list's viewport and waitAdd all feed g_paints, so repaints of any of them
    // count.
    form->installEventFilter(&counter);
    form->playList_Item->viewport()->installEventFilter(&counter);
    form->waitAdd->installEventFilter(&counter);
    form->show();
    // Lets the window's first paints happen before any measurement starts.
    QApplication::processEvents();

    const Result load = measure([&] {
        // The playlist file is rewritten in every run, so each of the five loads reads the same n
        // entries.
        QFile f(saveOrOpenFile::playListPath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(list);
        f.close();
        load_PlayList();
    });
    if (form->List1->ListCount() != n) {
        std::fprintf(stderr, "load gave %d entries, not %d\n", form->List1->ListCount(), n);
        return 1;
    }
    const Result add = measure([&] {
        // Each run empties the list first, so the folder is added to an empty list every time.
        form->clear_Entries();
        form->addDir_Click();
    });
    if (form->List1->ListCount() != n) {
        std::fprintf(stderr, "folder gave %d entries, not %d\n", form->List1->ListCount(), n);
        return 1;
    }
    const QList<QUrl> dropped{QUrl::fromLocalFile(folder)};
    const Result dropEmpty = measure([&] {
        form->clear_Entries();
        form->playList_Item_OLEDragDrop(dropped, 0);
    });
    if (form->List1->ListCount() != n) {
        std::fprintf(stderr, "drop gave %d entries, not %d\n", form->List1->ListCount(), n);
        return 1;
    }
    // The list is not cleared here: the folder is dropped on a list that already holds every file,
    // and the check below requires the count to stay n with all n selected.
    const Result dropListed = measure([&] { form->playList_Item_OLEDragDrop(dropped, 0); });
    if (form->List1->ListCount() != n || form->playList_Item->SelCount() != n) {
        std::fprintf(stderr, "second drop gave %d entries, %d selected\n", form->List1->ListCount(),
                     form->playList_Item->SelCount());
        return 1;
    }
    // Titles "第00000首 track" ...: "1首" matches every tenth entry.
    const Result search = measure([&] {
        listControl_Jieguo = QStringLiteral("1首");
        form->search_Jieguo();
    });
    // For the default 10,000 entries this is 1,000 selected.
    if (form->playList_Item->SelCount() != n / 10) {
        std::fprintf(stderr, "search selected %d entries, not %d\n", form->playList_Item->SelCount(), n / 10);
        return 1;
    }
    std::printf("load %d-entry playlist: %.0f ms (median of 5), %d repaints during the load\n", n, load.medianMs, load.paints);
    std::printf("add %d-file folder:      %.0f ms (median of 5), %d repaints during the scan\n", n, add.medianMs, add.paints);
    std::printf("drop %d-file folder:     %.0f ms (median of 5), %d repaints during the drop\n", n, dropEmpty.medianMs,
                dropEmpty.paints);
    std::printf("drop it again (listed):  %.0f ms (median of 5), %d repaints during the drop\n", dropListed.medianMs,
                dropListed.paints);
    std::printf("search %d entries:       %.0f ms (median of 5)\n", n, search.medianMs);
    return 0;
}
