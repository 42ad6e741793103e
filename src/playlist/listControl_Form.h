#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <QLineEdit>
#include <QPushButton>

// The one-line input dialog of the playlist: the search text (mode 1) or the
// new file name of a rename (mode 2). Not modal: the opener disables the
// playlist and main windows, and every way out enables them again.
class listControl_Form : public Form
{
    Q_OBJECT
public:
    listControl_Form();

    void Form_Load() override;
    // A close from outside is a Cancel: the opener's windows are enabled again.
    void windowManager_Close() override { Cancel_Click(); }

    // 1 search, 2 rename, anything else: OK only closes.
    int cotorl = 0;

    void OK_Click();
    void Cancel_Click();
    void close_Click();

    Image *title_ICO;
    Label *title;
    Label *showText;
    QLineEdit *jieGuo;
    QPushButton *OK;
    QPushButton *Cancel;
    Image *close;

private:
    void close_ListControl();
    void clear_ListControl();
};
