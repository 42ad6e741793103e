#pragma once
#include "core/Form.h"

// The news and links panel. Start fetches the panel's description from the
// news server set in the settings and shows the panel on top; when that
// fails it says so, closes the panel and shows the main window's news link.
class welcomeForm : public Form
{
    Q_OBJECT
public:
    welcomeForm();

    void Start(bool &isAuto);
    // Closing the panel brings back the main window's news link.
    void windowManager_Close() override;
};
