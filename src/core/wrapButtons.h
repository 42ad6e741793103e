#pragma once
#include <QCheckBox>
#include <QRadioButton>

// Check boxes and option buttons whose caption wraps inside the box they are
// placed in, as the ones the settings were designed with do: a toolkit check
// box draws its caption on one line and cuts it at the box's edge, and a
// caption written for a narrower font, or another language's longer one,
// needs the several lines its design box has room for. The indicator and the
// text sit centred on the box's height; a click anywhere on the box toggles.
// Both carry the property "wordWrap" (true), as a wrapping label does.
class WrapCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit WrapCheckBox(const QString &text, QWidget *parent = nullptr);
    // Where the caption is drawn, in the box's coordinates.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

class WrapRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit WrapRadioButton(const QString &text, QWidget *parent = nullptr);
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
