// The skinned list scrollbar and the row under the pointer, on a real list
// in a shown window: rows come from the list's font, never fixed pixels.
#include "controls/listScrollbar.h"

#include "platform/units.h"
#include "support/stateWait.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// The two designs the program uses: the playlist's (17 rows) and the
// search windows' (11 rows).
listScrollbar::Design playlistDesign()
{
    return {QRectF(6230, 600, 255, 255), QRectF(6230, 840, 255, 3080), QRectF(0, 1680, 255, 255),
            QRectF(6230, 3920, 270, 285)};
}

listScrollbar::Design searchDesign()
{
    return {QRectF(6470, 1800, 255, 255), QRectF(6470, 2040, 255, 1835), QRectF(0, 1560, 255, 255),
            QRectF(6470, 3870, 255, 255)};
}

// A window with one list and its scrollbar. The list's box holds `rowsShown`
// rows of its font unless a box height in pixels is given.
struct Fixture {
    explicit Fixture(int rowsShown, const listScrollbar::Design &design = playlistDesign(), int boxHeight = 0)
        : rows(rowsShown)
    {
        window.setFont(QFont(QStringLiteral("Arial"), 8));
        window.resize(500, 600);
        list = new QListWidget(&window);
        list->setFont(QFont(QStringLiteral("Arial"), 8));
        list->setGeometry(units::twipsRect(240, 600, 6255, 3600));
        if (boxHeight <= 0)
            boxHeight = rows * QFontMetrics(window.font()).height() + 2 * list->frameWidth();
        list->resize(list->width(), boxHeight);
        for (auto **p : {&P1, &P2, &P3, &P4})
            *p = new QWidget(&window);
        bar = new listScrollbar(list, P1, P2, P3, P4, design, [this] { return rows; }, &tag, &dragStartY);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, stateWait));
    }

    void fill(int n)
    {
        list->clear();
        for (int i = 0; i < n; ++i)
            list->addItem(QStringLiteral("entry %1").arg(i));
        list->doItemsLayout();
    }

    // A real mouse event on the thumb, at a height in pixels within it.
    void thumbEvent(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int y)
    {
        QMouseEvent e(type, QPointF(5, y), P2->mapToGlobal(QPointF(5, y)), button, held, Qt::NoModifier);
        QApplication::sendEvent(P2, &e);
    }

    int rows;
    QString tag;
    int dragStartY = 0;
    QWidget window;
    QListWidget *list = nullptr;
    QWidget *P1 = nullptr, *P2 = nullptr, *P3 = nullptr, *P4 = nullptr;
    listScrollbar *bar = nullptr;
};

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3));
}

} // namespace

class tst_listScrollbar : public QObject
{
    Q_OBJECT
private slots:
    void rowUnderPointer_data();
    void rowUnderPointer();
    void listShowsExactlyItsRows();
    void tallRowsShowWhatFitsTheBox();
    void arrowsAndVisibility_data();
    void arrowsAndVisibility();
    void thumbPlacesList_data();
    void thumbPlacesList();
    void redrawPlacesThumb();
    void heldThumbStaysUntilRelease();
    void listClearedMidDrag();
    void mouseDragFollowsPointer();
    void lostReleaseEndsDrag();
    void onlyLeftButtonAloneDrags();
};

// y is given in rows (fractions allowed) and turned into twips with the
// list's own row height.
void tst_listScrollbar::rowUnderPointer_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("top");
    QTest::addColumn<double>("yRows");
    QTest::addColumn<int>("expected");

    QTest::newRow("first row") << 30 << 0 << 0.0 << 0;
    QTest::newRow("third row, lower half") << 30 << 0 << 2.6 << 2;
    QTest::newRow("last shown row") << 30 << 0 << 16.99 << 16;
    QTest::newRow("scrolled 10, third row") << 30 << 10 << 2.0 << 12;
    QTest::newRow("scrolled to the end, last row") << 30 << 13 << 16.5 << 29;
    QTest::newRow("below the last of a short list") << 5 << 0 << 7.0 << 0;
    QTest::newRow("just below the last") << 5 << 0 << 5.0 << 0;
    QTest::newRow("empty list") << 0 << 0 << 0.0 << 0;
    QTest::newRow("just above the top") << 30 << 10 << -0.1 << -1;
    QTest::newRow("far above the top") << 30 << 10 << -3.0 << -1;
}

void tst_listScrollbar::rowUnderPointer()
{
    QFETCH(int, count);
    QFETCH(int, top);
    QFETCH(double, yRows);
    QFETCH(int, expected);
    Fixture f(17);
    f.fill(count);
    list_Set_TopIndex(f.list, top);
    QCOMPARE(list_TopIndex(f.list), top);
    const double h = list_Row_Height(f.list);
    QCOMPARE(list_Index_At(f.list, 0, yRows * h), expected);
    // What the user sees there is the same row.
    if (expected > 0) {
        const QPoint at(10, int(yRows * h / units::twipsPerPixel));
        QCOMPARE(f.list->indexAt(at).row(), expected);
    }
}

// The row height is the font's, rows are drawn that tall and the list shows
// exactly `rows` of them, so the scroll range ends at n - rows.
void tst_listScrollbar::listShowsExactlyItsRows()
{
    for (int rows : {17, 11}) {
        Fixture f(rows);
        f.fill(40);
        QFont probe = f.window.font();
        const int h = QFontMetrics(probe).height();
        QCOMPARE(list_Row_Height(f.list), h * units::twipsPerPixel);
        QCOMPARE(f.list->visualItemRect(f.list->item(3)).height(), h);
        QCOMPARE(f.list->viewport()->height(), rows * h);
        list_Set_TopIndex(f.list, 1000);
        QCOMPARE(list_TopIndex(f.list), 40 - rows);
        QVERIFY(!f.list->verticalScrollBar()->isVisible());
    }
}

// Rows taller than the ones the box was drawn for (the playlist's 17 rows in
// 240 pixels): the list keeps its box and shows the whole rows that fit,
// and the scroll range and the arrows follow from those.
void tst_listScrollbar::tallRowsShowWhatFitsTheBox()
{
    const int box = 240;
    Fixture f(17, playlistDesign(), box);
    f.fill(40);
    const int h = QFontMetrics(f.window.font()).height();
    const int fit = (box - 2 * f.list->frameWidth()) / h;
    QVERIFY(fit < 17);
    QCOMPARE(f.bar->rows(), fit);
    QCOMPARE(f.list->viewport()->height(), fit * h);
    QVERIFY(f.list->geometry().bottom() < f.list->y() + box);
    // The bar ends with the list (the design box ended with the down arrow),
    // and the thumb still reaches the track's end.
    f.bar->redraw();
    QCOMPARE(f.P3->geometry().bottom(), f.list->geometry().bottom());
    QCOMPARE(f.P4->geometry().bottom() + 1, f.P3->y());
    QVERIFY(qAbs(f.bar->trackHeight() - f.P4->height() * units::twipsPerPixel) < units::twipsPerPixel);
    // The last entry can be scrolled to and is seen whole.
    for (int i = 0; i < 40; ++i)
        f.bar->P3_Click();
    QCOMPARE(list_TopIndex(f.list), 40 - fit);
    const QRect last = f.list->visualItemRect(f.list->item(39));
    QVERIFY(f.list->viewport()->rect().contains(last));
    // A box placed anew (its window laid out again) is the new design box.
    f.list->resize(f.list->width(), 17 * h + 2 * f.list->frameWidth());
    f.bar->redraw();
    QCOMPARE(f.bar->rows(), 17);
}

void tst_listScrollbar::arrowsAndVisibility_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("playlist, 17 rows") << 17;
    QTest::newRow("search window, 11 rows") << 11;
}

void tst_listScrollbar::arrowsAndVisibility()
{
    QFETCH(int, rows);
    Fixture f(rows, rows == 17 ? playlistDesign() : searchDesign());

    // Exactly as many entries as rows: no bar.
    f.fill(rows);
    f.bar->redraw();
    for (QWidget *p : {f.P1, f.P3, f.P4})
        QVERIFY(!p->isVisible());

    // One more: the bar shows, the thumb sits at the top, down moves one row
    // once and then nothing; up at the top does nothing.
    f.fill(rows + 1);
    f.bar->redraw();
    for (QWidget *p : {f.P1, f.P2, f.P3, f.P4})
        QVERIFY(p->isVisible());
    QCOMPARE(f.bar->thumbTop(), 0.0);
    click(f.P1);
    QCOMPARE(list_TopIndex(f.list), 0);
    click(f.P3);
    QCOMPARE(list_TopIndex(f.list), 1);
    click(f.P3);
    QCOMPARE(list_TopIndex(f.list), 1);
    f.bar->redraw();
    QCOMPARE(f.bar->thumbTop(), f.bar->trackHeight() - f.bar->thumbHeight());
    click(f.P1);
    QCOMPARE(list_TopIndex(f.list), 0);

    // Back to rows entries: the bar hides again.
    f.fill(rows);
    f.bar->redraw();
    QVERIFY(!f.P4->isVisible());
}

// A press on the thumb at its top, then one move to `move` twips below the
// press point.
void tst_listScrollbar::thumbPlacesList_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("move");
    QTest::addColumn<double>("thumb");
    QTest::addColumn<int>("top");

    // The thumb's range: the playlist's track (3080 twips) less its thumb
    // (255) is 2825 twips for 100 rows to scroll; the search windows' 1580
    // twips for 19 rows.
    QTest::newRow("117 entries, halfway") << 17 << 117 << 1412.5 << 1412.5 << 50;
    QTest::newRow("past the bottom") << 17 << 117 << 10000.0 << 2825.0 << 100;
    QTest::newRow("past the top") << 17 << 117 << -10000.0 << 0.0 << 0;
    QTest::newRow("no move still places the list") << 17 << 117 << 0.0 << 0.0 << 0;
    QTest::newRow("search, past the bottom") << 11 << 30 << 5000.0 << 1580.0 << 19;
    // 18.5 rows of the 19: the half goes down.
    QTest::newRow("search, one row short of the end") << 11 << 30 << 1538.421052631579 << 1538.421052631579 << 18;
}

void tst_listScrollbar::thumbPlacesList()
{
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(double, move);
    QFETCH(double, thumb);
    QFETCH(int, top);
    Fixture f(rows, rows == 17 ? playlistDesign() : searchDesign());
    f.fill(count);
    f.bar->redraw();
    QCOMPARE(f.bar->thumbTop(), 0.0);
    f.bar->P2_MouseDown(1, 100);
    QCOMPARE(f.dragStartY, 100);
    QCOMPARE(f.tag, QStringLiteral("1"));
    f.bar->P2_MouseMove(1, 100 + move);
    QCOMPARE(f.bar->thumbTop(), thumb);
    QCOMPARE(list_TopIndex(f.list), top);
    f.bar->P2_MouseUp(1);
    QCOMPARE(f.tag, QStringLiteral("2"));
}

// The rule the main loop applies: a fractional thumb place from the first
// visible row.
void tst_listScrollbar::redrawPlacesThumb()
{
    Fixture f(11, searchDesign());
    f.fill(30);
    list_Set_TopIndex(f.list, 19);
    f.bar->redraw();
    QCOMPARE(f.bar->thumbTop(), 1580.0);
    list_Set_TopIndex(f.list, 7);
    f.bar->redraw();
    // Row 7 of 19 along the 1580-twip range.
    QCOMPARE(f.bar->thumbTop(), 582.1052631578947);
    // The drawn thumb sits at the nearest pixel of that place (38.8).
    QCOMPARE(f.P2->y(), 39);

    // A hidden window is left as it is.
    f.window.hide();
    list_Set_TopIndex(f.list, 0);
    f.bar->redraw();
    QCOMPARE(f.bar->thumbTop(), 582.1052631578947);
}

void tst_listScrollbar::heldThumbStaysUntilRelease()
{
    Fixture f(17);
    f.fill(100);
    f.bar->redraw();
    f.thumbEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 3);
    QCOMPARE(f.tag, QStringLiteral("1"));
    list_Set_TopIndex(f.list, 40); // the wheel, while the thumb is held
    f.bar->redraw();
    QCOMPARE(f.bar->thumbTop(), 0.0);
    f.thumbEvent(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 3);
    QCOMPARE(f.tag, QStringLiteral("2"));
    f.bar->redraw();
    // Row 40 of the 83 there are to scroll, along the 2825-twip range.
    QCOMPARE(f.bar->thumbTop(), 1361.44578313253);
}

void tst_listScrollbar::listClearedMidDrag()
{
    Fixture f(17);
    f.fill(100);
    f.bar->redraw();
    f.bar->P2_MouseDown(1, 0);
    f.bar->P2_MouseMove(1, 500);
    f.list->clear();
    f.bar->P2_MouseMove(1, 900); // nothing to scroll: no division by zero rows
    QCOMPARE(list_TopIndex(f.list), 0);
    f.bar->redraw();
    QVERIFY(!f.P4->isVisible());
    // The thumb hid with its track: the drag is over.
    QCOMPARE(f.tag, QStringLiteral("2"));
}

// Real mouse events on the thumb: pixel positions within the moving thumb.
void tst_listScrollbar::mouseDragFollowsPointer()
{
    Fixture f(17);
    f.fill(117);
    f.bar->redraw();
    f.thumbEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 5);
    QCOMPARE(f.dragStartY, 5 * 15);
    // 30 pixels down, in two steps (the second relative to the moved thumb).
    f.thumbEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 5 + 10);
    f.thumbEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 5 + 20);
    QCOMPARE(f.bar->thumbTop(), 450.0);
    // 450 of the 2825 twips: 15.9 of the 100 rows, the row it has reached.
    QCOMPARE(list_TopIndex(f.list), 15);
    // Far below the track: the last page.
    f.thumbEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 2000);
    QCOMPARE(f.bar->thumbTop(), 2825.0);
    QCOMPARE(list_TopIndex(f.list), 100);
    f.thumbEvent(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 2000);
    QCOMPARE(f.tag, QStringLiteral("2"));
    // Moves without the press do nothing.
    f.thumbEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, -2000);
    QCOMPARE(list_TopIndex(f.list), 100);
}

void tst_listScrollbar::lostReleaseEndsDrag()
{
    {
        Fixture f(17);
        f.fill(100);
        f.bar->redraw();
        f.bar->P2_MouseDown(1, 0);
        f.window.setEnabled(false);
        QCOMPARE(f.tag, QStringLiteral("2"));
    }
    {
        Fixture f(17);
        f.fill(100);
        f.bar->redraw();
        f.bar->P2_MouseDown(1, 0);
        f.window.hide();
        QCOMPARE(f.tag, QStringLiteral("2"));
    }
}

void tst_listScrollbar::onlyLeftButtonAloneDrags()
{
    Fixture f(17);
    f.fill(100);
    f.bar->redraw();
    f.thumbEvent(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 3);
    QVERIFY(f.tag.isEmpty());
    f.thumbEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 3);
    f.thumbEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, 60);
    QCOMPARE(f.bar->thumbTop(), 0.0);
    QCOMPARE(list_TopIndex(f.list), 0);
}

QTEST_MAIN(tst_listScrollbar)
#include "tst_listScrollbar.moc"
