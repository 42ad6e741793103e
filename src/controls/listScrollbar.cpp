#include "controls/listScrollbar.h"

#include "platform/numbers.h"
#include "platform/units.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// Draws every row of a list exactly the given height, whatever the style
// would add around the text, so rows and pointer heights agree.
class rowHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (m_height > 0)
            s.setHeight(m_height);
        return s;
    }

    void setHeight(int pixels)
    {
        if (pixels == m_height)
            return;
        m_height = pixels;
        emit sizeHintChanged(QModelIndex());
    }

private:
    int m_height = 0;
};

int rowCount(const QAbstractItemView *list)
{
    const QAbstractItemModel *m = list->model();
    return m ? m->rowCount(list->rootIndex()) : 0;
}

int buttonMask(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

QList<listScrollbar *> &liveScrollbars()
{
    static QList<listScrollbar *> all;
    return all;
}

} // namespace

int list_Row_Height(const QAbstractItemView *list)
{
    // The window's font face at the list's size; in whole pixels, so a row
    // is drawn exactly this tall.
    QFont f = list->window()->font();
    const QFont &own = list->font();
    if (own.pointSizeF() > 0)
        f.setPointSizeF(own.pointSizeF());
    else if (own.pixelSize() > 0)
        f.setPixelSize(own.pixelSize());
    return std::max(1, QFontMetrics(f).height()) * units::twipsPerPixel;
}

int list_TopIndex(const QAbstractItemView *list)
{
    if (rowCount(list) == 0)
        return 0;
    if (list->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        return list->verticalScrollBar()->value();
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void list_Set_TopIndex(QAbstractItemView *list, int index)
{
    const int n = rowCount(list);
    if (n == 0)
        return;
    index = std::clamp(index, 0, n - 1);
    if (list->verticalScrollMode() != QAbstractItemView::ScrollPerItem) {
        list->scrollTo(list->model()->index(index, 0, list->rootIndex()), QAbstractItemView::PositionAtTop);
        return;
    }
    // Rows added since the last layout are not in the bar's range yet.
    QScrollBar *bar = list->verticalScrollBar();
    if (index > bar->maximum())
        list->doItemsLayout();
    bar->setValue(index);
}

int list_Index_At(const QAbstractItemView *list, double /*x*/, double y)
{
    if (y < 0)
        return -1;
    const long long h = list_Row_Height(list);
    const long long row = list_TopIndex(list) + num::roundHalfEven(y) / h;
    return row < rowCount(list) ? int(row) : 0;
}

// ---- the scrollbar ----

listScrollbar::listScrollbar(QAbstractItemView *list, QWidget *P1, QWidget *P2, QWidget *P3, QWidget *P4,
                             const Design &design, std::function<int()> rows, QString *thumbTag, int *dragStartY)
    : QObject(list), m_list(list), m_P1(P1), m_P2(P2), m_P3(P3), m_P4(P4), m_design(design), m_rows(std::move(rows)),
      m_tag(thumbTag ? thumbTag : &m_ownTag), m_dragStartY(dragStartY ? dragStartY : &m_ownDragStartY)
{
    m_trackHeight = design.P4.height();
    if (P2->parentWidget() != P4)
        P2->setParent(P4);
    P1->setGeometry(units::twipsRect(design.P1.x(), design.P1.y(), design.P1.width(), design.P1.height()));
    P4->setGeometry(units::twipsRect(design.P4.x(), design.P4.y(), design.P4.width(), design.P4.height()));
    P3->setGeometry(units::twipsRect(design.P3.x(), design.P3.y(), design.P3.width(), design.P3.height()));
    setThumbTop(design.P2.y());
    for (QWidget *p : {P1, P3, P4})
        p->raise();
    for (QWidget *p : {P1, P2, P3, P4}) {
        p->installEventFilter(this);
        p->setVisible(false);
    }
    P2->setVisible(true); // shown and hidden with its track
    list->window()->installEventFilter(this);
    fitList();
    liveScrollbars().append(this);
}

listScrollbar::~listScrollbar()
{
    liveScrollbars().removeAll(this);
}

int listScrollbar::rows() const
{
    return m_shownRows;
}

void listScrollbar::fitList()
{
    if (!m_list)
        return;
    const int h = list_Row_Height(m_list) / units::twipsPerPixel;
    // A height we did not set is the list's designed box (its window placed
    // it, or placed it anew).
    if (m_list->height() != m_setHeight)
        m_designHeight = m_list->height();
    m_fittedRows = m_rows ? m_rows() : 0;
    m_fittedHeight = h;
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (auto *view = qobject_cast<QListView *>(m_list.data()))
        view->setUniformItemSizes(true);
    auto *delegate = dynamic_cast<rowHeightDelegate *>(m_list->itemDelegate());
    if (!delegate) {
        delegate = new rowHeightDelegate(m_list);
        m_list->setItemDelegate(delegate);
    }
    delegate->setHeight(h);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The toolkit's list boxes show whole rows only: the designed count when
    // the font is the one the box was drawn for, fewer when the font that
    // stands in for it here is taller, so the list never runs past its box
    // into the buttons below it.
    const int frame = 2 * m_list->frameWidth();
    const int fit = std::max(1, (m_designHeight - frame) / h);
    m_shownRows = std::clamp(m_fittedRows, 1, fit);
    m_setHeight = m_shownRows * h + frame;
    m_list->resize(m_list->width(), m_setHeight);
    // The bar ends where the list now ends: the down arrow moves up by what
    // the list gave up and the track shortens with it, so the arrow never
    // hangs below the list's frame.
    const int lost = std::max(0, m_designHeight - m_setHeight);
    if (m_P3 && m_P4) {
        const QRect track = units::twipsRect(m_design.P4.x(), m_design.P4.y(), m_design.P4.width(), m_design.P4.height());
        const int thumb = units::twipsRect(0, 0, 0, m_design.P2.height()).height();
        const int kept = std::max(thumb, track.height() - lost);
        m_P4->setGeometry(track.x(), track.y(), track.width(), kept);
        m_P3->setGeometry(units::twipsRect(m_design.P3.x(), m_design.P3.y(), m_design.P3.width(), m_design.P3.height())
                              .translated(0, kept - track.height()));
        m_trackHeight = m_design.P4.height() - (track.height() - kept) * units::twipsPerPixel;
        if (m_thumbTop > m_trackHeight - thumbHeight())
            setThumbTop(std::max(0.0, m_trackHeight - thumbHeight()));
    }
}

void listScrollbar::setThumbTop(double top)
{
    m_thumbTop = top;
    if (m_P2)
        m_P2->setGeometry(units::twipsRect(m_design.P2.x(), top, m_design.P2.width(), m_design.P2.height()));
}

void listScrollbar::P1_Click()
{
    if (!m_list)
        return;
    const int top = list_TopIndex(m_list);
    if (top > 0)
        list_Set_TopIndex(m_list, top - 1);
}

void listScrollbar::P3_Click()
{
    if (!m_list)
        return;
    const int top = list_TopIndex(m_list);
    if (top < rowCount(m_list) - rows())
        list_Set_TopIndex(m_list, top + 1);
}

void listScrollbar::P2_MouseDown(int button, double y)
{
    if (button != 1)
        return;
    *m_dragStartY = num::roundHalfEvenInt(y);
    *m_tag = QStringLiteral("1");
}

void listScrollbar::P2_MouseMove(int button, double y)
{
    if (button != 1 || *m_tag != QLatin1String("1") || !m_list)
        return;
    const int n = rowCount(m_list);
    const int r = rows();
    const double range = trackHeight() - thumbHeight();
    // Nothing to scroll, or no room to move: the division below would have
    // nothing to divide by.
    if (n <= r || range <= 0)
        return;
    double top = m_thumbTop;
    if (top >= 0 && top <= trackHeight())
        top += y - *m_dragStartY;
    top = std::clamp(top, 0.0, range);
    setThumbTop(top);
    const int index = int(std::floor(top / range * (n - r)));
    list_Set_TopIndex(m_list, std::clamp(index, 0, n - r));
}

void listScrollbar::P2_MouseUp(int /*button*/)
{
    *m_tag = QStringLiteral("2");
}

void listScrollbar::dropHeldThumb()
{
    if (*m_tag == QLatin1String("1"))
        *m_tag = QStringLiteral("2");
}

void listScrollbar::redraw()
{
    if (!m_list || !m_P1 || !m_P2 || !m_P3 || !m_P4 || !m_list->window()->isVisible())
        return;
    if ((m_rows ? m_rows() : 0) != m_fittedRows || m_list->height() != m_setHeight ||
        list_Row_Height(m_list) / units::twipsPerPixel != m_fittedHeight)
        fitList();
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_list->window())
        dropHeldThumb();
    const int n = rowCount(m_list);
    const int r = rows();
    const bool needed = n > r;
    for (QWidget *p : {m_P1.data(), m_P3.data(), m_P4.data()})
        if (p->isVisibleTo(p->parentWidget()) != needed)
            p->setVisible(needed);
    if (needed && *m_tag != QLatin1String("1")) {
        const double range = std::max(0.0, trackHeight() - thumbHeight());
        const double top = double(list_TopIndex(m_list)) / (n - r) * range;
        if (top != m_thumbTop)
            setThumbTop(std::clamp(top, 0.0, range));
    }
}

void listScrollbar::redrawAll()
{
    const QList<listScrollbar *> all = liveScrollbars();
    for (listScrollbar *s : all)
        if (liveScrollbars().contains(s))
            s->redraw();
}

bool listScrollbar::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_list && watched == m_list->window()) {
        if (type == QEvent::Hide || type == QEvent::WindowBlocked ||
            (type == QEvent::EnabledChange && !m_list->window()->isEnabled()))
            dropHeldThumb();
        return false;
    }
    if (watched == m_P2 && (type == QEvent::Hide || (type == QEvent::EnabledChange && !m_P2->isEnabled()))) {
        dropHeldThumb();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto *me = static_cast<QMouseEvent *>(event);
    // The second press of a quick pair comes as a double-click: neither the
    // arrows nor the thumb give that an action of its own, so it is a press
    // like the first, and the pair moves the list twice.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (watched == m_P2) {
        // The pointer's height within the thumb, against the thumb's exact
        // place rather than the whole pixel it is drawn at.
        const double inTrack = (m_P2->y() + me->position().y()) * units::twipsPerPixel;
        const double y = inTrack - m_thumbTop;
        if (press) {
            if (me->buttons() == Qt::LeftButton)
                P2_MouseDown(1, y);
        } else if (type == QEvent::MouseMove) {
            P2_MouseMove(buttonMask(me->buttons()), y);
        } else {
            P2_MouseUp(buttonMask(me->button()));
        }
        return false;
    }
    if (watched == m_P1 || watched == m_P3) {
        auto *w = static_cast<QWidget *>(watched);
        if (me->button() != Qt::LeftButton)
            return false;
        if (press) {
            m_arrowPressed = true;
        } else if (type == QEvent::MouseButtonRelease && m_arrowPressed) {
            m_arrowPressed = false;
            if (w->rect().contains(me->position().toPoint())) {
                if (watched == m_P1)
                    P1_Click();
                else
                    P3_Click();
            }
        }
    }
    return false;
}
