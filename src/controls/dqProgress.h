#pragma once
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

// The program's progress bar: a bar from the left edge for a value between
// Min and Max, with an optional centred caption. The bar is drawn with a
// not-xor pen, so the part of the text under it shows inverted. It raises
// no events; only setting `value` draws, every other property shows at the
// next value. Lengths are twips at the host, pixels inside.
class dqProgress : public QWidget
{
    Q_OBJECT
public:
    explicit dqProgress(QWidget *parent = nullptr);

    int Appearance() const { return m_appearance; }
    void setAppearance(int appearance);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &text);
    int Max() const { return m_max; }
    void setMax(int max) { m_max = max; }
    int Min() const { return m_min; }
    void setMin(int min) { m_min = min; }
    bool Enabled() const { return isEnabled(); }
    void setEnabledState(bool on) { setEnabled(on); }
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    int CaptionStyle() const { return m_captionStyle; }
    void setCaptionStyle(int style) { m_captionStyle = qint16(style); }
    QFont CaptionFont() const { return m_captionFont; }
    void setCaptionFont(const QFont &font);
    // Colours as 0x00BBGGRR values (0x800000xx: system colours).
    quint32 FillColor() const { return m_fillColor; }
    void setFillColor(quint32 colour) { m_fillColor = colour; }
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 colour) { m_foreColor = colour; }
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 colour) { m_backColor = colour; }

    // The last value given, rounded half to even (not clamped).
    int value() const { return m_value; }
    // Stores the value and draws the bar for it at once. A value that is not
    // a finite number is ignored.
    void setValue(double v);
    void Refresh() { update(); }

    // What the box shows, at device pixels.
    const QImage &picture() const { return m_picture; }
    // The inner rectangle the bar and the text are laid out in, in pixels.
    QRect innerRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw(double v);
    int borderWidth() const;

    QImage m_picture;
    int m_appearance = 1;
    int m_borderStyle = 1;
    int m_max = 100;
    int m_min = 0;
    int m_value = 0;
    QString m_caption;
    qint16 m_captionStyle = 2;
    QFont m_captionFont;
    quint32 m_fillColor = 0x00FF0000;
    quint32 m_foreColor = 0x80000012;
    quint32 m_backColor = 0x8000000F;
};
