#include "core/windowHold.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace windowHold {

namespace {

struct Held {
    QPointer<QWidget> window;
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
    t.erase(std::remove_if(t.begin(), t.end(), [](const Held &h) { return !h.window || h.holders.isEmpty(); }), t.end());
}

void letGo(Held &h, const void *holder)
{
    if (h.holders.remove(holder) && h.holders.isEmpty() && h.window)
        h.window->setEnabled(true);
}

} // namespace

void hold(const void *holder, const QList<QWidget *> &windows)
{
    for (QWidget *w : windows) {
        if (!w)
            continue;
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
    for (Held &h : table())
        letGo(h, holder);
    forgetGone();
}

bool isHeld(const QWidget *window)
{
    const Held *h = find(window);
    return h && !h->holders.isEmpty();
}

} // namespace windowHold
