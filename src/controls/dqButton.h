#pragma once
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QTimer;

// The program's push button: a caption over a face nine-sliced from three
// small state pictures (normal, hot, pressed) that cross-fades from state to
// state on a 20 ms clock. It reports mouse activity to its host and knows
// nothing of what its host does with it. Positions are in pixels.
class dqButton : public QWidget
{
    Q_OBJECT
public:
    // `name` is the button's name in its host; a new button's caption is that
    // name with every "Shade" removed.
    explicit dqButton(const QString &name, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    // Stores the text and rebuilds the faces at once, also for the same text.
    void setCaption(const QString &text);
    int Speed() const { return m_speed; }
    void setSpeed(int speed);
    // Caption colours as 0x00BBGGRR values (0x800000xx: system colours).
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);
    quint32 HotColor() const { return m_hotColor; }
    void setHotColor(quint32 colour);
    quint32 PressedColor() const { return m_pressedColor; }
    void setPressedColor(quint32 colour);

    // The 6 x 32 state pictures (0 normal, 1 hot, 2 pressed) the faces are
    // sliced from; a skin may replace them. Takes effect at the next Paint.
    void setStatePicture(int state, const QImage &picture);

    // Fade state: 0 normal, 1 hot, 2 pressed, 3 idle (fade finished).
    int button_State() const { return m_state; }
    int fade_Alpha() const { return m_alpha; }
    QTimer *TimerPaint;
    // One tick of the fade clock.
    void TimerPaint_Timer();

    // What the button shows, and the built face of a state, at device pixels.
    const QImage &surface() const { return m_surface; }
    const QImage &face(int state) const { return m_faces.at(state); }
    QColor captionColor() const;

signals:
    void Click();
    void MouseOut();
    void MouseMove(int Button, int Shift, double X, double Y);
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Paint();
    void handleMove(int button, int shift, double x, double y);
    void leaveFace();
    void fadeTo(int state);
    bool isInside(double x, double y) const;
    void setCaptionColour(quint32 colour);

    QLabel *lblCaption;
    std::array<QImage, 3> m_statePictures;
    std::array<QImage, 3> m_faces;
    QImage m_surface;
    qreal m_builtRatio = 0;

    QString m_caption;
    // The caption's design font; a caption too long for the button is drawn
    // in a smaller size of it.
    QFont m_captionFont;
    int m_speed = 30;
    quint32 m_foreColor = 0x8000000F;
    quint32 m_hotColor = 0x000000FF;
    quint32 m_pressedColor = 0x00C00000;

    int m_state = 0;
    int m_alpha = 0;
    double m_lastX = 0;
    double m_lastY = 0;
    // True while the button holds the mouse: from a move over it or a press
    // on it until the mouse is seen outside. A release while it does not
    // hold the mouse belongs to whatever lies under the pointer.
    bool m_holding = false;
};
