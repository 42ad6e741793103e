/*
 * Keeps a stack of open scopes through one global pointer. Each constructor pushes itself and
 * remembers the outer scope, and the destructor pops back to it. Suspended empties the stack for a
 * nested loop and restores it afterwards.
 */
#include "platform/net/netScope.h"

#include <QDateTime>

namespace net {

namespace {
QPointer<Scope> g_current;
}

Scope::Scope(int totalMs) : m_outer(g_current)
{
    // A negative total counts as 0, so the scope is expired at once. With 5000 ms under an outer
    // scope that has 2000 ms left, the deadline is 2000 ms away.
    m_deadline = QDateTime::currentMSecsSinceEpoch() + qMax(0, totalMs);
    if (m_outer) {
        m_deadline = qMin(m_deadline, m_outer->deadline());
        m_stopped = m_outer->stopped();
        connect(m_outer, &Scope::stopping, this, &Scope::stop);
    }
    g_current = this;
}

Scope::~Scope()
{
    if (g_current == this)
        g_current = m_outer;
}

void Scope::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    emit stopping();
}

bool Scope::expired() const
{
    return QDateTime::currentMSecsSinceEpoch() >= m_deadline;
}

Scope *Scope::current()
{
    return g_current;
}

Scope::Suspended::Suspended() : m_saved(g_current)
{
    g_current = nullptr;
}

Scope::Suspended::~Suspended()
{
    g_current = m_saved;
}

} // namespace net
