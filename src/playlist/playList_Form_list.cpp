// The list's own events: the full-path tooltip, the right-button menu,
// files and folders dropped from the file manager, and the search.
#include "playlist/playList_Form.h"

#include "core/eventTap.h"
#include "core/fileShell.h"
#include "core/formLinks.h"
#include "core/pathToolTip.h"
#include "core/publciParameter.h"
#include "core/windowHold.h"
#include "playback/Main.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "platform/units.h"
#include "playlist/listControl_Form.h"
#include "playlist/saveOrOpenFile.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QItemSelection>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringMatcher>

namespace {

// Only the file manager's file lists are taken, never text or addresses
// dragged from elsewhere.
bool isFileDrop(const QMimeData *data)
{
    return data && data->hasFormat(QStringLiteral("text/uri-list")) && !data->urls().isEmpty();
}

} // namespace

void playList_Form::wireListEvents()
{
    QWidget *viewport = playList_Item->viewport();
    viewport->setMouseTracking(true);
    viewport->setAcceptDrops(true);
    playList_Item->setAcceptDrops(true);
    playList_Item->setDragDropMode(QAbstractItemView::DropOnly);
    // list viewport -> tooltip, menu and drop handlers (before the list's own)
    viewport->installEventFilter(new EventTap([this](QObject *, QEvent *e) { return listViewport_Event(e); }, this));
}

bool playList_Form::listViewport_Event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *me = static_cast<QMouseEvent *>(event);
        playList_Item_MouseMove(me->position().x() * units::twipsPerPixel, me->position().y() * units::twipsPerPixel);
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        // The right button never touches the selection or the focus row: the
        // menu's delete items act on what the user selected.
        const auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::RightButton)
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            playList_Item_MouseUp(2, me->globalPosition().toPoint());
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *de = static_cast<QDragMoveEvent *>(event);
        if (isFileDrop(de->mimeData()) && !isBusy() && de->source() == nullptr) {
            de->setDropAction(Qt::CopyAction);
            de->accept();
        } else {
            de->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *de = static_cast<QDropEvent *>(event);
        if (!isFileDrop(de->mimeData()) || isBusy() || de->source() != nullptr) {
            de->ignore();
            return true;
        }
        de->setDropAction(Qt::CopyAction);
        de->accept();
        const QList<QUrl> items = de->mimeData()->urls();
        const double y = de->position().y() * units::twipsPerPixel;
        // The drop pumps messages for a long time; the file manager's drag
        // ends first.
        QMetaObject::invokeMethod(
            this, [this, items, y] { playList_Item_OLEDragDrop(items, y); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

int playList_Form::get_PlayListIndex_ByY(double x, double y) const
{
    return list_Index_At(playList_Item, x, y);
}

void playList_Form::playList_Item_MouseMove(double x, double y)
{
    const int row = get_PlayListIndex_ByY(x, y);
    QString tip;
    if (const QString path = playListEntries::instance().path(row); !path.isEmpty())
        tip = pathToolTip(path, playList_Item);
    if (playList_Item->toolTip() != tip)
        playList_Item->setToolTip(tip);
}

void playList_Form::playList_Item_MouseUp(int button, const QPoint &globalPos)
{
    if (button == 2)
        formLinks::popupPlaylistMenu(globalPos);
}

void playList_Form::select_Containing(const QString &title)
{
    // The titles are read once per drop, not row by row through the list's
    // model: a drop of a listed folder compares every title with every
    // other. Within a drop the list only grows, so a count that changed
    // means the copy is out of date.
    QPointer<playList_Form> guard(this);
    QStringList &titles = m_dropTitles;
    auto readTitles = [&] {
        titles.clear();
        titles.reserve(playList_Item->ListCount());
        for (int i = 0; i < playList_Item->ListCount(); ++i)
            titles << playList_Item->List(i);
    };
    if (titles.size() != playList_Item->ListCount())
        readTitles();
    const QStringMatcher matcher(title, Qt::CaseSensitive);
    for (int i = 0; i < titles.size(); ++i) {
        if ((i & 63) == 0) {
            doEvents();
            if (!guard)
                return;
            if (playList_Item->ListCount() != titles.size()) {
                readTitles();
                if (i >= titles.size())
                    return;
            }
        }
        const QString &t = titles.at(i);
        if (t.size() >= title.size() && matcher.indexIn(t) >= 0) {
            if (m_dropMarks.size() < size_t(titles.size()))
                m_dropMarks.resize(titles.size(), 0);
            m_dropMarks[i] = 1;
            m_dropMarked = true;
        }
    }
}

void playList_Form::select_Marked()
{
    // One selection change for the rows marked since the last: the list's
    // selection keeps a range per change, and 10,000 single rows would make
    // every further change slow.
    if (!m_dropMarked)
        return;
    QItemSelection add;
    QAbstractItemModel *model = playList_Item->model();
    const int n = std::min(int(m_dropMarks.size()), playList_Item->ListCount());
    int first = -1;
    for (int i = 0; i <= n; ++i) {
        const bool marked = i < n && m_dropMarks[i];
        if (marked && first < 0)
            first = i;
        if (!marked && first >= 0) {
            add.select(model->index(first, 0), model->index(i - 1, 0));
            first = -1;
        }
    }
    playList_Item->selectionModel()->select(add, QItemSelectionModel::Select);
    m_dropMarks.assign(m_dropMarks.size(), 0);
    m_dropMarked = false;
}

void playList_Form::playList_Item_OLEDragDrop(const QList<QUrl> &items, double y)
{
    // One drop at a time: a drop pumps messages, and the list is not the
    // user's while it runs.
    if (isBusy())
        return;
    QPointer<playList_Form> guard(this);
    controlEnabled(false);
    show_Wait(loadList_Wait, QString());
    playList_Item->clearSelection();
    m_dropTitles.clear();
    m_dropMarks.clear();
    m_dropMarked = false;
    QString failure;
    try {
        for (const QUrl &url : items) {
            doEvents();
            if (!guard)
                return;
            // Only local files and folders; anything else is as if missing.
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            if (path.isEmpty() || holdsLineBreak(path))
                continue;
            const QFileInfo info(path);
            // Hidden items and anything that is neither a folder nor a plain
            // file (pipes, sockets, devices) count as missing.
            if (!info.exists() || info.isHidden() || (!info.isDir() && !info.isFile()))
                continue;
            if (info.isDir()) {
                addDir_Files(path.endsWith(u'/') ? path : path + u'/');
                if (!guard)
                    return;
                continue;
            }
            // The panel shows the file at the next pump (every few
            // milliseconds): drawing it for each of 10,000 files would cost
            // more than the drop itself.
            show_Wait(loadList_Wait, path);
            if (!is_Media_File(path))
                continue;
            if (!playListEntries::instance().holdsPath(path)) {
                // Against the list as it is now: files dropped together on
                // one row end up there in reverse order.
                const int row = std::clamp(get_PlayListIndex_ByY(0, y), 0, playListEntries::instance().count());
                select_Marked(); // the rows below move down
                add_Entry(get_Song_Name(path), path, row);
            } else if (const QString title = get_Song_Name(path); !title.isEmpty()) {
                select_Containing(title);
                if (!guard)
                    return;
            }
        }
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (guard) {
        select_Marked();
        m_dropMarks.clear();
    }
    m_dropTitles.clear();
    hide_Wait();
    if (!failure.isEmpty())
        showFailure(failure);
    save_PlayList();
    controlEnabled(true);
}

void playList_Form::addDir_Files(const QString &folder)
{
    controlEnabled(false);
    show_Wait(loadList_Wait, QString());
    QPointer<playList_Form> guard(this);
    try {
        // A dropped file already listed selects its namesakes at once.
        addFolderFiles(folder, [this](const QString &title) { select_Containing(title); });
        if (!guard)
            return;
    } catch (const std::exception &) {
        // A folder that cannot be read adds what it could.
    }
    hide_Wait();
    controlEnabled(true);
}

void playList_Form::Search_Click()
{
    listControl_Jieguo.clear();
    listControl_Form *dialog = forms::get<listControl_Form>();
    dialog->title->setCaption(searchList_Title);
    dialog->showText->setCaption(searchList_Prompt);
    dialog->jieGuo->clear();
    dialog->cotorl = 1;
    windowHold::hold(dialog, {this, forms::existing<Main>()});
    dialog->showDialog();
}

void playList_Form::search_Jieguo()
{
    m_searchText = listControl_Jieguo;
    if (m_searchText.isEmpty())
        return;
    // One selection change for the whole list: the focus row and the scroll
    // position stay where they are.
    QItemSelection found;
    QAbstractItemModel *model = playList_Item->model();
    int first = -1;
    const int n = playList_Item->ListCount();
    for (m_searchIndex = 0; m_searchIndex <= n; ++m_searchIndex) {
        const bool match = m_searchIndex < n && playList_Item->List(m_searchIndex).contains(m_searchText);
        if (match && first < 0)
            first = m_searchIndex;
        if (!match && first >= 0) {
            found.select(model->index(first, 0), model->index(m_searchIndex - 1, 0));
            first = -1;
        }
    }
    playList_Item->selectionModel()->select(found, QItemSelectionModel::ClearAndSelect);
}
