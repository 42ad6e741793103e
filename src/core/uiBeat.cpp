#include "core/uiBeat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QWidget>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcBeat, "dq.core.beat")

namespace {

qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

// A moment due this close ahead is taken with the beat that comes now: the
// slack a coarse timer of that interval would have had anyway.
qint64 slackOf(int interval)
{
    return interval / 20;
}

std::function<void()> g_poll;

} // namespace

// The one timer. Each interval in use keeps its own series of moments, as
// its own timer would; the timer is set for the nearest of them.
class uiBeat : public QObject
{
public:
    // Lives as long as the application object, like the windows whose ticks
    // it calls; a tick that outlives it has nothing left to leave.
    static uiBeat *instance()
    {
        static QPointer<uiBeat> beat;
        if (!beat && QCoreApplication::instance())
            beat = new uiBeat(QCoreApplication::instance());
        return beat;
    }

    void add(beatTick *tick)
    {
        const auto at = std::upper_bound(m_ticks.begin(), m_ticks.end(), tick,
                                         [](const beatTick *a, const beatTick *b) { return a->slot() < b->slot(); });
        m_ticks.insert(at, tick);
    }

    void remove(beatTick *tick)
    {
        std::erase(m_ticks, tick);
        schedule();
    }

    // Sets the timer for the nearest moment of the ticks that beat. An
    // interval nobody beats at any more loses its series: the next tick that
    // starts with it counts its first interval from then, as a timer started
    // then would.
    void schedule()
    {
        const qint64 now = nowMs();
        std::map<int, qint64> kept;
        for (const beatTick *tick : m_ticks) {
            if (!beats(tick))
                continue;
            const int interval = std::max(1, tick->interval());
            if (kept.count(interval))
                continue;
            const auto series = m_next.find(interval);
            kept[interval] = series != m_next.end() ? series->second : now + interval;
        }
        m_next = std::move(kept);
        if (m_next.empty()) {
            m_timer.stop();
            return;
        }
        qint64 nearest = m_next.begin()->second;
        for (const auto &[interval, at] : m_next)
            nearest = std::min(nearest, at);
        m_timer.setInterval(int(std::max<qint64>(0, nearest - now)));
        m_timer.start();
    }

private:
    explicit uiBeat(QObject *parent) : QObject(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { fire(); });
    }

    static bool beats(const beatTick *tick) { return tick->m_on && !tick->isResting() && !tick->isLeftOut(); }

    void fire()
    {
        const qint64 now = nowMs();
        std::vector<int> due;
        for (auto &[interval, at] : m_next) {
            if (at - slackOf(interval) > now)
                continue;
            due.push_back(interval);
            // A late beat does not make up for the moments it missed.
            at += interval;
            if (at <= now)
                at = now + interval;
        }
        // The next moment is set before any tick runs: a tick that pumps
        // messages must not hold up the others.
        schedule();
        if (due.empty())
            return;
        const auto called = [&due](const beatTick *tick) {
            return tick && !tick->m_inTick && beats(tick)
                && std::find(due.begin(), due.end(), std::max(1, tick->interval())) != due.end();
        };
        // The poll, and then each tick, may make or end windows, and so
        // other ticks, as it runs.
        const std::vector<QPointer<beatTick>> order(m_ticks.begin(), m_ticks.end());
        if (g_poll && std::any_of(m_ticks.begin(), m_ticks.end(),
                                  [&called](const beatTick *tick) { return tick->m_drawsPoll && called(tick); }))
            g_poll();
        for (const QPointer<beatTick> &tick : order) {
            if (called(tick))
                tick->beat();
        }
        schedule();
    }

    // Its own beats are no news to the resting ticks.
    restingTimer m_timer;
    std::vector<beatTick *> m_ticks;
    std::map<int, qint64> m_next;
};

namespace {

template <class Call>
void onBeat(Call call)
{
    if (uiBeat *beat = uiBeat::instance())
        call(*beat);
}

} // namespace

beatTick::beatTick(Slot slot, QObject *parent) : restingTimer(parent), m_slot(slot)
{
    onBeat([this](uiBeat &beat) { beat.add(this); });
}

beatTick::~beatTick()
{
    m_on = false;
    onBeat([this](uiBeat &beat) { beat.remove(this); });
}

void beatTick::setPoll(std::function<void()> poll)
{
    g_poll = std::move(poll);
}

void beatTick::restWhileHidden(QWidget *window, std::function<void()> catchUp)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_catchUp = std::move(catchUp);
    if (window)
        window->installEventFilter(this);
    onBeat([](uiBeat &beat) { beat.schedule(); });
}

bool beatTick::isLeftOut() const
{
    return m_window && !m_window->isVisible();
}

void beatTick::run()
{
    m_on = true;
    onBeat([](uiBeat &beat) { beat.schedule(); });
}

void beatTick::halt()
{
    m_on = false;
    onBeat([](uiBeat &beat) { beat.schedule(); });
}

void beatTick::beat()
{
    call([this] {
        // The timer's own signal, so whoever listens to the tick as to a
        // timer still hears it.
        static const QMetaMethod timeout = QMetaMethod::fromSignal(&QTimer::timeout);
        timeout.invoke(this, Qt::DirectConnection);
    });
}

void beatTick::call(const std::function<void()> &body)
{
    QPointer<beatTick> alive(this);
    m_inTick = true;
    body();
    if (alive)
        m_inTick = false;
}

bool beatTick::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && isActive() && !m_inTick) {
        qCDebug(lcBeat) << "catching up" << m_window->objectName();
        QPointer<beatTick> alive(this);
        if (m_catchUp)
            call(m_catchUp);
        else
            beat();
        if (alive)
            onBeat([](uiBeat &beat) { beat.schedule(); });
    }
    return restingTimer::eventFilter(watched, event);
}
