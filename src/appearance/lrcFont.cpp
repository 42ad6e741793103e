#include "appearance/lrcFont.h"

#include "core/setControl.h"
#include "lyrics/lrcForm.h"
#include "platform/units.h"
#include "playback/Main.h"
#include "playback/playInfo_Form.h"

#include <QFont>
#include <QPalette>

namespace {

// The font last applied per target, standing in for the settings dialog's
// preview boxes until that dialog exists.
struct Preview {
    QFont font;
    QColor fore;
    bool set = false;
};
Preview &preview(int which)
{
    static Preview p[2];
    return p[which];
}

void takeRecord(Preview &p)
{
    const lrcFont_Type &r = lrcFont_Record;
    QFont f(r.Name);
    if (r.Size > 0)
        f.setPointSize(r.Size);
    f.setBold(r.Bold);
    f.setItalic(r.Italic);
    f.setUnderline(r.Underline);
    f.setStrikeOut(r.Strikethrough);
    p.font = f;
    p.fore = units::fromVbColor(r.ForeColor);
    p.set = true;
}

void paint(QWidget *label, const Preview &p)
{
    if (!label || !p.set)
        return;
    label->setFont(p.font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, p.fore);
    label->setPalette(pal);
}

} // namespace

void desktopLrc_Font_Set(bool fromSaved)
{
    Preview &p = preview(0);
    if (fromSaved)
        takeRecord(p);
    lrcForm *strip = forms::get<lrcForm>();
    paint(strip->lrc_Text, p);
    strip->position();
}

void otherLrc_Font_Set(bool fromSaved)
{
    Preview &p = preview(1);
    if (fromSaved)
        takeRecord(p);
    paint(forms::get<Main>()->lrc_Text, p);
    if (playInfo_Form *info = forms::existing<playInfo_Form>())
        paint(info->lrc_Text, p);
}
