/*
 * Builds the about dialog from twip coordinates, shows the two mail links from the online settings
 * file, and ties showing and hiding to window holds. open releases any hold this dialog still has,
 * holds the windows its opener stands for, records the opener in hand, reloads the links and shows
 * the dialog. close_Click releases the hold that hand names and hides the dialog. Query-unload is
 * always cancelled, so closing only hides the dialog.
 */
#include "appearance/aboutForm.h"

#include "appearance/playSetForm.h"
#include "appearance/skin.h"
#include "core/fileShell.h"
#include "core/formDrag.h"
#include "core/onlineSettings.h"
#include "core/playSetRules.h"
#include "core/windowHold.h"
#include "platform/profile.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playlist/playList_Form.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAbout, "dq.appearance.about")

namespace {

// Sizes in twips: 607 turns them into pixels for the fixed size, and 628 puts the close button at
// 8595 - 300 - 100 = 8195, leaving a 100-twip margin on the right.
constexpr double kFormWidth = 8595;
constexpr double kFormHeight = 5700;
constexpr int kKeyF12 = 123;

Label *label(QWidget *parent, const char *name, const QString &caption, double left, double top, double width,
             double height)
{
    auto *l = new Label(parent);
    l->setObjectName(QLatin1String(name));
    l->setCaption(caption);
    twips::move(l, left, top, width, height);
    return l;
}

QPlainTextEdit *textBox(QWidget *parent, const char *name, const QString &text, double left, double top, double width,
                        double height)
{
    auto *t = new QPlainTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setReadOnly(true);
    t->setPlainText(text);
    twips::move(t, left, top, width, height);
    return t;
}

// Each link starts hidden with an empty caption; load_Mail_Links gives it its text and decides
// whether it shows.
Label *mailLink(QWidget *parent, const char *name, double left, double top)
{
    Label *l = label(parent, name, QString(), left, top, 3900, 255);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(pal);
    skin::setHandCursor(l);
    l->setVisible(false);
    return l;
}

} // namespace

aboutForm::aboutForm()
{
    setObjectName(QStringLiteral("aboutForm"));
    setWindowTitle(QStringLiteral("关于"));
    window::makeSkinWindow(this);
    TakesFocusOnShow = true;
    KeyPreview = true;
    setFixedSize(units::twipsToPixels(kFormWidth), units::twipsToPixels(kFormHeight));
    setPicture(skin::windowBackground(QStringLiteral("aboutForm_BG")), true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    setPalette(pal);

    title_ICO = new Image(this);
    title_ICO->setObjectName(QStringLiteral("title_ICO"));
    title_ICO->setStretch(true);
    title_ICO->setPicture(skin::picture(QStringLiteral("title_ICO")));
    twips::move(title_ICO, 100, 50, 300, 300);
    title = label(this, "title", QStringLiteral("青禾乐匣 2011"), 500, 60, 4500, 330);
    QFont titleFont(QStringLiteral("微软雅黑"));
    titleFont.setPointSizeF(14.25);
    title->setFont(titleFont);
    close = new Image(this);
    close->setObjectName(QStringLiteral("close"));
    close->setStretch(true);
    close->setPicture(skin::picture(QStringLiteral("closeButton")));
    close->setToolTipText(QStringLiteral("退出(Esc)"));
    skin::setHandCursor(close);
    twips::move(close, kFormWidth - 300 - 100, 50, 300, 300);

    Image2 = new Image(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setStretch(true);
    Image2->setPicture(skin::picture(QStringLiteral("Image2")));
    twips::move(Image2, 360, 600, 450, 450);
    vesion = label(this, "vesion", QStringLiteral("版本："), 960, 600, 3600, 255);
    Translate = label(this, "Translate", QStringLiteral("语言翻译：Google"), 4680, 600, 3600, 255);
    system_Support = label(this, "system_Support",
                           QStringLiteral("系统支持：Windows 2003 | XP | NT | VISTA | WIN7"), 960, 900, 7320, 255);
    information = textBox(this, "information", QString(), 360, 1320, 7875, 1575);
    announce = textBox(this, "announce", QString(), 360, 3000, 7875, 1815);
    contact_Mail = mailLink(this, "contact_Mail", 360, 5040);
    cooperation_Mail = mailLink(this, "cooperation_Mail", 4335, 5040);

    // controls -> this window
    connect(close, &Image::clicked, this, &aboutForm::close_Click);
    // Each lambda passes its own label, so one handler serves both links and sends to the caption
    // shown.
    connect(contact_Mail, &Label::clicked, this, [this] { mail_Click(contact_Mail); });
    connect(cooperation_Mail, &Label::clicked, this, [this] { mail_Click(cooperation_Mail); });
    // dragging by the background, title, title icon and the credit line
    formDrag::attach(this, {this, title, title_ICO, Translate});
}

void aboutForm::Form_Load()
{
    // The colour-keyed shape is applied only when a background picture was loaded.
    if (!picture().isNull())
        window::applyColourKey(this, picture());
    // Centred on the screen, as the settings dialog is; it has no owner to
    // centre on.
    if (const QRect area = window::workArea(); !area.isEmpty())
        move(area.center() - rect().center());
    load_Mail_Links();
}

void aboutForm::load_Mail_Links()
{
    // Both addresses come from the same settings file, reread on every call.
    const QString file = online_Ini_File();
    const struct {
        Label *link;
        const char *key;
    } links[] = {{contact_Mail, "contactMail"}, {cooperation_Mail, "cooperationMail"}};
    for (const auto &l : links) {
        const QString address =
            profile::getString(QStringLiteral("identity"), QLatin1String(l.key), QString(), file).trimmed();
        // A value written as a link ("mailto:...") shows as its address.
        const QString plain = mail_Address(address);
        const bool usable = !plain.isEmpty();
        // An empty value hides its link without a warning; only a value that is present but not a
        // plain address is logged.
        if (!address.isEmpty() && !usable)
            qCWarning(lcAbout) << "mail address" << l.key << "is not a plain address; its link stays hidden";
        l.link->setCaption(plain);
        l.link->setVisible(usable);
    }
}

void aboutForm::mail_Click(const Label *link)
{
    send_Mail(link->caption());
}

void aboutForm::open(const QString &opener)
{
    // The dialog holds its opener's windows until it closes; a hold left by
    // an earlier opening whose hand named no windows goes now.
    windowHold::releaseAll(this);
    // "playset" is matched in any letter case; every other opener, an empty one included, holds
    // the playlist and the main window.
    if (opener.compare(QLatin1String("playset"), Qt::CaseInsensitive) == 0)
        windowHold::hold(this, {forms::get<playSetForm>()});
    else
        windowHold::hold(this, {forms::get<playList_Form>(), forms::get<Main>()});
    hand = opener;
    // The addresses are reread at each opening, so an edited settings file shows without a
    // restart.
    load_Mail_Links();
    show();
    raise();
    activateWindow();
}

void aboutForm::close_Click()
{
    // Upper-casing makes the match case-insensitive. Any other hand releases nothing here, and its
    // hold stays until the next open calls releaseAll.
    const QString who = hand.toUpper();
    if (who == QLatin1String("MAIN") || who == QLatin1String("PLAYLIST_FORM"))
        windowHold::release(this, {forms::get<playList_Form>(), forms::get<Main>()});
    else if (who == QLatin1String("PLAYSET"))
        windowHold::release(this, {forms::get<playSetForm>()});
    setVisible(false);
}

void aboutForm::Form_QueryUnload(bool &cancel, int)
{
    // Always cancelled: unloading the dialog becomes a close that releases the holds and hides it.
    cancel = true;
    close_Click();
}

void aboutForm::Form_KeyUp(int &keyCode, int)
{
    // A key-up of kKeyF12 closes the dialog, the same way the close button does.
    if (keyCode == kKeyF12)
        close_Click();
}

void open_About_Form(const QString &hand)
{
    forms::get<aboutForm>()->open(hand);
}

void about_Menu_Click()
{
    // The settings dialog is used only if it already exists; the null check covers the case where
    // it has not been made, and then the main window is the opener.
    const playSetForm *dialog = forms::existing<playSetForm>();
    open_About_Form(dialog && dialog->isVisible() ? QStringLiteral("playset") : QStringLiteral("main"));
}
