#include "online/welcomeForm.h"

#include "core/formDrag.h"
#include "core/onlineSettings.h"
#include "platform/message_box.h"
#include "playback/Main.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWelcome, "dq.online.welcome")

welcomeForm::welcomeForm()
{
    setWindowFlag(Qt::FramelessWindowHint);
    setCaption(QStringLiteral("资讯"));
    formDrag::attach(this, {this});
}

void welcomeForm::Start(bool &isAuto)
{
    Q_UNUSED(isAuto)
    const bool configured = !get_Online_Address(Online_Address::News).isEmpty();
    qCInfo(lcWelcome) << (configured ? "news panel not available in this build" : "no news server configured");
    // The panel's own messages exist only in Chinese.
    msgbox::show(configured ? QStringLiteral("资讯面板暂不可用。") : QStringLiteral("未设置资讯服务器地址，无法获取资讯列表。"),
                 msgbox::Exclamation, forms::get<Main>()->title->caption());
    hide();
    forms::get<Main>()->welcome->show();
}

void welcomeForm::windowManager_Close()
{
    hide();
    if (Main *m = forms::existing<Main>())
        m->welcome->show();
}
