/*
 * Builds a frameless tag window with six labelled edit boxes and fills them from player::tag()
 * each time the form loads. The constructor lays everything out in twips. Form_Load applies the
 * colour key and copies the tag in through show_Tag. close_Click hides the window and lets go of
 * the windows held for it.
 */
#include "playback/another_PlayInfo_Form.h"

#include "core/formDrag.h"
#include "core/windowHold.h"
#include "engine/playerInfo.h"
#include "platform/units.h"
#include "platform/window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

another_PlayInfo_Form::another_PlayInfo_Form()
{
    // Skinned like the window it belongs to: no frame, no taskbar entry.
    window::makeSkinWindow(this);
    TakesFocusOnShow = true;
    setWindowTitle(QStringLiteral("曲目其他信息"));
    twips::move(this, 0, 0, 5490, 4290);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x24, 0x2c));
    pal.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    setPalette(pal);
    setAutoFillBackground(true);

    title_ICO = new Image(this);
    twips::move(title_ICO, 100, 50, 300, 300);
    title = new Label(this);
    title->setCaption(QStringLiteral("曲目其他信息"));
    twips::move(title, 500, 80, 3000, 240);
    close = new Image(this);
    // 5490 − 300 − 100 = 5090 right-aligns the icon, leaving the same 100-twip margin on the right
    // that the title icon keeps on the left.
    twips::move(close, 5490 - 300 - 100, 50, 300, 300);
    close->setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("another_PlayInfo_Form"));
    for (auto [w, name] : {std::pair<QWidget *, const char *>{title_ICO, "title_ICO"}, {title, "title"}, {close, "close"}})
        w->setObjectName(QLatin1String(name));

    // Each row points at the two members it creates, so one loop fills all twelve fields. The
    // height is the box's, while every label stays 255 high.
    struct Row { Label **label; QLineEdit **box; const char *text; double height; };
    const Row rows[] = {
        {&playInfo_TitleLabel, &playInfo_TitleText, "Title：", 270},
        {&playInfo_ArtistLabel, &playInfo_ArtistText, "Artist：", 270},
        {&playInfo_AlbumLabel, &playInfo_AlbumText, "Album：", 270},
        {&playInfo_GenreLabel, &playInfo_GenreText, "Genre：", 270},
        {&playInfo_YearLabel, &playInfo_YearText, "Year：", 270},
        {&playInfo_CommentLabel, &playInfo_CommentText, "Comment：", 855},
    };
    // Each row moves down by its box height plus 180. The boxes start at 600, 1050, 1500, 1950,
    // 2400 and 2850, and the taller comment box ends at 3705, inside the 4290-high window.
    double top = 600;
    for (const Row &r : rows) {
        *r.label = new Label(this);
        (*r.label)->setCaption(QString::fromUtf8(r.text));
        // Each label sits 15 twips lower than its box and ends at 150 + 1095 = 1245, exactly where
        // the box begins.
        twips::move(*r.label, 150, top + 15, 1095, 255);
        *r.box = new QLineEdit(this);
        twips::move(*r.box, 1245, top, 4095, r.height);
        top += r.height + 180;
    }
    playInfo_CommentText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(close, &Image::clicked, this, &another_PlayInfo_Form::close_Click);
    formDrag::attach(this, {this, title, title_ICO});
}

void another_PlayInfo_Form::Form_Load()
{
    // A colour key is applied only when a picture is set; otherwise the palette fill set in the
    // constructor shows.
    if (!picture().isNull())
        window::applyColourKey(this, picture());
    show_Tag(player::tag());
}

void another_PlayInfo_Form::show_Tag(const id3v1::Fields &tag)
{
    playInfo_TitleText->setText(tag.title);
    playInfo_ArtistText->setText(tag.artist);
    playInfo_AlbumText->setText(tag.album);
    playInfo_YearText->setText(tag.year);
    playInfo_CommentText->setText(tag.comment);
    playInfo_GenreText->setText(tag.genre);
}

void another_PlayInfo_Form::placeForFirstShow()
{
    // Centres the window on its own screen, or on the primary screen before it has one; with no
    // screen at all it stays where it is.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.center() - rect().center());
    }
}

void another_PlayInfo_Form::close_Click()
{
    setVisible(false);
    // The track-information window is held while this one shows from it.
    windowHold::releaseAll(this);
}

