#pragma once
#include <QImage>
#include <QLabel>
#include <QWidget>

class dqButton;

// Stand-ins for the forms toolkit's standard controls: image, label, shape
// and picture box, with twips geometry and the mouse events the windows use.
// Mouse positions are reported in twips relative to the control;
// button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.

namespace twips {
double left(const QWidget *w);
double top(const QWidget *w);
double width(const QWidget *w);
double height(const QWidget *w);
void setLeft(QWidget *w, double v);
void setTop(QWidget *w, double v);
void setWidth(QWidget *w, double v);
void setHeight(QWidget *w, double v);
void move(QWidget *w, double left, double top, double width = -1, double height = -1);

// A new control of type T, named as the skin and the text tables look it up,
// at its design rectangle.
template <class T>
T *place(QWidget *parent, const char *name, double left, double top, double width, double height)
{
    auto *c = new T(parent);
    c->setObjectName(QLatin1String(name));
    move(c, left, top, width, height);
    return c;
}

// One of our captioned buttons, named, at its design rectangle.
dqButton *placeButton(QWidget *parent, const char *name, const QString &caption, double left, double top,
                      double width, double height);
} // namespace twips

// The mouse events of the toolkit's image and label controls: button (1
// left, 2 right, 4 middle), shift and position in twips; Click when the left
// button comes up inside the control.
class MouseLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MouseLabel(QWidget *parent = nullptr) : QLabel(parent) {}

signals:
    void clicked();
    void dblClicked();
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

class Image : public MouseLabel
{
    Q_OBJECT
public:
    explicit Image(QWidget *parent = nullptr);
    // The picture is drawn at its own size unless Stretch is set.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    void setStretch(bool on);
    bool stretch() const { return m_stretch; }
    void setToolTipText(const QString &text) { setToolTip(text); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QImage m_picture;
    bool m_stretch = false;
};

// A caption label. Outside text is always shown as plain text.
class Label : public MouseLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    // Sets the caption only when it changed (relayouts are costly in the timers).
    void setCaption(const QString &text);
    QString caption() const { return text(); }
    // AutoSize: the label's width follows its text.
    void setAutoSize(bool on);
    // Fit to box: the caption wraps inside the label's box, and where its
    // lines need more height than the box has (a long status, a font taller
    // than the one the box was drawn for) the label's font shrinks a step at
    // a time, down to 6 points, until they fit. The font given to the label
    // stays its largest.
    // A font smaller than this many points is not readable: a fitted caption
    // whose lines still do not fit at it shows each line elided in its
    // middle instead (the whole caption in the tooltip).
    static constexpr double smallestFitPoints = 8;
    void setFitToBox(bool on);
    // Elide in the middle: a line wider than the box shows its start and its
    // end around "…" (a long path), never cut at the edge; the whole caption
    // is the tooltip.
    void setElideMiddle(bool on);
    // True while the caption is drawn elided.
    bool isElided() const { return m_elided; }
    // "Tag" of the toolkit, used by the marquees for their direction.
    QString Tag;

protected:
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void fitToBox();
    void updateElided();
    bool m_autoSize = false;
    bool m_fitToBox = false;
    bool m_fitting = false;
    bool m_elideMiddle = false;
    bool m_elided = false;
    bool m_elidedTip = false;
    QFont m_fullFont;
};

// A label whose text needs more room than its design box (a font taller or
// wider than the one the box was drawn for) grows to the right and down,
// as far as its parent leaves room: inside the parent and clear of every
// other shown control but for a shared edge pixel. Returns whether the
// whole text fits now.
bool growIntoRoom(QLabel *label);

// A filled rectangle (the toolkit's shape control); transparent to the mouse.
class Shape : public QWidget
{
    Q_OBJECT
public:
    explicit Shape(QWidget *parent = nullptr);
    void setFillColor(const QColor &c);
    QColor fillColor() const { return m_fill; }
    void setBorderColor(const QColor &c);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_fill = Qt::black;
    QColor m_border;
};

// A container with a background colour or picture.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    void setBackColor(const QColor &c);
    QColor backColor() const { return m_back; }
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    QString Tag;

signals:
    void clicked();
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage m_picture;
    QColor m_back;
};

// Toolkit mouse values of a Qt mouse event.
int mouseButtonOf(const QMouseEvent *e);
int mouseShiftOf(const QMouseEvent *e);
