/*
 * Keeps a table of held windows, each with the set of holder addresses that disabled it. hold adds
 * a holder and disables the window. release and releaseAll remove a holder, enable a window once
 * its set is empty, then drop records whose window is gone or unheld. When the holder is a Form,
 * DialogOwners records which held window the dialog belongs to and attaches the dialog to it. When
 * that dialog is hidden by the program, the keyboard focus goes back to that window.
 */
#include "core/windowHold.h"

#include "core/Form.h"
#include "platform/window.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace windowHold {

namespace {

struct Held {
    QPointer<QWidget> window;
    // A set, so holding a window twice for one holder counts once; the window is enabled again
    // only when this set empties.
    QSet<const void *> holders;
};

std::vector<Held> &table()
{
    static std::vector<Held> t;
    return t;
}

Held *find(const QWidget *window)
{
    for (Held &h : table())
        if (h.window == window)
            return &h;
    return nullptr;
}

void forgetGone()
{
    auto &t = table();
    // Drops records whose widget was destroyed (the QPointer is null) or that nobody holds, so
    // find never hands back a dead record.
    t.erase(std::remove_if(t.begin(), t.end(), [](const Held &h) { return !h.window || h.holders.isEmpty(); }), t.end());
}

void letGo(Held &h, const void *holder)
{
    // Enables only when this call really removed the holder and it was the last one; a holder that
    // never held the window changes nothing.
    if (h.holders.remove(holder) && h.holders.isEmpty() && h.window)
        h.window->setEnabled(true);
}

// A dialog window that holds windows belongs to the one it was opened from:
// the held window the user was in, else the first one shown. When the
// dialog hides, the keyboard goes back there.
class DialogOwners : public QObject
{
public:
    static DialogOwners &instance()
    {
        static DialogOwners *owners = [] {
            auto *o = new DialogOwners;
            o->setParent(qApp);
            return o;
        }();
        return *owners;
    }

    void opened(QWidget *dialog, const QList<QWidget *> &windows)
    {
        // The same dialog held again over a list that still has its owner keeps the owner and the
        // focus saved at its first opening.
        for (const Opened &o : m_opened)
            if (o.dialog == dialog && o.owner && windows.contains(o.owner.data()))
                return;   // held again by the same dialog: its owner stays
        QWidget *owner = nullptr;
        QWidget *active = QApplication::activeWindow();
        // The owner is the active window if it is in the list, else the first visible, unminimised
        // one: hidden A, shown B and shown C with none active give B.
        for (QWidget *w : windows)
            if (w && w == active)
                owner = w;
        for (QWidget *w : windows)
            if (!owner && w && w->isVisible() && !w->isMinimized())
                owner = w;
        if (!owner)
            return;
        // Removes records of destroyed dialogs and any earlier record of this dialog, so each
        // dialog has at most one owner.
        m_opened.erase(std::remove_if(m_opened.begin(), m_opened.end(),
                                      [&](const Opened &o) { return !o.dialog || o.dialog == dialog; }),
                       m_opened.end());
        // The owner's focus widget is saved now, to be handed back when the dialog hides.
        m_opened.push_back({dialog, owner, owner->focusWidget()});
        window::attachDialog(dialog, owner);
        dialog->installEventFilter(this);
    }

    QWidget *ownerOf(const QWidget *dialog) const
    {
        for (const Opened &o : m_opened)
            if (o.dialog == dialog)
                return o.owner;
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Minimised (which the dialog keeper undoes), it is not closed.
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            for (auto it = m_opened.begin(); it != m_opened.end(); ++it) {
                if (it->dialog != watched)
                    continue;
                const Opened o = *it;
                m_opened.erase(it);
                // Claimed now, so that a window the rest of the close brings
                // forward keeps the focus; asked for once the hold is let go.
                if (o.owner)
                    window::returnFocus(o.owner, o.focus);
                break;
            }
        }
        return false;
    }

private:
    struct Opened {
        QPointer<QWidget> dialog;
        QPointer<QWidget> owner;
        QPointer<QWidget> focus;
    };
    std::vector<Opened> m_opened;
};

// Only a holder whose address is one of forms::all() counts as a dialog; task tags get no owner.
QWidget *dialogOf(const void *holder)
{
    for (Form *f : forms::all())
        if (static_cast<const void *>(f) == holder)
            return f;
    return nullptr;
}

} // namespace

void hold(const void *holder, const QList<QWidget *> &windows)
{
    // The owner is chosen before any window is disabled.
    if (QWidget *dialog = dialogOf(holder))
        DialogOwners::instance().opened(dialog, windows);
    for (QWidget *w : windows) {
        if (!w)
            continue;
        // A record is appended only the first time a window is held.
        Held *h = find(w);
        if (!h) {
            table().push_back(Held{w, {}});
            h = &table().back();
        }
        h->holders.insert(holder);
        w->setEnabled(false);
    }
}

void release(const void *holder, const QList<QWidget *> &windows)
{
    for (QWidget *w : windows)
        if (Held *h = w ? find(w) : nullptr)
            letGo(*h, holder);
    forgetGone();
}

void releaseAll(const void *holder)
{
    // Every record is visited, since nothing lists a holder's windows; letGo ignores those this
    // holder does not hold.
    for (Held &h : table())
        letGo(h, holder);
    forgetGone();
}

bool isHeld(const QWidget *window)
{
    const Held *h = find(window);
    return h && !h->holders.isEmpty();
}

QWidget *openedFrom(const QWidget *dialog)
{
    return DialogOwners::instance().ownerOf(dialog);
}

} // namespace windowHold
