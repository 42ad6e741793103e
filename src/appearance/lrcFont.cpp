#include "appearance/lrcFont.h"

#include "appearance/playSetForm.h"
#include "core/playSetRules.h"
#include "core/setControl.h"
#include "lyrics/lrcForm.h"
#include "platform/units.h"
#include "playback/Main.h"
#include "playback/playInfo_Form.h"

#include <QFont>
#include <QFontMetrics>
#include <QPalette>

namespace {

void takeRecord(QWidget *preview, int &charset)
{
    const lrcFont_Type &r = lrcFont_Record;
    QFont f = preview->font();
    playSetRules::applyRecord(r, f);
    preview->setFont(f);
    charset = r.Charset;
    playSetForm::setForeColor(preview, units::fromVbColor(r.ForeColor));
}

// The preview's font and fore colour onto a label; the label is sized to its
// text and the font's line height at once, as whoever places it next reads its
// size (an empty line must still be as tall as the font).
void dress(QWidget *label, const QWidget *preview)
{
    if (!label)
        return;
    label->setFont(preview->font());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, playSetForm::foreColor(preview));
    label->setPalette(pal);
    label->resize(label->sizeHint().width(), QFontMetrics(label->font()).height());
}

} // namespace

void desktopLrc_Font_Set(bool fromSaved)
{
    playSetForm *dialog = forms::get<playSetForm>();
    if (fromSaved)
        takeRecord(dialog->desktop_Lrc_Preview, dialog->desktop_Lrc_Charset);
    lrcForm *strip = forms::get<lrcForm>();
    dress(strip->lrc_Text, dialog->desktop_Lrc_Preview);
    strip->position();
}

void otherLrc_Font_Set(bool fromSaved)
{
    playSetForm *dialog = forms::get<playSetForm>();
    if (fromSaved)
        takeRecord(dialog->other_Lrc_Preview, dialog->other_Lrc_Charset);
    dress(forms::get<Main>()->lrc_Text, dialog->other_Lrc_Preview);
    playInfo_Form *info = forms::get<playInfo_Form>();
    dress(info->lrc_Text, dialog->other_Lrc_Preview);
    QPalette pal = info->lrc_Text->palette();
    pal.setColor(QPalette::Window, playSetForm::backColor(dialog->other_Lrc_Preview));
    info->lrc_Text->setPalette(pal);
    info->lrc_Text->setAutoFillBackground(true);
}

void fill_Lrc_Font_Record(const QWidget *preview, int charset)
{
    lrcFont_Type &r = lrcFont_Record;
    playSetRules::fillRecord(preview->font(), charset, r);
    r.ForeColor = units::toVbColor(playSetForm::foreColor(preview));
    r.BackColor = units::toVbColor(playSetForm::backColor(preview));
}
