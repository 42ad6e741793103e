#include "core/wrapButtons.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The text area the style gives the caption of a one-line button of this
// box's size; its width is what the wrapped lines may take.
QRect captionArea(const QAbstractButton *b, QStyle::SubElement contents, const QStyleOptionButton &option)
{
    QRect r = b->style()->subElementRect(contents, &option, b);
    r.setTop(0);
    r.setBottom(b->height() - 1);
    r.setRight(b->width() - 1);
    return r;
}

// The style draws the tick or the dot in the Text colour on the Base colour.
// On the dark skinned windows the words are light, and a light mark on the
// white box reads as a disabled control: an enabled mark keeps the colour
// that stands out on its box, whatever the caption's colour.
void keepMarkReadable(QPalette &palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const int base = qGray(palette.color(group, QPalette::Base).rgb());
        if (qAbs(base - qGray(palette.color(group, QPalette::Text).rgb())) < 128)
            palette.setColor(group, QPalette::Text, base > 127 ? QColor(Qt::black) : QColor(Qt::white));
    }
}

// The indicator alone, then the caption wrapped into the rest of the box.
void paintWrapped(QAbstractButton *b, QStyle::ControlElement indicatorOnly, QStyleOptionButton option,
                  const QRect &caption)
{
    QStylePainter p(b);
    const QString text = option.text;
    const QPalette captionPalette = option.palette;
    option.text.clear();
    keepMarkReadable(option.palette);
    p.drawControl(indicatorOnly, option);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    p.drawItemText(caption, flags, captionPalette, b->isEnabled(), text, b->foregroundRole());
}

} // namespace

WrapCheckBox::WrapCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setProperty("wordWrap", true);
}

QRect WrapCheckBox::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return captionArea(this, QStyle::SE_CheckBoxContents, option);
}

void WrapCheckBox::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, QStyle::CE_CheckBox, option, captionRect());
}

bool WrapCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

WrapRadioButton::WrapRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent)
{
    setProperty("wordWrap", true);
}

QRect WrapRadioButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return captionArea(this, QStyle::SE_RadioButtonContents, option);
}

void WrapRadioButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, QStyle::CE_RadioButton, option, captionRect());
}

bool WrapRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
