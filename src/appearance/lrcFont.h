#pragma once
#include <QColor>
#include <QFont>
#include <QString>

class QLineEdit;
class QWidget;

// Lyrics fonts. Each font's working copy is a preview box of the settings
// dialog once the dialog exists, and a kept look (below) until then: the
// dialog is built when it is first used and takes the kept looks then. The
// labels are only ever dressed from the working copy. With fromSaved True the
// stored font record (lrcFont_Record) goes onto the working copy first (its
// back colour is kept in the record, never applied).
// desktopLrc_Font_Set: the desktop strip's line takes the desktop font and
// colour, and the strip is placed anew (a new size, a new height).
void desktopLrc_Font_Set(bool fromSaved);
// otherLrc_Font_Set: the main window's and the track information's lyric
// lines take the other font and colour; the track information's line also
// its back colour. Nothing moves.
void otherLrc_Font_Set(bool fromSaved);

// A main or track-information window as it is made: its lyric line wears
// the working copy of the other font, as an OK without a change dresses it,
// so that a first start with nothing stored draws what the settings then
// keep. Any other window is left alone.
void dress_Other_Lrc_Line(QWidget *window);

// The record filled from a preview box: its font, its charset kept beside
// it, its fore and back colours.
void fill_Lrc_Font_Record(const QWidget *preview, int charset);

// Puts the prefix's default font onto its working copy ("Desktop": 微软雅黑,
// red, 36; "Other": 微软雅黑, yellow); the store calls it when a saved font
// cannot be read.
void apply_Default_Lrc_Preview(const QString &prefix);

// The text both preview boxes show (start-up gives them the program's title).
void set_Lrc_Preview_Text(const QString &text);

namespace lrcPreview {

// One lyrics font as a preview box holds it. A QFont has no place for the
// stored character set, so it travels beside the font and is saved back
// unchanged.
struct Look {
    QFont font;
    QColor fore;
    QColor back;
    int charset = 134;
};

// The look of the desktop (true) or other (false) font while the dialog does
// not exist: the dialog's design until start-up or the store changes it.
Look &kept(bool desktop);
// The preview text given while the dialog did not exist; empty: none was.
QString &keptText();

Look of(const QWidget *box, int charset);
void put(QLineEdit *box, int &charset, const Look &look);

} // namespace lrcPreview
