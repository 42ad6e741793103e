#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <QCheckBox>
#include <QRadioButton>

// The settings dialog: the playback check boxes, the play-mode and language
// options. It is opened through load_PlaySet_Form, which refills it from the
// stored settings, and shown not modal; while it is open the main and the
// playlist windows are disabled, and it enables them again when it goes.
class playSetForm : public Form
{
    Q_OBJECT
public:
    playSetForm();

    void Form_Load() override;

    // Enables the play-mode options while `isAutoPlay` is ticked, disables
    // them while it is clear; their choice is kept.
    void isAutoPlay_Click();
    // Chooses the option of a language code (0 Chinese, 1 English, 2 French,
    // 3 Japanese); any other code changes nothing.
    void language_Load(int index);

    Image *title_ICO;
    Label *title;
    QCheckBox *isAutoPlay;
    QRadioButton *Play_Order, *Play_Random, *Play_RepeatPlay;
    QCheckBox *openVideo_Interface;
    QCheckBox *autoUpdate;
    QRadioButton *Language_China, *Language_English, *Language_French, *Language_Japanese;

protected:
    void hideEvent(QHideEvent *event) override;
};
