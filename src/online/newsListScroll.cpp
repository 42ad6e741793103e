/*
 * Scrolls a column of row widgets inside a frame by moving each row up from the top it had when
 * handed over, by the value of a vertical bar kept at the frame's right edge. setRows records each
 * row's top, measures how far the rows overrun the frame and shows the bar only then; every change
 * of the bar's value repositions the rows through scrollTo. The event filter on the frame keeps
 * the bar placed through resizes and hands wheel turns to it, and key() turns navigation keys into
 * bar actions. clear puts the rows back at their stored tops before forgetting them.
 */
#include "online/newsListScroll.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace {
constexpr int barWidth = 12;
}

// The bar is a child of the frame, so it is drawn over the rows and goes away with the frame; this
// object is parented to the frame too.
newsListScroll::newsListScroll(QWidget *frame) : QObject(frame), m_frame(frame)
{
    m_bar = new QScrollBar(Qt::Vertical, frame);
    m_bar->setObjectName(QStringLiteral("%1_Scroll").arg(frame->objectName()));
    // The bar never takes the keyboard from the panel; keys reach it only through key().
    m_bar->setFocusPolicy(Qt::NoFocus);
    // Drawn in the panel's own colours: a light thumb on a dark track.
    m_bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #0c1c0c; width: %1px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #80c080; min-height: 24px; border-radius: 3px; margin: 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                             .arg(barWidth));
    m_bar->hide();
    // Drag, wheel and key actions all end in a value change, so this one connection moves the rows
    // for each of them.
    connect(m_bar, &QScrollBar::valueChanged, this, &newsListScroll::scrollTo);
    frame->installEventFilter(this);
    placeBar();
}

void newsListScroll::placeBar()
{
    m_bar->setGeometry(m_frame->width() - barWidth, 0, barWidth, m_frame->height());
}

// The rows are moved back to offset 0 while they are still known; forgetting them first would
// leave them shifted. The explicit scrollTo also covers a bar already at 0, which emits no change.
void newsListScroll::clear()
{
    m_bar->setValue(0);
    scrollTo(0);
    m_rows.clear();
    m_tops.clear();
    m_bar->setRange(0, 0);
    m_bar->hide();
}

void newsListScroll::setRows(const std::vector<QWidget *> &rows, int marginPixels)
{
    clear();
    // pitch is the gap between the first two tops and is set once. Example: rows at y 10, 40 and
    // 70, 25 high, margin 10, frame 80 high: pitch 30, bottom 95, over 95 + 10 - 80 = 25, so range
    // 0..25, single step 30, page step 80 - 30 = 50, and the bar shows.
    int bottom = 0, pitch = 0;
    for (QWidget *row : rows) {
        if (!m_tops.empty())
            pitch = pitch ? pitch : row->y() - m_tops.back();
        m_rows.emplace_back(row);
        m_tops.push_back(row->y());
        bottom = qMax(bottom, row->y() + row->height());
    }
    // Zero or less means everything fits: the range collapses to 0 and the bar stays hidden.
    const int over = bottom + marginPixels - m_frame->height();
    placeBar();
    m_bar->setRange(0, qMax(0, over));
    m_bar->setSingleStep(qMax(1, pitch));
    m_bar->setPageStep(qMax(1, m_frame->height() - qMax(1, pitch)));
    m_bar->setVisible(over > 0);
    // Keeps the bar above rows created after it.
    m_bar->raise();
}

void newsListScroll::scrollTo(int offset)
{
    // Rows are held by QPointer, so one deleted meanwhile is skipped instead of moved.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (QWidget *row = m_rows[i])
            row->move(row->x(), m_tops[i] - offset);
}

bool newsListScroll::key(QKeyEvent *e)
{
    // False lets the panel treat the key some other way when there is nothing to scroll.
    if (!m_bar->isVisible() || !m_frame->isVisible())
        return false;
    switch (e->key()) {
    case Qt::Key_Up: m_bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Down: m_bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_PageUp: m_bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case Qt::Key_PageDown: m_bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    case Qt::Key_Home: m_bar->triggerAction(QAbstractSlider::SliderToMinimum); return true;
    case Qt::Key_End: m_bar->triggerAction(QAbstractSlider::SliderToMaximum); return true;
    default: return false;
    }
}

// Only the frame's own events are looked at. A resize re-places the bar at full height; a wheel
// turn goes to the bar and is consumed only while the bar shows, otherwise the frame handles it as
// usual.
bool newsListScroll::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_frame)
        return false;
    if (e->type() == QEvent::Resize) {
        placeBar();
    } else if (e->type() == QEvent::Wheel && m_bar->isVisible()) {
        // The wheel over any row (the rows pass it on to the frame) scrolls.
        QCoreApplication::sendEvent(m_bar, e);
        return true;
    }
    return false;
}
