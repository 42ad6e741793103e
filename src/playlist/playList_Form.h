#pragma once
#include "controls/listScrollbar.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "playlist/ListBox.h"

#include <QSet>
#include <QUrl>

#include <functional>
#include <vector>

// The playlist window. Its two lists are views of the playlist entries
// (engine/playListEntries.h) at the same index: playList_Item (display
// titles, the visible list) and List1 (full paths, hidden). The operations
// below change the entries and the views follow, and they read paths from
// the entries, never back out of List1; no list operation changes
// current_Play_Index.
class dqButton;

class playList_Form : public Form
{
    Q_OBJECT
public:
    playList_Form();

    void Form_Load() override;
    void windowManager_Close() override { close_Click(); }

    // True once the lists hold what the playlist file held (or there was no
    // file). Until then a save would replace the user's list with a partial
    // or empty one, so the file is left alone.
    bool list_Loaded = false;

    // Why a rename was refused; the refused name or path follows the text.
    // The language pass sets them.
    QString alterName_Invalid = QStringLiteral("文件名无效：");
    QString alterName_Exists = QStringLiteral("已存在同名文件：");

    // Rows the list shows (read by the main loop and the scrollbar).
    int list_TmpCout = 17;

    // ---- public operations ----
    // Busy switch: False disables the list and hides the six buttons, the
    // reload image and the main window's locate button; True undoes it. Calls
    // nest: the window is usable again only when every False has had its True.
    void controlEnabled(bool style);
    bool isBusy() const { return m_busy > 0; }

    // Plays the focus row (which need not be selected): sets
    // current_Play_Index, closes the device and opens and plays its path.
    void playThis();
    // Opens the folder of the one selected entry in the file manager.
    void open_Folder();
    // Opens the search dialog; its OK selects the matching entries.
    void Search_Click();
    // Selects exactly the entries whose title holds listControl_Jieguo
    // (case-sensitive, literal); an empty text changes nothing.
    void search_Jieguo();

    void addFile_Click();
    void addDir_Click();
    void to_Folder();
    void Alter_Click();
    void alter_Jieguo();
    // Said when the entry a rename was opened for is no longer at its row;
    // the entry's path follows. The language pass sets it.
    QString alterName_Moved = QStringLiteral("列表已改变，该曲目不在原来的位置，未改名：");
    void close_Click();
    void delAll_Click();
    void delIndx_Click();
    // style 0 removes from the list, 1 also deletes the files from disk (with
    // the deletion log); selectedAll selects every entry first (disk mode only).
    void delOne(int style, bool selectedAll);
    void afresh_Load_Click();
    void reset_Alter_Search_Vars();

    // ---- the entries ----
    // Inserts (index -1 or past the end: appends) into both lists; the index
    // is clamped to the list.
    void add_Entry(const QString &path, int index = -1);
    void add_Entry(const QString &title, const QString &path, int index);
    void remove_Entry(int index);
    void clear_Entries();
    // Selects exactly the entries whose path is `path` and makes `row` the
    // current row (left as it is for -1): the playing entry, as the engine names it.
    void show_Playing_Item(const QString &path, int row);
    // Deselects every entry, then selects those whose title equals `title`.
    void select_Title(const QString &title);

    // ---- wait panel ----
    void show_Wait(const QString &title, const QString &text);
    void hide_Wait();

    // Lets window messages through while a long operation runs: at most every
    // few milliseconds, so the windows repaint without the pump dominating.
    static void doEvents();

    // ---- controls (design geometry in twips) ----
    Image *title_ICO;
    Label *title;
    Image *afresh_Load;
    Image *close;
    ListBox *playList_Item;
    ListBox *List1;
    PictureBox *waitAdd;
    Label *waitAdd_Title;
    Label *waitAdd_Show;
    dqButton *addDir, *addFile;
    dqButton *delIndx, *delAll;
    dqButton *Search, *Alter;
    // The custom scrollbar's pictures: up, thumb, down, track.
    PictureBox *P1, *P2, *P3, *P4;
    listScrollbar *scrollbar;

    // ---- list events ----
    // The row under a pointer y twips below the list's top; 0 below the last
    // row, -1 above the list.
    int get_PlayListIndex_ByY(double x, double y) const;
    // Drops files and folders (local addresses) at y twips below the list's
    // top. Refused while the list is busy.
    void playList_Item_OLEDragDrop(const QList<QUrl> &items, double y);
    void playList_Item_MouseMove(double x, double y);
    void playList_Item_MouseUp(int button, const QPoint &globalPos);

private:
    // The list file holds one entry a line: a name with a line break in it
    // cannot be kept there.
    static bool holdsLineBreak(const QString &s) { return s.contains(u'\n') || s.contains(u'\r'); }
    // An entry as the user marked it: its row then and its file.
    struct MarkedEntry {
        int row;
        QString path;
    };
    // The marked entries (every entry with `all`), in list order.
    QList<MarkedEntry> markedEntries(bool all) const;
    // Where a marked entry is now, `shift` rows before it having gone since:
    // its own row when it still holds its file, else the first row with that
    // file; -1 when the file has left the list.
    int rowOf(const MarkedEntry &entry, int shift) const;
    void wireControls();
    // Fills the two lists from the entries and keeps them following.
    void viewEntries();
    // Key releases of the list go to the shortcuts; the background, title and
    // title icon drag the window with the main window along.
    void wireKeysAndDrag();
    // Mouse, tooltip and drops of the list.
    void wireListEvents();
    bool listViewport_Event(QEvent *event);
    void addDir_Files(const QString &folder);
    // Selects every entry whose title holds `title`, pumping messages.
    void select_Containing(const QString &title);
    QStringList m_dropTitles; // the titles, read once per drop
    // Rows a drop selects, applied in one go before rows move and at its end.
    void select_Marked();
    std::vector<char> m_dropMarks;
    bool m_dropMarked = false;
    QSet<int> m_listKeysDown;
    void bringToFront();
    void showFailure(const QString &description);
    QStringList scanFolders(const QString &folder);
    void addFolderFiles(const QString &folder, const std::function<void(const QString &title)> &alreadyListed);

    int m_busy = 0;
    bool m_listHadFocus = false;

    // Rename work texts of the current entry.
    QString m_alterPath;      // the entry's path when the dialog opened
    int m_alterRow = -1;      // and its row
    QString m_alterAfterDot;  // title after its first "."
    QString m_alterBeforeDot; // title up to and including its first "."
    QString m_alterFolder;    // path up to and including its last "/"
    QString m_alterExt;       // ".ext" of the file name, or ""
    QString m_alterName;
    // Search work texts.
    QString m_searchText;
    int m_searchIndex = 0;
};

// True when the playlist's path list holds exactly this path (case-sensitive);
// the 0-based index of the match goes to list_Find_Index.
bool search_In_List(const QString &path);
