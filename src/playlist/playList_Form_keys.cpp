#include "playlist/playList_Form.h"

#include "core/eventTap.h"
#include "core/fileShell.h"
#include "core/formDrag.h"
#include "core/formLinks.h"
#include "core/publciParameter.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/virtualKey.h"
#include "playback/Main.h"
#include "playback/formSetWindows.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "playback/shortcutKeys.h"

#include <QDir>
#include <QKeyEvent>

void playList_Form::wireKeysAndDrag()
{
    // list -> shortcuts, on the release of a key whose press the list saw
    // (a key pressed to close a dialog and let go over the list is not one)
    playList_Item->installEventFilter(new EventTap([this](QObject *, QEvent *e) {
        if (e->type() == QEvent::FocusOut) {
            // Keys let go elsewhere never come back to the list.
            m_listKeysDown.clear();
            return false;
        }
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        if (e->type() == QEvent::KeyPress) {
            m_listKeysDown.insert(ke->key());
            // Play (Enter, F2) and select-all belong to the shortcuts, on the
            // release; the list's own press actions for them stay off.
            // Navigation and Shift/Ctrl selection stay the list's.
            const int key = ke->key();
            return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 ||
                   ke->matches(QKeySequence::SelectAll);
        }
        if (ke->isAutoRepeat() || !m_listKeysDown.remove(ke->key()))
            return false;
        shortcut_Key_Down(virtualKey::of(ke->key()), forms::shiftOf(ke->modifiers()), QStringLiteral("playList_Form"));
        return false;
    }, this));
    // a left double-click plays (the right button is the menu's, see the list events)
    connect(playList_Item, &QListWidget::itemDoubleClicked, this, [this] { playThis(); });

    // window dragging: moves the main window along
    formDrag::attachPair(this, {this, title, title_ICO},
                         {[] { return static_cast<QWidget *>(forms::get<Main>()); }, set_Pair_Top, set_Top_Forms,
                          formLinks::popupPlaylistMenu, true});
}

void playList_Form::playThis()
{
    const int row = playList_Item->ListIndex();
    current_Play_Index = row + 1;
    close_Music(0);
    const QString path = playListEntries::instance().path(row);
    if (open_Music(path))
        play_Music();
}

void playList_Form::open_Folder()
{
    if (playList_Item->ListCount() == 0)
        return;
    if (playList_Item->SelCount() != 1) {
        msgbox::show(openFolder_Error, msgbox::Critical, error_Title, this);
        return;
    }
    for (int i = 0; i < playList_Item->ListCount(); ++i) {
        if (playList_Item->Selected(i)) {
            // A relative entry names no folder of its own; it is never taken
            // relative to wherever the program was started.
            const QString path = playListEntries::instance().path(i);
            // The folder goes to the file manager as a local path, never read
            // as an address (a folder may well be named "http:").
            if (QDir::isAbsolutePath(path))
                shell::openLocal(get_File_Folder(path));
            return;
        }
    }
}
