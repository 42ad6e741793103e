/*
 * Builds the news panel and fills it from a description file downloaded from the news server.
 * Start checks the network, fetches the description through down_Welcome_File and compares its
 * version with the program's own. It then fills the title, provider and ticker through
 * load_Welcome_Config and the three link lists through load_Welcome_Databases. A failure at any
 * stage before the lists goes through failLoad, which closes the panel; a failure in the lists
 * leaves a retry caption instead. close_Click bumps a generation counter so that a load which
 * pumped events can notice the panel was closed and stop, and m_starting blocks a second Start
 * while one runs. Timer1 drives the advertising ticker over the flattened text/link list.
 */
#include "online/welcomeForm.h"

#include "controls/dqButton.h"
#include "core/fileShell.h"
#include "core/formDrag.h"
#include "core/formSet.h"
#include "core/onlineSettings.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "core/wrapButtons.h"
#include "online/newsListScroll.h"
#include "online/updateCheck.h"
#include "onlinecore/check_Network.h"
#include "onlinecore/updateRules.h"
#include "platform/message_box.h"
#include "platform/net/net.h"
#include "platform/net/netScope.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playlist/saveOrOpenFile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

Q_LOGGING_CATEGORY(lcWelcome, "dq.online.welcome")

namespace {

// A description may announce any count; the panel shows at most these.
constexpr int maxAdvertisements = 50;
// Caps the rows built per tab, whatever count databases_N_Ubound announces.
constexpr int maxListItems = 200;

// 0 means descriptionDeadlineMs is used; only setDescriptionDeadline changes it.
int g_descriptionDeadlineMs = 0;

// Property names under which labels keep their link and their exact twips top; linkOf and rowTop
// read them back.
const char *linkProperty = "dqLink";
const char *topProperty = "dqTwipsTop";

void setLink(QWidget *label, const QString &link)
{
    label->setProperty(linkProperty, link);
}

// Tooltips are rich text when they look like it: outside text is escaped and
// wrapped so it always shows as written.
QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Escaping means a text such as "<b>x</b>" shows its angle brackets instead of turning bold.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

// Rows are placed in twips and read back for the next rows; the pixel a
// widget snaps to would otherwise add up a rounding error per row.
void setRowTop(QWidget *label, double top)
{
    label->setProperty(topProperty, top);
    twips::setTop(label, top);
}

QFont designFont(double points, bool bold = false)
{
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void setTextColour(QWidget *w, quint32 vbColour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, units::fromVbColor(vbColour));
    w->setPalette(pal);
}

QImage closePicture()
{
    // A 17x17 transparent image with two 2-pixel light strokes crossing from corner to corner
    // between 4 and 12.
    QImage img(17, 17, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(QColor(0xe8, 0xe8, 0xe8), 2));
    p.drawLine(4, 4, 12, 12);
    p.drawLine(12, 4, 4, 12);
    return img;
}

// Shows a link from the description when it is one we open at all.
void openOutsideLink(const QString &link)
{
    open_Outside_Link(link);
}

void showNewsLink()
{
    // Makes the main window's welcome widget visible again; every failure path and close_Click
    // call this.
    forms::get<Main>()->welcome->setVisible(true);
}

} // namespace

QString welcomeForm::builtInAdvertising()
{
    return QStringLiteral("青禾乐匣是一款无需安装的绿色版播放器，它具有强大的媒体播放功能，皮肤精美，是不想安装的用户的最佳选择。");
}

QString welcomeForm::linkOf(const QWidget *label)
{
    // A null label gives an empty link, which the click handlers then pass on or skip.
    return label ? label->property(linkProperty).toString() : QString();
}

double welcomeForm::rowTop(const QWidget *label)
{
    const QVariant v = label->property(topProperty);
    // Falls back to the widget's current top when no twips top is stored, for example after
    // clearLists removed it.
    return v.isValid() ? v.toDouble() : twips::top(label);
}

welcomeForm::welcomeForm()
{
    setObjectName(QStringLiteral("welcomeForm"));
    setCaption(QStringLiteral("资讯"));
    window::makeSkinWindow(this);
    // Fixed panel size in twips; all child coordinates below are relative to it.
    twips::move(this, 0, 0, 6795, 5805);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1c, 0x24, 0x1c));
    setPalette(pal);
    setAutoFillBackground(true);

    title_ICO = new Image(this);
    title_ICO->setObjectName(QStringLiteral("title_ICO"));
    twips::move(title_ICO, 120, 60, 240, 240);
    title = new Label(this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(designFont(10.5, true));
    setTextColour(title, 0xFFFF);
    title->setCaption(QStringLiteral("晴川资讯"));
    twips::move(title, 450, 60);
    title->setAutoSize(true);
    close = new Image(this);
    close->setObjectName(QStringLiteral("close"));
    close->setPicture(closePicture());
    twips::move(close, 6360, 0, 255, 255);

    // Each tab gets a button, a frame (only tab 0 starts visible), the designed first label at
    // index 0 of its list and a scroll helper; the lambdas capture i so clicks carry the tab
    // index.
    for (int i = 0; i < 3; ++i) {
        tabButton[i] = new dqButton(QStringLiteral("tabButton"), this);
        tabButton[i]->setObjectName(QStringLiteral("tabButton(%1)").arg(i));
        twips::move(tabButton[i], 240 + i * 1500, 600, 1400, 495);
        FrameDate[i] = new PictureBox(this);
        FrameDate[i]->setObjectName(QStringLiteral("FrameDate(%1)").arg(i));
        FrameDate[i]->setBackColor(units::fromVbColor(0x004000));
        // The frame is 6315 twips wide and 5805 - 2290 - 100 = 3415 twips high, leaving room for
        // the tabs above and the ticker below.
        twips::move(FrameDate[i], 240, 1145, 6795 - 480, 5805 - 2 * 1145 - 100);
        FrameDate[i]->setVisible(i == 0);
        Label *first = new Label(FrameDate[i]);
        first->setObjectName(QStringLiteral("databases_%1(0)").arg(i));
        databases[i].push_back(first);
        connect(first, &Label::clicked, this, [this, i] { databases_Click(i, 0); });
        connect(tabButton[i], &dqButton::Click, this, [this, i] { tabButton_Click(i); });
        listScroll[i] = new newsListScroll(FrameDate[i]);
    }

    loadStr = new Label(this);
    loadStr->setObjectName(QStringLiteral("loadStr"));
    loadStr->setFont(designFont(10.5));
    setTextColour(loadStr, 0xFF);
    loadStr->setWordWrap(true);
    loadStr->setAlignment(Qt::AlignCenter);
    loadStr->setCaption(QStringLiteral("数据错误，无法加载，请点击重试获取！"));
    twips::move(loadStr, 1200, 2400, 4560, 780);
    loadStr->hide();

    provider = new Label(this);
    provider->setObjectName(QStringLiteral("provider"));
    provider->setFont(designFont(9));
    setTextColour(provider, 0xFFFFFF);
    provider->setCaption(QStringLiteral("资讯提供："));
    twips::move(provider, 240, 5160);
    provider->setAutoSize(true);

    autoShow = new WrapCheckBox(QStringLiteral("启动不显示"), this);
    autoShow->setObjectName(QStringLiteral("autoShow"));
    // White words straight on the panel's dark ground, with no filled
    // background (it came out white under the window's own palette).
    setTextColour(autoShow, 0xFFFFFF);
    twips::move(autoShow, 5160, 5160, 1335, 255);

    AdvertisingBOX = new PictureBox(this);
    AdvertisingBOX->setObjectName(QStringLiteral("AdvertisingBOX"));
    AdvertisingBOX->setBackColor(Qt::black);
    twips::move(AdvertisingBOX, 240, 4800, 6255, 255);
    Advertising = new Label(AdvertisingBOX);
    Advertising->setObjectName(QStringLiteral("Advertising"));
    setTextColour(Advertising, 0xFFFFFF);
    Advertising->setCaption(QStringLiteral("广告"));
    twips::move(Advertising, 0, 0);
    Advertising->setAutoSize(true);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 70 ms per tick: a scrolling caption moves 50 twips per tick, and a caption that fits changes
    // after 50 ticks, about 3.5 seconds.
    Timer1->setInterval(70);

    // Needs databases and listScroll built in the loop above, since it resets each list's first
    // label.
    clearLists();

    // panel -> its own handlers
    connect(close, &Image::clicked, this, &welcomeForm::close_Click);
    connect(autoShow, &QCheckBox::clicked, this, &welcomeForm::autoShow_Click);
    connect(provider, &Label::clicked, this, &welcomeForm::provider_Click);
    connect(Advertising, &Label::clicked, this, &welcomeForm::Advertising_Click);
    connect(loadStr, &Label::clicked, this, &welcomeForm::loadStr_Click);
    connect(Timer1, &QTimer::timeout, this, &welcomeForm::Timer1_Timer);
    // Dragging the panel itself, its icon or its title moves the window.
    formDrag::attach(this, {this, title_ICO, title});
}

void welcomeForm::Form_Load()
{
    // The colour key is applied only when the form has a picture.
    if (!picture().isNull())
        window::applyColourKey(this, picture());
}

void welcomeForm::placeForFirstShow()
{
    // Centres on the panel's own screen, else the primary one; with neither it stays where it is.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

// Each load shows only its own file's items: the labels an earlier load
// added go, and the designed first labels get their design back.
void welcomeForm::clearLists()
{
    // The captions, positions, sizes and auto-size flags each tab's first label is given back
    // before a load.
    struct Design {
        const char *caption;
        double left, top;
        bool autoSize;
    };
    static const Design designs[3] = {{"文字显示1", 240, 360, true}, {"Label1", 240, 480, false}, {"Label1", 240, 240, false}};
    for (int n = 0; n < 3; ++n) {
        listScroll[n]->clear();
        auto &list = databases[n];
        // Only the designed label at index 0 survives; the others are hidden now and deleteLater
        // defers their deletion to the event loop.
        while (list.size() > 1) {
            Label *extra = list.back();
            list.pop_back();
            extra->hide();
            extra->deleteLater();
        }
        Label *first = list.front();
        const Design &d = designs[n];
        first->setFont(designFont(9));
        // With the stored top removed, rowTop reads the widget's own top until the list builder
        // sets one again.
        first->setProperty(topProperty, QVariant());
        setLink(first, QString());
        first->setToolTip(QString());
        first->setCursor(Qt::ArrowCursor);
        // Tab 0's label gets auto-size and a green caption; the other two get a filled background
        // and a fixed width.
        if (d.autoSize) {
            setTextColour(first, 0x80FF80);
            first->setAutoFillBackground(false);
            first->setCaption(QString::fromUtf8(d.caption));
            twips::move(first, d.left, d.top, 825, 255);
            first->setAutoSize(true);
        } else {
            first->setAutoSize(false);
            QPalette pal = first->palette();
            pal.setColor(QPalette::Window, units::fromVbColor(0x8000000F));
            pal.setColor(QPalette::WindowText, units::fromVbColor(0x80000012));
            first->setPalette(pal);
            first->setAutoFillBackground(true);
            first->setCaption(QString::fromUtf8(d.caption));
            twips::move(first, d.left, d.top, 615, 255);
        }
        first->show();
    }
}

void welcomeForm::failLoad(const QString &text, int style, const QString &boxTitle, bool showBox)
{
    // The panel is hidden before the box; close_Click then bumps the generation, stops the ticker
    // and deletes the temp file.
    hide();
    if (showBox)
        msgbox::show(text, style, boxTitle);
    showNewsLink();
    close_Click();
}

void welcomeForm::Start(bool isAuto)
{
    // A load in progress (its download pumps messages) cannot be started again.
    if (m_starting) {
        qCInfo(lcWelcome) << "the news panel is loading already";
        return;
    }
    // The destructor of done clears m_starting on every return path below, the early ones
    // included.
    m_starting = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_starting};
    // close_Click increments m_generation, so comparing against this copy tells whether the panel
    // was closed meanwhile.
    const quint64 generation = ++m_generation;

    // The box is ticked when auto-show is off, matching the inversion autoShow_Click stores.
    autoShow->setChecked(!get_AutoShowWelcome());
    can_Retry = false;
    clearLists();
    loadStr->setCaption(QStringLiteral("正在下载资源..."));

    welcome_Ini_Path = get_Special_Folder(51) + QStringLiteral("dqPlayerWelcome.tmp");
    const QString server = get_Online_Address(Online_Address::News);
    // An empty server leaves the URL empty, which down_Welcome_File reports as a failed transfer.
    welcome_Url = server.isEmpty() ? QString() : server + QStringLiteral("/source/mini/dqPlayerWelcome.php");

    // With isAuto True the missing-network box is left out, but the panel still closes.
    if (!check_Online()) {
        if (!isAuto)
            msgbox::show(noNetwork_Error, msgbox::Critical, error_Title);
        showNewsLink();
        close_Click();
        return;
    }
    const bool fetched = down_Welcome_File();
    // Checked before the result, so a closed panel ends silently even when its download also
    // failed.
    if (generation != m_generation) {
        // The panel was closed while the description came: that load is over.
        del_File_Cmd(welcome_Ini_Path);
        return;
    }
    if (!fetched) {
        // The transfer-failure box shows only for a manual start; the data-error boxes below
        // always show.
        failLoad(QStringLiteral("远程数据传输错误！"), msgbox::Critical, error_Title, !isAuto);
        return;
    }

    loadStr->setCaption(QStringLiteral("分析数据中..."));
    m_ini.load(welcome_Ini_Path);
    const QString version = m_ini.value(QStringLiteral("check"), QStringLiteral("vesion"));
    const QString update = m_ini.value(QStringLiteral("check"), QStringLiteral("update"));
    if (version.isEmpty() || update.isEmpty()) {
        failLoad(QStringLiteral("远程数据错误！"), msgbox::Critical, error_Title, true);
        return;
    }
    // True when the description's version is newer than ours; is_Update_Required then decides
    // between refusing the panel and a warning.
    if (compare_Version(version)) {
        if (is_Update_Required(update)) {
            failLoad(QStringLiteral("您当前的程序与资讯要求匹配版本低，在此版本上以无法提供正确数据加载，请您更新您的程序后在此启用！"),
                     msgbox::Critical, error_Title, true);
            return;
        }
        hide();
        msgbox::show(QStringLiteral("您当前的程序与资讯要求匹配版本低，但是依然可以获取正确数据加载，我们建议您更新的程序以便更好的体验！"),
                     msgbox::Information, QStringLiteral("友情提示"));
        // The panel may have been closed while the warning was up; it then stays hidden.
        if (generation != m_generation)
            return;
        show();
    }

    if (!load_Welcome_Config()) {
        failLoad(QStringLiteral("远程数据错误！"), msgbox::Critical, error_Title, true);
        return;
    }

    loadStr->setCaption(QStringLiteral("加载数据中..."));
    // A list failure keeps the panel open with the retry caption, and can_Retry lets a click on
    // loadStr call Start again.
    if (load_Welcome_Databases()) {
        for (int i = 0; i < 3; ++i) {
            tabButton[i]->setVisible(true);
            FrameDate[i]->setVisible(false);
        }
        FrameDate[0]->setVisible(true);
        loadStr->setVisible(false);
    } else {
        for (int i = 0; i < 3; ++i) {
            tabButton[i]->setVisible(false);
            FrameDate[i]->setVisible(false);
        }
        loadStr->setCaption(QStringLiteral("数据错误，无法加载，请点击重试获取！"));
        loadStr->setVisible(true);
        can_Retry = true;
    }
    show();
    set_Window_Top(this, true);
}

bool welcomeForm::down_Welcome_File()
{
    // No news server in the settings: nothing to fetch, a failed transfer.
    if (welcome_Url.isEmpty()) {
        qCInfo(lcWelcome) << "no news server configured";
        return false;
    }
    net::deleteUrlCacheEntry(welcome_Url);
    // An unwritable temp folder fails the transfer before any file is touched.
    if (!check_Folder_Write(get_Special_Folder(51)))
        return false;
    del_File_Cmd(welcome_Ini_Path);
    const quint64 generation = m_generation;
    // Pending events, a close included, run here; a close makes the generation differ and the
    // fetch is never begun.
    QCoreApplication::processEvents();
    if (generation != m_generation)
        return false;
    // A server that never answers, or drips a byte now and then, ends here:
    // the panel is shown or refused within this time, and closing it ends
    // the fetch at once.
    net::Scope scope(g_descriptionDeadlineMs > 0 ? g_descriptionDeadlineMs : descriptionDeadlineMs);
    // m_fetch is a QPointer, so close_Click can stop this scope and sees null once the scope is
    // gone after the return.
    m_fetch = &scope;
    return net::downloadToFile(welcome_Url, welcome_Ini_Path, net::Use::Ini);
}

bool welcomeForm::load_Welcome_Config()
{
    const QString cfg = QStringLiteral("config");
    const QString titleText = m_ini.value(cfg, QStringLiteral("title"));
    const QString providerText = m_ini.value(cfg, QStringLiteral("provider"));
    const QString providerLink = m_ini.value(cfg, QStringLiteral("providerLink"));
    if (titleText.isEmpty() || providerText.isEmpty() || providerLink.isEmpty())
        return false;
    // The title grows with its text up to the close button; a longer one
    // ends in an ellipsis and shows whole as the title's tooltip.
    const int room = close->x() - title->x() - 4;
    // For example, with 200 pixels of room a longer title is cut to fit and ends in "…".
    const QString shownTitle = title->fontMetrics().elidedText(titleText, Qt::ElideRight, room);
    title->setCaption(shownTitle);
    // A tooltip is set only when the shown title was shortened.
    title->setToolTip(shownTitle == titleText ? QString() : plainToolTip(titleText));
    provider->setCaption(providerText);
    setLink(provider, providerLink);

    for (int i = 0; i < 3; ++i) {
        const QString caption = m_ini.value(cfg, QStringLiteral("buttonStr%1").arg(i));
        tabButton[i]->setCaption(caption);
        // The caption is set before the check, so an empty one blanks its button; any empty
        // buttonStr fails the whole configuration.
        if (caption.isEmpty())
            return false;
        const QString back = m_ini.value(cfg, QStringLiteral("databaseFrame_BackColor"));
        // 32768 is 0x008000; a given value must parse and lie in 0..0xFFFFFF. Every frame reads
        // the same key, so all three share one colour.
        int colour = 32768;
        if (!back.isEmpty() && (!read_Whole_Number(back, colour) || colour < 0 || colour > 0xFFFFFF))
            return false;
        FrameDate[i]->setBackColor(units::fromVbColor(quint32(colour)));
    }

    // The list style is taken as text here and converted where the lists
    // use it, so a bad value fails the list stage, not the whole panel.
    auto orDefault = [this, &cfg](const char *key, const QString &fallback) {
        const QString v = m_ini.value(cfg, QString::fromLatin1(key));
        return v.isEmpty() ? fallback : v;
    };
    list_Color = orDefault("databaseStr_Color", QString::number(0x80FF80));
    list_Font = orDefault("databaseStr_Font", QStringLiteral("Arial"));
    list_FontSize = orDefault("databaseStr_FontSize", QStringLiteral("9"));
    list_Interval = orDefault("databaseStr_Interval", QStringLiteral("100"));

    const QString ads = QStringLiteral("Advertising");
    int count = 0;
    // A missing or non-numeric AdvertisingNumbers fails the configuration; zero means no
    // advertising.
    if (!read_Whole_Number(m_ini.value(ads, QStringLiteral("AdvertisingNumbers")), count))
        return false;
    welcome_Ad_List.clear();
    if (count != 0) {
        static const QString separator = QStringLiteral("|■|");
        QString joined;
        // At most 50 pairs are read; a negative count reads none, leaving the list empty and so
        // unusable.
        for (int k = 0; k < qMin(count, maxAdvertisements); ++k)
            joined += m_ini.value(ads, QStringLiteral("index_%1_Str").arg(k)) + separator
                + m_ini.value(ads, QStringLiteral("index_%1_Link").arg(k)) + separator;
        // The joined text ends in a separator, so split yields 2*count+1 items with an empty last
        // one; one ad gives ["text", "link", ""].
        welcome_Ad_List = joined.split(separator);
    }
    // Unusable means fewer than three items, or a single ad whose text and link are both empty;
    // the built-in text then shows without a link.
    const bool unusable = welcome_Ad_List.size() < 3
        || (welcome_Ad_List.size() == 3 && welcome_Ad_List[0].isEmpty() && welcome_Ad_List[1].isEmpty());
    if (unusable) {
        welcome_Ad_List.clear();
        Advertising->setCaption(builtInAdvertising());
        setLink(Advertising, QString());
    } else {
        Advertising->setCaption(welcome_Ad_List[0]);
        setLink(Advertising, welcome_Ad_List[1]);
        // ad_Index always points at a text item (even index); its link sits at ad_Index + 1.
        ad_Index = 0;
        ad_Tick = 0;
    }
    Advertising->setToolTip(QString());
    ad_Pass_Done = false;
    // The ticker restarts on each successful configuration, and close_Click stops it.
    Timer1->start();
    return true;
}

bool welcomeForm::load_Welcome_Databases()
{
    const QString section = QStringLiteral("databases");
    for (int n = 0; n < 3; ++n) {
        int count = 0;
        // A missing count fails the lists; zero or less leaves that tab with only its designed
        // label.
        if (!read_Whole_Number(m_ini.value(section, QStringLiteral("databases_%1_Ubound").arg(n)), count))
            return false;
        if (count <= 0)
            continue;
        int colour = 0, interval = 0;
        double points = 0;
        // The style is checked only for a tab with items, so a bad value fails this stage and
        // offers a retry.
        if (!read_Whole_Number(list_Color, colour) || colour < 0 || colour > 0xFFFFFF
            || !read_Decimal_Number(list_FontSize, points) || points < 6 || points > 72
            || !read_Whole_Number(list_Interval, interval))
            return false;
        QFont font(list_Font);
        font.setPointSizeF(points);
        auto &list = databases[n];
        // Every tab's row spacing derives from tab 0's first label.
        Label *const anchor = databases[0].front();
        for (int j = 0; j < qMin(count, maxListItems); ++j) {
            Label *label;
            if (j == 0) {
                label = list.front();
                // Tab 0's first row starts at the interval; the other tabs copy that top. If tab 0
                // had no items, rowTop falls back to the widget's top.
                setRowTop(label, n == 0 ? double(interval) : rowTop(anchor));
            } else {
                label = new Label(FrameDate[n]);
                label->setObjectName(QStringLiteral("databases_%1(%2)").arg(n).arg(j));
                list.push_back(label);
                const double t = rowTop(anchor);
                const double h = twips::height(anchor);
                // With t = 100 and h = 255, row 1 sits at 200 + 255 = 455 and row 2 at 300 + 510 =
                // 810, so rows step by t + h.
                setRowTop(label, (j + 1) * t + j * h);
                connect(label, &Label::clicked, this, [this, n, j] { databases_Click(n, j); });
            }
            const QString text = m_ini.value(section, QStringLiteral("databases_%1_%2_Str").arg(n).arg(j));
            twips::setLeft(label, 0);
            label->setCaption(text);
            label->setToolTip(plainToolTip(text));
            setLink(label, m_ini.value(section, QStringLiteral("databases_%1_%2_Link").arg(n).arg(j)));
            label->setVisible(true);
            // The hand cursor is copied from the main window's play button.
            label->setCursor(forms::get<Main>()->playButton->cursor());
            setTextColour(label, quint32(colour));
            label->setAutoFillBackground(false);
            label->setFont(font);
            label->setAutoSize(true);
            // The first row is resized here before later rows read the anchor's height for their
            // spacing.
            label->adjustSize();
            label->update();
        }
        // The rows below the frame's edge are reached by scrolling; the last
        // one ends as far above the bottom as the first starts below the top.
        listScroll[n]->setRows(std::vector<QWidget *>(list.begin(), list.end()),
                               units::twipsToPixels(rowTop(list.front())));
    }
    return true;
}

void welcomeForm::setDescriptionDeadline(int ms)
{
    g_descriptionDeadlineMs = ms;
}

void welcomeForm::close_Click()
{
    // A load waiting for its description ends here and shows nothing.
    ++m_generation;
    if (m_fetch)
        m_fetch->stop();
    hide();
    Timer1->stop();
    welcome_Ad_List.clear();
    showNewsLink();
    // Each close deletes the temp description, whether or not a load ran.
    del_File_Cmd(welcome_Ini_Path);
}

void welcomeForm::autoShow_Click()
{
    // The box reads "don't open at start": ticked stores "0".
    save_AutoShowWelcome(autoShow->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

void welcomeForm::provider_Click()
{
    openOutsideLink(linkOf(provider));
}

void welcomeForm::Advertising_Click()
{
    const QString link = linkOf(Advertising);
    if (!link.isEmpty())
        openOutsideLink(link);
}

void welcomeForm::databases_Click(int frame, int index)
{
    // Out-of-range frames or rows are ignored instead of indexing past a list.
    if (frame < 0 || frame > 2 || index < 0 || size_t(index) >= databases[frame].size())
        return;
    openOutsideLink(linkOf(databases[frame][size_t(index)]));
}

void welcomeForm::loadStr_Click()
{
    // Retry works only after the list stage failed; otherwise the click does nothing.
    if (can_Retry)
        Start(false);
}

void welcomeForm::keyPressEvent(QKeyEvent *e)
{
    // The visible tab's scroller sees keys first; keys it leaves go to Form.
    for (int i = 0; i < 3; ++i)
        if (FrameDate[i]->isVisible() && listScroll[i]->key(e))
            return;
    Form::keyPressEvent(e);
}

void welcomeForm::tabButton_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    for (PictureBox *f : FrameDate)
        f->setVisible(false);
    FrameDate[index]->setVisible(true);
}

void welcomeForm::placeAdvertising(double left)
{
    // The exact twips left is kept here, so each tick steps from it and not from the snapped pixel
    // position.
    m_adLeft = left;
    twips::setLeft(Advertising, left);
}

void welcomeForm::showAdvertisement(int index)
{
    ad_Index = index;
    // QStringList::value gives an empty string out of range, so an empty list shows no caption and
    // no link.
    Advertising->setCaption(welcome_Ad_List.value(index));
    setLink(Advertising, welcome_Ad_List.value(index + 1));
}

void welcomeForm::Timer1_Timer()
{
    auto advance = [this] {
        // size/2 ignores the trailing empty item; with three ads the texts sit at 0, 2 and 4, and
        // from 4 the step to 6 reaches 6, so it wraps to 0.
        const int count = int(welcome_Ad_List.size() / 2);
        if (count >= 2)
            showAdvertisement(ad_Index + 2 >= count * 2 ? 0 : ad_Index + 2);
        else if (count == 1)
            showAdvertisement(0);
    };
    const double width = twips::width(Advertising);
    // A caption wider than its box scrolls left until its left edge passes -(width + 100), then
    // restarts 100 twips right of the box showing the next ad.
    if (width > twips::width(AdvertisingBOX)) {
        if (!ad_Pass_Done) {
            placeAdvertising(m_adLeft - 50);
            if (m_adLeft <= -(width + 100))
                ad_Pass_Done = true;
        } else {
            placeAdvertising(twips::width(AdvertisingBOX) + 100);
            ad_Pass_Done = false;
            advance();
        }
    } else {
        // A caption that fits stays at the left and is replaced every 50 ticks.
        placeAdvertising(0);
        if (++ad_Tick >= 50) {
            advance();
            ad_Tick = 0;
        }
    }
}
