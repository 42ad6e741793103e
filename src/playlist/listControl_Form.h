#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <QLineEdit>
#include <QSet>

class dqButton;

// The one-line input dialog of the playlist: the search text (mode 1) or the
// new file name of a rename (mode 2). Not modal: the opener disables the
// playlist and main windows, and every way out enables them again. Enter in
// the input line is OK and Esc is Cancel, both on the key's release.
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

    // Shows the dialog filled by its opener: centred the first time, with the
    // input line focused.
    void showDialog();

    void OK_Click();
    void Cancel_Click();
    void close_Click();

    // True while OK's search or rename runs; the ways out wait for it.
    bool isWorking() const { return m_working; }

    Image *title_ICO;
    Label *title;
    Label *showText;
    QLineEdit *jieGuo;
    dqButton *OK;
    dqButton *Cancel;
    Image *close;

private:
    void close_ListControl();
    void clear_ListControl();
    bool key_Event(QObject *watched, QEvent *event);

    bool m_working = false;
    QSet<int> m_keysDown;
};
