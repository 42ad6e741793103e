#include "playlist/listControl_Form.h"

#include "core/formDrag.h"
#include "core/publciParameter.h"
#include "playback/Main.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playlist/playList_Form.h"

listControl_Form::listControl_Form()
{
    setWindowTitle(QStringLiteral("列表操作"));
    setFixedSize(units::twipsToPixels(5805), units::twipsToPixels(2430));
    setFont(QFont(QStringLiteral("微软雅黑"), 9));

    title_ICO = new Image(this);
    twips::move(title_ICO, 120, 120, 300, 300);
    title = new Label(this);
    twips::move(title, 600, 120, 4500, 300);
    showText = new Label(this);
    showText->setWordWrap(true);
    twips::move(showText, 240, 480, 5295, 615);
    jieGuo = new QLineEdit(this);
    twips::move(jieGuo, 240, 1200, 5295, 375);
    OK = new QPushButton(QStringLiteral("确定"), this);
    twips::move(OK, 1440, 1680, 1455, 375);
    Cancel = new QPushButton(QStringLiteral("取消"), this);
    twips::move(Cancel, 3120, 1680, 1455, 375);
    close = new Image(this);
    close->setToolTipText(QStringLiteral("退出(Esc)"));
    twips::move(close, 5280, 0, 375, 315);

    // dialog -> opener
    connect(OK, &QPushButton::clicked, this, &listControl_Form::OK_Click);
    connect(jieGuo, &QLineEdit::returnPressed, this, &listControl_Form::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &listControl_Form::Cancel_Click);
    connect(close, &Image::clicked, this, &listControl_Form::close_Click);

    // dragging by the background and the title icon (not the title)
    formDrag::attach(this, {this, title_ICO});
}

void listControl_Form::Form_Load()
{
    window::applyColourKey(this, picture());
}

void listControl_Form::OK_Click()
{
    listControl_Jieguo = jieGuo->text();
    playList_Form *list = forms::get<playList_Form>();
    if (cotorl == 2)
        list->alter_Jieguo();
    close_ListControl();
    clear_ListControl();
}

void listControl_Form::Cancel_Click()
{
    close_ListControl();
}

void listControl_Form::close_Click()
{
    close_ListControl();
}

void listControl_Form::close_ListControl()
{
    if (playList_Form *list = forms::existing<playList_Form>())
        list->setEnabled(true);
    if (Main *m = forms::existing<Main>())
        m->setEnabled(true);
    hide();
}

void listControl_Form::clear_ListControl()
{
    title->setCaption(QString());
    showText->setCaption(QString());
    jieGuo->clear();
}
