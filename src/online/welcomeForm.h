#pragma once
#include "core/Controls.h"
#include "core/Form.h"
#include "onlinecore/descriptionFile.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <vector>

class QCheckBox;
namespace net {
class Scope;
}
class QTimer;
class dqButton;
class newsListScroll;

// The news and links panel. Start fetches the panel's description from the
// news server set in the settings and shows the panel on top with three tabs
// of link lists, a provider line and an advertising ticker; when that fails
// it says so, closes the panel and shows the main window's news link.
class welcomeForm : public Form
{
    Q_OBJECT
public:
    welcomeForm();

    void Form_Load() override;
    // Every caller passes False; True would leave out the network boxes.
    void Start(bool isAuto);
    // Closing the panel brings back the main window's news link.
    void windowManager_Close() override { close_Click(); }

    Image *title_ICO;
    Label *title;
    Image *close;
    std::array<dqButton *, 3> tabButton{};
    std::array<PictureBox *, 3> FrameDate{};
    // Element 0 of each list is the designed label; Start adds the others.
    std::array<std::vector<Label *>, 3> databases;
    // Each list scrolls inside its frame when its rows need more height.
    std::array<newsListScroll *, 3> listScroll{};
    Label *loadStr;
    Label *provider;
    QCheckBox *autoShow;
    PictureBox *AdvertisingBOX;
    Label *Advertising;
    QTimer *Timer1;

    void close_Click();
    void autoShow_Click();
    void provider_Click();
    void Advertising_Click();
    void databases_Click(int frame, int index);
    void loadStr_Click();
    void tabButton_Click(int index);
    // One ticker step.
    void Timer1_Timer();

    // The link a label carries beside its caption.
    static QString linkOf(const QWidget *label);

    // Read by tests: what the last load took from the description.
    const QStringList &adList() const { return welcome_Ad_List; }
    int adIndex() const { return ad_Index; }
    bool canRetry() const { return can_Retry; }
    bool isStarting() const { return m_starting; }
    QString iniPath() const { return welcome_Ini_Path; }
    // Where a list label stands, in twips, as the list builder placed it.
    static double rowTop(const QWidget *label);

    // The text the ticker shows when the description brings no advertising.
    static QString builtInAdvertising();

    // However slowly the news server answers, the description's fetch ends
    // by this (milliseconds); a test may shorten it (0: the default).
    static constexpr int descriptionDeadlineMs = 20000;
    static void setDescriptionDeadline(int ms);

private:
    bool down_Welcome_File();
    bool load_Welcome_Config();
    bool load_Welcome_Databases();
    void clearLists();
    void showAdvertisement(int index);
    void failLoad(const QString &text, int style, const QString &boxTitle, bool showBox);
    void placeAdvertising(double left);

    QString welcome_Ini_Path;
    QString welcome_Url;
    bool can_Retry = false;
    QString list_Color, list_Font, list_FontSize, list_Interval;
    QStringList welcome_Ad_List;
    int ad_Index = 0;
    int ad_Tick = 0;
    bool ad_Pass_Done = false;
    double m_adLeft = 0;

    descriptionFile m_ini;
    QPointer<net::Scope> m_fetch;
    bool m_starting = false;
    quint64 m_generation = 0;

protected:
    void placeForFirstShow() override;
    void keyPressEvent(QKeyEvent *e) override;
};
