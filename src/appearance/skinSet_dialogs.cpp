// The dialogs and secondary windows: one family of steps (standard title
// bar, extra pictures, hand cursor with the close image first, extra layout)
// applied to each window with its own table.
#include "appearance/skinFamily.h"
#include "appearance/skinSet.h"

#include "appearance/skin.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "lyrics/doLrcForm.h"
#include "platform/units.h"
#include "playback/Main.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/playInfo_Form.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>

using namespace skinFamily;

namespace {

// Reads the main window's open-file picture at the time of each call, so the windows that borrow
// it all show whatever picture the main window holds when they are skinned.
QImage mainOpenFilePicture()
{
    return forms::get<Main>()->openFile_Button->picture();
}

// The playlist's scrollbar pictures and track colour on a window's own
// scrollbar. The playlist window is skinned before any window that asks.
void copyScrollbar(QWidget *P1, QWidget *P2, QWidget *P3, QWidget *P4)
{
    playList_Form *list = forms::get<playList_Form>();
    copyPicture(P1, pictureOf(list->P1), QStringLiteral("playList_Form.P1"));
    copyPicture(P2, pictureOf(list->P2), QStringLiteral("playList_Form.P2"));
    copyPicture(P3, pictureOf(list->P3), QStringLiteral("playList_Form.P3"));
    // The fourth part takes only the playlist scrollbar's track colour, not a picture.
    setBackColour(P4, backColourOf(list->P4));
}

// The family for a window known only by its form and control names.
struct Named {
    // Null when no loaded window has the name; each procedure that uses Named returns early in
    // that case, before looking up any control.
    Form *form;
    QWidget *operator()(const QString &name) const { return control(form, name); }
    QWidget *operator()(const char *name) const { return control(form, QLatin1String(name)); }
};

// Finds the window once; every later w("name") call then searches only within that window's
// controls.
Named named(const char *formName)
{
    return {form(QLatin1String(formName))};
}

// Search windows: the title bar, the playlist's scrollbar, the hand on close.
void searchWindow(const char *formName)
{
    const Named w = named(formName);
    if (!w.form)
        return;
    // The design background's name is the window's name plus "_BG", for example
    // "search_Song_Internet_Form_BG".
    designBackground(w.form, QLatin1String(formName) + QLatin1String("_BG"));
    standardTitleBar(w("title_ICO"), w("title"), w("close"));
    copyScrollbar(w("P1"), w("P2"), w("P3"), w("P4"));
    handCursor({w("close")});
}

void frameWithoutBorder(QWidget *frame, const QColor &back)
{
    // A group box loses its caption and border, and a plain frame loses its frame shape. Any other
    // widget only takes the back colour, which all of them get below.
    if (auto *box = qobject_cast<QGroupBox *>(frame)) {
        box->setTitle(QString());
        box->setFlat(true);
    } else if (auto *f = qobject_cast<QFrame *>(frame)) {
        f->setFrameShape(QFrame::NoFrame);
    }
    setBackColour(frame, back);
}

} // namespace

void skin_Set_welcomeForm()
{
    const Named w = named("welcomeForm");
    if (!w.form)
        return;
    designBackground(w.form, QStringLiteral("welcomeForm_BG"));
    standardTitleBar(w("title_ICO"), w("title"), w("close"));
    handCursor({w("close"), w("provider"), w("Advertising"), w("loadStr")});

    // Three tabs in a row 100 twips apart; their frames on one place below.
    const double width = w.form->Width();
    const double height = w.form->Height();
    QWidget *previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        QWidget *tab = w(QStringLiteral("tabButton(%1)").arg(i));
        QWidget *frame = w(QStringLiteral("FrameDate(%1)").arg(i));
        if (tab) {
            // Each tab starts 100 twips after the one before it. With width 1400, the tabs sit at
            // 240, 1740 and 3240. If a tab is missing, previous becomes null and the next tab
            // starts again at 240.
            twips::setLeft(tab, previous ? twips::left(previous) + 100 + twips::width(previous) : 240);
            twips::setWidth(tab, 1400);
            twips::setTop(tab, 600);
            twips::setHeight(tab, 495);
        }
        if (frame) {
            twips::setLeft(frame, 240);
            // The frame keeps the same margin on both sides: a window 9000 twips wide gives a
            // frame 9000 - 480 = 8520 wide.
            twips::setWidth(frame, width - 2 * twips::left(frame));
            // The frame only goes below its tab when the tab exists; otherwise it keeps its loaded
            // top.
            if (tab)
                twips::setTop(frame, twips::top(tab) + twips::height(tab) + 50);
            // The frame stops the same distance from the bottom as its top, less 100 more twips.
            // With a tab at 600 and height 495, the top is 1145, and a window 6000 twips high
            // gives 6000 - 2290 - 100 = 3610.
            twips::setHeight(frame, height - 2 * twips::top(frame) - 100);
            frameWithoutBorder(frame, units::fromVbColor(0x004000));
            // All three frames share one place, so only the first stays visible at the start.
            if (i != 0)
                frame->setVisible(false);
        }
        previous = tab;
    }
}

void skin_Set_playSetForm()
{
    const Named w = named("playSetForm");
    if (!w.form)
        return;
    standardTitleBar(w("title_ICO"), w("title"), w("close"));
    // All three path pickers wear the main window's open-file picture and get the hand cursor with
    // the close image.
    const QStringList pickers = {"save_Lrc_Path_Image", "save_PlayList_Path_Image", "save_PlayCache_Path_Image"};
    for (const QString &name : pickers)
        copyPicture(w(name), mainOpenFilePicture(), QStringLiteral("openFile_Button"));
    handCursor({w("close"), w("playSet_Resume"), w(pickers[0]), w(pickers[1]), w(pickers[2])});
}

void skin_Set_aboutForm()
{
    // The about dialog keeps its own title bar: only the two pictures change.
    const Named w = named("aboutForm");
    if (!w.form)
        return;
    Main *m = forms::get<Main>();
    copyPicture(w("title_ICO"), m->title_ICO->picture(), QStringLiteral("title_ICO"));
    copyPicture(w("close"), m->closeButton->picture(), QStringLiteral("closeButton"));
    handCursor({w("close")});
}

void skin_Set_listControl_Form()
{
    listControl_Form *f = forms::get<listControl_Form>();
    designBackground(f, QStringLiteral("listControl_Form_BG"));
    standardTitleBar(f->title_ICO, f->title, f->close);
    handCursor({f->close});
}

void skin_Set_playInfo_Form()
{
    playInfo_Form *f = forms::get<playInfo_Form>();
    standardTitleBar(f->title_ICO, f->title, f->close);
    copyPicture(f->openLrcFile, mainOpenFilePicture(), QStringLiteral("openFile_Button"));
    handCursor({f->close, f->openLrcFile});
}

void skin_Set_doLrcForm()
{
    doLrcForm *f = forms::get<doLrcForm>();
    designBackground(f, QStringLiteral("doLrcForm_BG"));
    // The editor's tool images and its no-lyrics hint wear their own design
    // pictures; the hint's picture carries its words.
    const QStringList tools = {"list_Load", "openFile_Button", "addTime_Label_Button",
                               "delTime_Label_Button", "save_Button", "anotherSave_Button"};
    // Pairs index for index with tools: the loop gives each of the six images the design picture
    // of the same name.
    const QList<Image *> toolImages = {f->list_Load, f->openFile_Button, f->addTime_Label_Button,
                                       f->delTime_Label_Button, f->save_Button, f->anotherSave_Button};
    for (int i = 0; i < tools.size(); ++i)
        copyPicture(toolImages[i], skin::picture(tools[i]), tools[i]);
    const QImage hint = skin::picture(QStringLiteral("no_Lrc_Clew"));
    // Without a design picture for the hint, the hint keeps its loaded look and its words stay
    // visible.
    if (!hint.isNull()) {
        copyPicture(f->no_Lrc_Clew, hint, QStringLiteral("no_Lrc_Clew"));
        // Only the hint's direct child labels are hidden, because the copied picture already shows
        // their words.
        for (QLabel *words : f->no_Lrc_Clew->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            words->hide();
    }

    standardTitleBar(f->title_ICO, f->title, f->close);
    // Needs the playlist window to be skinned first, because its scrollbar pictures are the ones
    // copied here.
    copyScrollbar(f->P1, f->P2, f->P3, f->P4);
    // The close image comes first, then the six tool images, in the same order as the design
    // names.
    QList<QWidget *> hands = {f->close};
    for (Image *tool : toolImages)
        hands << tool;
    handCursor(hands);
}

void skin_Set_check_SoundDriver_Form()
{
    check_SoundDriver_Form *f = forms::get<check_SoundDriver_Form>();
    standardTitleBar(f->title_ICO, f->title, f->close);
    handCursor({f->close});
}

void skin_Set_search_Lrc_Internet_Form()
{
    // Both search windows run the same steps and differ only in the name they are found by.
    searchWindow("search_Lrc_Internet_Form");
}

void skin_Set_search_Song_Internet_Form()
{
    searchWindow("search_Song_Internet_Form");
}

void skin_Set_another_PlayInfo_Form()
{
    another_PlayInfo_Form *f = forms::get<another_PlayInfo_Form>();
    designBackground(f, QStringLiteral("another_PlayInfo_Form_BG"));
    standardTitleBar(f->title_ICO, f->title, f->close);
    handCursor({f->close});
}
