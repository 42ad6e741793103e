/*
 * Builds the pieces both web search windows share: a skinned window with rounded corners, labels,
 * text boxes, result lists, images and a picture-box scrollbar, each named and placed in twips.
 * Colours arrive as numbers converted by units::fromVbColor. After building, the windows use the
 * helpers here for mouse moves reported in twips, for search words taken from the playing track,
 * for centring, for literal tooltips and for fonts copied from the playlist window.
 */
#include "online/searchWindowControls.h"

#include "appearance/skin.h"
#include "controls/dqButton.h"
#include "controls/listScrollbar.h"
#include "core/Form.h"
#include "core/publciParameter.h"
#include "engine/player.h"
#include "engine/playerInfo.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playlist/ListBox.h"
#include "playlist/playList_Form.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QTextDocument>

namespace searchWindow {

namespace {
// Sets the given text role plus the Base (background) role on a copy of the widget's palette, then
// applies the copy.
void colours(QWidget *w, QPalette::ColorRole textRole, quint32 text, quint32 back)
{
    QPalette pal = w->palette();
    pal.setColor(textRole, units::fromVbColor(text));
    pal.setColor(QPalette::Base, units::fromVbColor(back));
    w->setPalette(pal);
}
} // namespace

void makeWindow(Form *form, const QString &name, double width, double height)
{
    form->setObjectName(name);
    window::makeSkinWindow(form);
    form->TakesFocusOnShow = true;
    form->KeyPreview = true;
    form->setFixedSize(units::twipsToPixels(width), units::twipsToPixels(height));
    // The whole image starts in the colour key; the loop paints the panel over everything except
    // the four corners.
    QImage back(form->size(), QImage::Format_RGB32);
    back.fill(units::fromVbColor(window::colourKey));
    // A dark rounded panel on the colour key, so the window has a shape.
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            // dx and dy measure how far a pixel lies past the centre of a corner circle of radius
            // 6 inset 6 pixels; inside the edges both are 0. Example: pixel (0,0) gives 6 and 6,
            // 72 > 36, so it stays the colour key; (1,3) gives 5 and 3, 34 <= 36, so it is
            // painted.
            const int dx = qMax(0, qMax(6 - x, x - (back.width() - 7)));
            const int dy = qMax(0, qMax(6 - y, y - (back.height() - 7)));
            if (dx * dx + dy * dy <= 36)
                back.setPixel(x, y, qRgb(0x1c, 0x2a, 0x24));
        }
    form->setPicture(back, true);
}

Label *label(QWidget *parent, const char *name, const QString &text, quint32 colour, double left, double top,
             double width, double height)
{
    auto *l = new Label(parent);
    l->setObjectName(QLatin1String(name));
    // Plain text, so a caption that looks like markup is still shown as written.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setCaption(text);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, units::fromVbColor(colour));
    l->setPalette(pal);
    twips::move(l, left, top, width, height);
    return l;
}

Label *fieldLabel(QWidget *parent, const char *name, const QString &text, double left, double width,
                  const QWidget *box)
{
    // White, with the box's own top and height, so the caption lines up with its field.
    Label *l = label(parent, name, text, 0xFFFFFF, left, twips::top(box), width, twips::height(box));
    l->setWordWrap(false);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLineEdit *textBox(QWidget *parent, const char *name, double left, double top, double width, double height)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrame(false);
    colours(box, QPalette::Text, 0xE0E0E0, 0x004000);
    twips::move(box, left, top, width, height);
    return box;
}

ListBox *resultList(QWidget *parent, const char *name, double left, double top, double width, double height)
{
    auto *list = new ListBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFont(QFont(QStringLiteral("Arial"), 8));
    colours(list, QPalette::Text, 0x00C0C0, 0x004000);
    // Tracking on the list and its viewport makes moves arrive with no button pressed, which
    // onRowMoves needs for the row tooltips.
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    twips::move(list, left, top, width, height);
    return list;
}

Image *image(QWidget *parent, const char *name, const QString &picture, double left, double top, double width,
             double height)
{
    auto *img = new Image(parent);
    img->setObjectName(QLatin1String(name));
    twips::move(img, left, top, width, height);
    // With no picture name the image is neither stretched nor filled here.
    if (!picture.isEmpty()) {
        img->setStretch(true);
        img->setPicture(skin::picture(picture));
    }
    return img;
}

void scrollbar(QWidget *parent, ListBox *list, PictureBox *&P1, PictureBox *&P2, PictureBox *&P3, PictureBox *&P4,
               const int *rows)
{
    // Design places, the same in both search windows; P2's is within the track.
    const listScrollbar::Design design{QRectF(6470, 1800, 255, 255), QRectF(6470, 2040, 255, 1835),
                                       QRectF(0, 1560, 255, 255), QRectF(6470, 3870, 255, 255)};
    // The boxes are created through the caller's references, so the caller's members point at them
    // afterwards.
    PictureBox **boxes[4] = {&P1, &P2, &P3, &P4};
    const char *names[4] = {"P1", "P2", "P3", "P4"};
    for (int i = 0; i < 4; ++i) {
        *boxes[i] = new PictureBox(parent);
        (*boxes[i])->setObjectName(QLatin1String(names[i]));
        (*boxes[i])->hide();
    }
    P1->setPicture(skin::picture(QStringLiteral("P1")));
    P2->setPicture(skin::picture(QStringLiteral("P2")));
    P3->setPicture(skin::picture(QStringLiteral("P3")));
    // The track gets a plain black background rather than a skin picture.
    P4->setBackColor(Qt::black);
    // The row count is read through the pointer each time it is asked for, so a count set after
    // construction (the lyrics window sets 11 in Form_Load) still takes effect.
    new listScrollbar(list, P1, P2, P3, P4, design, [rows] { return *rows; }, &P2->Tag, &drag_Start_Y);
}

void centreOnScreen(QWidget *w)
{
    const QRect screen = window::screenRect();
    // An empty screen rectangle leaves the window where it is.
    if (!screen.isEmpty())
        w->move(screen.center() - w->rect().center());
}

QString plainTip(const QString &text)
{
    // Text Qt would take as markup is escaped and wrapped in <qt>, so the tooltip renders it as
    // rich text whose visible content is the literal string. Example: "a<b>c" becomes
    // "<qt>a&lt;b&gt;c</qt>".
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

void copyPlaylistFonts(QWidget *form, QWidget *list)
{
    playList_Form *pl = forms::get<playList_Form>();
    // Only family and bold are copied; the size is copied only when the source has a point size
    // (it is not positive for a font set in pixels), otherwise the target keeps its own.
    auto copy = [](QWidget *to, const QFont &from) {
        QFont f = to->font();
        f.setFamily(from.family());
        f.setBold(from.bold());
        f.setPointSizeF(from.pointSizeF() > 0 ? from.pointSizeF() : f.pointSizeF());
        to->setFont(f);
    };
    copy(form, pl->font());
    copy(list, pl->playList_Item->font());
}

namespace {

// Parented to the viewport, so it lives as long as the list; it only reports moves and never
// consumes an event.
class RowMoves : public QObject
{
public:
    RowMoves(QWidget *viewport, std::function<void(int, int, double, double)> handler)
        : QObject(viewport), m_handler(std::move(handler))
    {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(e);
            // Positions are those of the viewport, converted from pixels to twips before they
            // reach the handler.
            m_handler(mouseButtonOf(me), mouseShiftOf(me), units::pixelsToTwips(me->position().x()),
                      units::pixelsToTwips(me->position().y()));
        }
        return false;
    }

private:
    std::function<void(int, int, double, double)> m_handler;
};

} // namespace

void onRowMoves(QWidget *viewport, std::function<void(int, int, double, double)> handler)
{
    new RowMoves(viewport, std::move(handler));
}

void fillWordsFromTrack(QLineEdit *songName, QLineEdit *singer)
{
    // When the tags read, the artist is taken even if empty and only an empty title falls back to
    // the file name; when they do not, the singer box is cleared.
    if (read_Mp3_Tag(nowPlay_File)) {
        songName->setText(player::tag().title);
        singer->setText(player::tag().artist);
        if (player::tag().title.isEmpty())
            songName->setText(get_Song_Name(nowPlay_File));
    } else {
        songName->setText(get_Song_Name(nowPlay_File));
        singer->setText(QString());
    }
}

QString noEndpointText()
{
    return QStringLiteral("未设置搜索服务地址，无法执行搜索！");
}

} // namespace searchWindow
