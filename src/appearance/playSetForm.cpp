#include "appearance/playSetForm.h"

#include "core/formDrag.h"
#include "platform/units.h"
#include "playback/Main.h"
#include "playlist/playList_Form.h"

#include <QButtonGroup>

namespace {
template <class T>
T *placed(QWidget *parent, const QString &text, double left, double top, double width, double height)
{
    auto *w = new T(text, parent);
    twips::move(w, left, top, width, height);
    return w;
}
} // namespace

playSetForm::playSetForm()
{
    setWindowTitle(QStringLiteral("播放器设置"));
    setFixedSize(units::twipsToPixels(10200), units::twipsToPixels(5400));
    setFont(QFont(QStringLiteral("微软雅黑"), 9));

    title_ICO = new Image(this);
    twips::move(title_ICO, 120, 120, 300, 300);
    title = new Label(this);
    title->setCaption(windowTitle());
    twips::move(title, 600, 120, 4500, 300);

    // playback options (left column)
    isAutoPlay = placed<QCheckBox>(this, QStringLiteral("播放完毕后自动继续播放"), 240, 720, 4335, 375);
    Play_Order = placed<QRadioButton>(this, QStringLiteral("顺序播放"), 600, 1200, 3855, 375);
    Play_Random = placed<QRadioButton>(this, QStringLiteral("随机播放"), 600, 1680, 3975, 255);
    Play_RepeatPlay = placed<QRadioButton>(this, QStringLiteral("单曲循环"), 600, 2160, 3975, 255);
    openVideo_Interface = placed<QCheckBox>(this, QStringLiteral("在视频窗口中播放视频"), 240, 2640, 4335, 375);
    autoUpdate = placed<QCheckBox>(this, QStringLiteral("启动时检查更新"), 240, 3120, 4335, 375);
    auto *modes = new QButtonGroup(this);
    for (QRadioButton *b : {Play_Order, Play_Random, Play_RepeatPlay})
        modes->addButton(b);

    // language options (right column)
    Language_China = placed<QRadioButton>(this, QStringLiteral("简体中文"), 5400, 720, 3000, 375);
    Language_English = placed<QRadioButton>(this, QStringLiteral("English"), 5400, 1200, 3000, 375);
    Language_French = placed<QRadioButton>(this, QStringLiteral("Français"), 5400, 1680, 3000, 375);
    Language_Japanese = placed<QRadioButton>(this, QStringLiteral("日本語"), 5400, 2160, 3000, 375);
    auto *languages = new QButtonGroup(this);
    for (QRadioButton *b : {Language_China, Language_English, Language_French, Language_Japanese})
        languages->addButton(b);

    // design states
    isAutoPlay->setChecked(true);
    Play_Order->setChecked(true);
    Language_China->setChecked(true);

    connect(isAutoPlay, &QCheckBox::clicked, this, &playSetForm::isAutoPlay_Click);
}

void playSetForm::Form_Load()
{
    formDrag::attach(this, {this, title, title_ICO});
}

void playSetForm::isAutoPlay_Click()
{
    const bool on = isAutoPlay->isChecked();
    for (QRadioButton *b : {Play_Order, Play_Random, Play_RepeatPlay})
        b->setEnabled(on);
}

void playSetForm::language_Load(int index)
{
    QRadioButton *options[] = {Language_China, Language_English, Language_French, Language_Japanese};
    if (index < 0 || index > 3)
        return;
    options[index]->setChecked(true);
}

void playSetForm::hideEvent(QHideEvent *event)
{
    // The openers disabled both windows; whichever way the dialog goes, they
    // must not stay disabled.
    if (playList_Form *list = forms::existing<playList_Form>())
        list->setEnabled(true);
    if (Main *m = forms::existing<Main>())
        m->setEnabled(true);
    Form::hideEvent(event);
}
