#pragma once
#include <QObject>
#include <QPointer>

#include <vector>

class QEvent;
class QKeyEvent;
class QScrollBar;
class QWidget;

// One link list of the news panel, scrolled inside its frame. The list
// builder places each row at its own top, one under the other, however many
// the description brings; the frame shows the rows that fit, and the wheel
// over it, the keys of the panel and the bar at its right edge move the rows
// up and down so that every row can be brought fully into view.
class newsListScroll : public QObject
{
    Q_OBJECT
public:
    explicit newsListScroll(QWidget *frame);

    // The rows as the builder placed them (scrolled to the top); below the
    // last one the same margin as above the first.
    void setRows(const std::vector<QWidget *> &rows, int marginPixels);
    // Back to the top, the rows where they were placed, and forgotten.
    void clear();

    // Scrolls for the panel's arrow, page, Home and End keys. False for
    // another key, or when nothing is there to scroll.
    bool key(QKeyEvent *e);

    QScrollBar *bar() const { return m_bar; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void scrollTo(int offset);
    void placeBar();

    QWidget *m_frame;
    QScrollBar *m_bar;
    std::vector<QPointer<QWidget>> m_rows;
    std::vector<int> m_tops;
};
