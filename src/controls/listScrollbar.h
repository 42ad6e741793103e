#pragma once
#include <QAbstractItemView>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

class QWidget;

// The rows of the skinned lists. Every list with a skinned scrollbar draws
// its rows exactly one row height tall and scrolls by whole rows, so the
// first visible row is the scroll position and a pointer height turns into
// the row the user sees.

// The row height in whole twips: the height of "Xyz" in the list's window
// font at the list's font size.
int list_Row_Height(const QAbstractItemView *list);
// The first visible row (0 for an empty list).
int list_TopIndex(const QAbstractItemView *list);
// Scrolls so that `index` is the first visible row, as far as the list allows.
void list_Set_TopIndex(QAbstractItemView *list, int index);
// The row under a pointer `y` twips below the top of the list's rows (x plays
// no part): first visible row + whole rows down. A height below the last row
// gives 0, the first entry, as does an empty list; callers compare the result
// with the row count. A pointer above the list (a button held and dragged up)
// has no row: -1.
int list_Index_At(const QAbstractItemView *list, double x, double y);

// The skinned scrollbar laid over a list's right edge: `P1` up arrow, `P4`
// track, `P2` thumb inside the track, `P3` down arrow. The list stays the
// model: the arrows and the thumb only set its first visible row, and the
// main loop puts the thumb where the first visible row says (redraw) on every
// tick. The thumb has a fixed height. Lengths are twips.
class listScrollbar : public QObject
{
    Q_OBJECT
public:
    // Places in twips; P2's counts from the track's top left corner.
    struct Design {
        QRectF P1, P4, P2, P3;
    };
    // `rows` is the number of rows the list was designed to show (its
    // window's list_TmpCout); `thumbTag` is the thumb's Tag ("1" while
    // dragged, "2" after a release) and `dragStartY` the shared press point
    // of drags. Makes P2 a child of P4, fits the list (whole rows within its
    // present box, its own bar hidden) and watches the pictures' mouse events.
    listScrollbar(QAbstractItemView *list, QWidget *P1, QWidget *P2, QWidget *P3, QWidget *P4, const Design &design,
                  std::function<int()> rows, QString *thumbTag, int *dragStartY);
    ~listScrollbar() override;

    // Handlers. Buttons: 1 left, 2 right, 4 middle (a mask while moving);
    // y is the pointer's height within the thumb in twips.
    void P1_Click();
    void P3_Click();
    void P2_MouseDown(int button, double y);
    void P2_MouseMove(int button, double y);
    void P2_MouseUp(int button);

    // The main loop's rule, once a tick: nothing while the list's window is
    // hidden; with more entries than rows the four pictures show and, unless
    // the thumb is held, the thumb goes where the first visible row says;
    // otherwise the four hide.
    void redraw();
    // redraw for every scrollbar of the program, in the order they were made.
    static void redrawAll();

    // The whole rows the list shows: the designed count, or as many as fit
    // in the list's designed box when the font's rows are taller.
    int rows() const;
    double thumbTop() const { return m_thumbTop; }
    // The track's height as placed: the design's, less what a list fitted to
    // fewer pixels gave up.
    double trackHeight() const { return m_trackHeight; }
    double thumbHeight() const { return m_design.P2.height(); }
    QString Tag() const { return *m_tag; }
    QAbstractItemView *list() const { return m_list; }

    // Sets the list's row height and its height to show exactly rows() rows
    // within its designed box; redraw does it again whenever the font, the
    // designed count or the list's box changed.
    void fitList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setThumbTop(double top);
    // A drag whose release will never come (the window hid, was disabled
    // or blocked by a modal box) ends as a release would.
    void dropHeldThumb();

    QPointer<QAbstractItemView> m_list;
    QPointer<QWidget> m_P1, m_P2, m_P3, m_P4;
    Design m_design;
    std::function<int()> m_rows;
    QString m_ownTag;
    QString *m_tag;
    int m_ownDragStartY = 0;
    int *m_dragStartY;
    double m_thumbTop = 0;
    double m_trackHeight = 0;
    bool m_arrowPressed = false;
    int m_fittedRows = -1;
    int m_fittedHeight = -1;
    int m_designHeight = 0;
    int m_setHeight = -1;
    int m_shownRows = 1;
};
