#include "appearance/lrcFont.h"

#include "appearance/playSetForm.h"
#include "core/playSetRules.h"
#include "core/setControl.h"
#include "lyrics/lrcForm.h"
#include "platform/units.h"
#include "playback/Main.h"
#include "playback/playInfo_Form.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>

namespace lrcPreview {

namespace {

Look designed(double points, quint32 fore)
{
    Look look;
    look.font = QFont(QStringLiteral("微软雅黑"));
    look.font.setPointSizeF(points);
    look.font.setWeight(QFont::Normal);
    look.fore = units::fromVbColor(fore);
    look.back = units::fromVbColor(0x004000);
    return look;
}

} // namespace

Look &kept(bool desktop)
{
    static Look desktopLook = designed(36, 0x0000FF);
    // The lyric lines' own design size: a first start and an OK without a
    // change draw them alike only when the box they are dressed from says
    // what they showed before.
    static Look otherLook = designed(12, 0x00FFFF);
    return desktop ? desktopLook : otherLook;
}

QString &keptText()
{
    static QString text;
    return text;
}

Look of(const QWidget *box, int charset)
{
    return {box->font(), playSetForm::foreColor(box), playSetForm::backColor(box), charset};
}

void put(QLineEdit *box, int &charset, const Look &look)
{
    box->setFont(look.font);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, look.fore);
    pal.setColor(QPalette::WindowText, look.fore);
    pal.setColor(QPalette::Base, look.back);
    box->setPalette(pal);
    charset = look.charset;
}

} // namespace lrcPreview

namespace {

using lrcPreview::Look;

// The working copy of a font: the dialog's preview box while the dialog
// exists (it holds the user's edits), the kept look before.
Look working(bool desktop)
{
    if (const playSetForm *dialog = forms::existing<playSetForm>())
        return desktop ? lrcPreview::of(dialog->desktop_Lrc_Preview, dialog->desktop_Lrc_Charset)
                       : lrcPreview::of(dialog->other_Lrc_Preview, dialog->other_Lrc_Charset);
    return lrcPreview::kept(desktop);
}

void setWorking(bool desktop, const Look &look)
{
    lrcPreview::kept(desktop) = look;
    if (playSetForm *dialog = forms::existing<playSetForm>()) {
        if (desktop)
            lrcPreview::put(dialog->desktop_Lrc_Preview, dialog->desktop_Lrc_Charset, look);
        else
            lrcPreview::put(dialog->other_Lrc_Preview, dialog->other_Lrc_Charset, look);
    }
}

void takeRecord(bool desktop)
{
    const lrcFont_Type &r = lrcFont_Record;
    Look look = working(desktop);
    playSetRules::applyRecord(r, look.font);
    look.charset = r.Charset;
    look.fore = units::fromVbColor(r.ForeColor);
    setWorking(desktop, look);
}

// The font and fore colour onto a label; the label is sized to its text and
// the font's line height at once, as whoever places it next reads its size
// (an empty line must still be as tall as the font).
void dress(QWidget *label, const Look &look)
{
    if (!label)
        return;
    label->setFont(look.font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, look.fore);
    label->setPalette(pal);
    label->resize(label->sizeHint().width(), QFontMetrics(label->font()).height());
}

} // namespace

void desktopLrc_Font_Set(bool fromSaved)
{
    if (fromSaved)
        takeRecord(true);
    lrcForm *strip = forms::get<lrcForm>();
    dress(strip->lrc_Text, working(true));
    strip->position();
}

namespace {

void dressInfoLine(playInfo_Form *info, const Look &look)
{
    dress(info->lrc_Text, look);
    QPalette pal = info->lrc_Text->palette();
    pal.setColor(QPalette::Window, look.back);
    info->lrc_Text->setPalette(pal);
    info->lrc_Text->setAutoFillBackground(true);
}

} // namespace

void otherLrc_Font_Set(bool fromSaved)
{
    if (fromSaved)
        takeRecord(false);
    const Look look = working(false);
    dress(forms::get<Main>()->lrc_Text, look);
    dressInfoLine(forms::get<playInfo_Form>(), look);
}

void dress_Other_Lrc_Line(QWidget *window)
{
    if (auto *main = qobject_cast<Main *>(window))
        dress(main->lrc_Text, working(false));
    else if (auto *info = qobject_cast<playInfo_Form *>(window))
        dressInfoLine(info, working(false));
}

void fill_Lrc_Font_Record(const QWidget *preview, int charset)
{
    lrcFont_Type &r = lrcFont_Record;
    playSetRules::fillRecord(preview->font(), charset, r);
    r.ForeColor = units::toVbColor(playSetForm::foreColor(preview));
    r.BackColor = units::toVbColor(playSetForm::backColor(preview));
}

void apply_Default_Lrc_Preview(const QString &prefix)
{
    const bool desktop = prefix == QLatin1String("Desktop");
    Look look = working(desktop);
    look.font.setFamily(QStringLiteral("微软雅黑"));
    if (desktop)
        look.font.setPointSizeF(36);
    look.fore = units::fromVbColor(desktop ? 0x0000FF : 0x00FFFF);
    setWorking(desktop, look);
}

void set_Lrc_Preview_Text(const QString &text)
{
    lrcPreview::keptText() = text;
    if (playSetForm *dialog = forms::existing<playSetForm>()) {
        dialog->desktop_Lrc_Preview->setText(text);
        dialog->other_Lrc_Preview->setText(text);
    }
}
