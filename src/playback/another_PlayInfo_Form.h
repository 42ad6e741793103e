#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <QLineEdit>

namespace id3v1 {
struct Fields;
}

// The tag window: shows the ID3v1 values of the playing file, as the
// engine's tag store (engine/playerInfo.h) holds them.
class another_PlayInfo_Form : public Form
{
    Q_OBJECT
public:
    another_PlayInfo_Form();

    void Form_Load() override;
    void windowManager_Close() override { close_Click(); }

    Label *title;
    Image *title_ICO;
    Image *close;

    Label *playInfo_TitleLabel, *playInfo_ArtistLabel, *playInfo_AlbumLabel;
    Label *playInfo_GenreLabel, *playInfo_YearLabel, *playInfo_CommentLabel;
    QLineEdit *playInfo_TitleText, *playInfo_ArtistText, *playInfo_AlbumText;
    QLineEdit *playInfo_GenreText, *playInfo_YearText, *playInfo_CommentText;

    void close_Click();
    // Puts the tag's six fields into the boxes.
    void show_Tag(const id3v1::Fields &tag);

private:
    void placeForFirstShow() override;
};
