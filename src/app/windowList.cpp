#include "app/windowList.h"

#include "app/engineLinks.h"
#include "appearance/Language_Set.h"
#include "appearance/aboutForm.h"
#include "appearance/language_Set_Table.h"
#include "appearance/language_Set_Windows.h"
#include "appearance/language_Set_Main.h"
#include "appearance/language_Set_another_PlayInfo_Form.h"
#include "appearance/language_Set_lrcForm.h"
#include "appearance/language_Set_playList_Form.h"
#include "appearance/lrcFont.h"
#include "appearance/playSetForm.h"
#include "appearance/skinSet.h"
#include "core/Form.h"
#include "core/formLinks.h"
#include "core/setControl.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "online/search_Lrc_Internet_Form.h"
#include "online/search_Song_Internet_Form.h"
#include "online/welcomeForm.h"
#include "playback/Main.h"
#include "playback/MenuForm.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "engine/player.h"
#include "engine/trackSideEffects.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

Q_LOGGING_CATEGORY(lcWindowList, "dq.app.windows")

namespace {

using Procedure = void (*)();

struct Entry {
    int skinStep;        // place in the skin pass, 0 when not in it
    Procedure skin;      // none: the window has nothing to skin
    int languageStep;    // place in the language pass, 0 when the window has no texts of its own
    Procedure language;
    const char *name;    // the window's class name, by which the text procedures reach it
    QWidget *(*get)();
    bool (*loaded)();
};

template <class T>
bool loaded()
{
    return forms::isLoaded<T>();
}

template <class T>
QWidget *instance()
{
    return forms::get<T>();
}

template <class T>
Entry row(int skinStep, Procedure skin, int languageStep, Procedure language)
{
    return {skinStep,   skin, languageStep, language, T::staticMetaObject.className(), &instance<T>,
            &loaded<T>};
}

// The steps are the windows' places in the two passes (and so the order in
// which windows existing at a pass are dressed), so a window added later
// takes its place by its numbers alone:
//   skin:     Main, welcomeForm, miniForm, playList_Form, playSetForm, aboutForm,
//             listControl_Form, playInfo_Form, doLrcForm, check_SoundDriver_Form,
//             search_Lrc_Internet_Form, search_Song_Internet_Form,
//             another_PlayInfo_Form, VideoScreen_Form
//   language: Main, miniForm, playList_Form, listControl_Form, aboutForm,
//             playSetForm, lrcForm, playInfo_Form, doLrcForm, MenuForm,
//             check_SoundDriver_Form, search_Lrc_Internet_Form,
//             another_PlayInfo_Form, VideoScreen_Form
const std::vector<Entry> &entries()
{
    static const std::vector<Entry> list = {
        //   window                          skin  skin procedure                      language  text procedure
        row<Main>(                          1,   skin_Set_Main,                       1,       language_Set_Main),
        row<welcomeForm>(                   2,   skin_Set_welcomeForm,                0,       nullptr),
        row<miniForm>(                      3,   skin_Set_miniForm,                   2,       language_Set_miniForm),
        row<playList_Form>(                 4,   skin_Set_playList_Form,              3,       language_Set_playList_Form),
        row<playSetForm>(                   5,   skin_Set_playSetForm,                6,       language_Set_playSetForm),
        row<aboutForm>(                     6,   skin_Set_aboutForm,                  5,       language_Set_aboutForm),
        row<listControl_Form>(              7,   skin_Set_listControl_Form,           4,       language_Set_listControl_Form),
        row<lrcForm>(                       0,   nullptr,                             7,       language_Set_lrcForm),
        row<playInfo_Form>(                 8,   skin_Set_playInfo_Form,              8,       language_Set_playInfo_Form),
        row<doLrcForm>(                     9,   skin_Set_doLrcForm,                  9,       language_Set_doLrcForm),
        row<MenuForm>(                      0,   nullptr,                            10,       language_Set_MenuForm),
        row<check_SoundDriver_Form>(       10,   skin_Set_check_SoundDriver_Form,    11,       language_Set_check_SoundDriver_Form),
        row<search_Lrc_Internet_Form>(     11,   skin_Set_search_Lrc_Internet_Form,  12,       language_Set_search_Lrc_Internet_Form),
        row<search_Song_Internet_Form>(    12,   skin_Set_search_Song_Internet_Form,  0,       nullptr),
        row<another_PlayInfo_Form>(        13,   skin_Set_another_PlayInfo_Form,     13,       language_Set_another_PlayInfo_Form),
        row<VideoScreen_Form>(             14,   skin_Set_VideoScreen_Form,          14,       language_Set_VideoScreen_Form),
    };
    return list;
}

std::vector<const Entry *> inOrder(int Entry::*step)
{
    std::vector<const Entry *> out;
    for (const Entry &e : entries())
        if (e.*step > 0)
            out.push_back(&e);
    std::stable_sort(out.begin(), out.end(), [step](const Entry *a, const Entry *b) { return a->*step < b->*step; });
    return out;
}

// Whether the skin and the texts have been put on the windows once: a window
// that comes to life afterwards takes them at its creation.
bool skinApplied = false;
bool languageApplied = false;

const Entry *entryOf(const Form *form)
{
    const char *className = form->metaObject()->className();
    for (const Entry &e : entries())
        if (std::strcmp(e.name, className) == 0)
            return &e;
    return nullptr;
}

// A failing step is logged and the rest goes on: a window left partly
// unskinned is better than a start-up that stops behind the splash.
void skin(const Entry &e)
{
    if (!e.skin)
        return;
    try {
        e.skin();
    } catch (const std::exception &error) {
        qCWarning(lcWindowList) << "skin step" << e.skinStep << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcWindowList) << "skin step" << e.skinStep << "failed";
    }
}

void translate(const Entry &e)
{
    if (e.language)
        e.language();
    // With no lyrics loaded the shown line is the no-lyrics message, which
    // must come in the new language. A hidden label alone does not mean
    // that: the strip's label is hidden too while the user keeps the
    // desktop lyrics off, and the loaded lines must stay then.
    if (std::strcmp(e.name, lrcForm::staticMetaObject.className()) == 0) {
        lrcForm *lrc = forms::get<lrcForm>();
        if (lrc->lrc_Text && lrc->lrc_Text->isHidden() && !lrc->isOK)
            lrc->lrc_Str = lrc->lrc_LrcShow;
    }
}

// A window created after the passes ran is dressed as the passes would have
// dressed it. The windows it touches itself come to life dressed too.
void dress(Form *form)
{
    const Entry *e = entryOf(form);
    if (!e)
        return;
    qCDebug(lcWindowList) << "dressing" << e->name;
    dress_Other_Lrc_Line(form);
    if (skinApplied && e->skinStep > 0)
        skin(*e);
    if (languageApplied && e->languageStep > 0)
        translate(*e);
}

void installDressing()
{
    if (!forms::creationHook())
        forms::creationHook() = &dress;
}

// Runs `step` over the loaded windows in the pass order given by `place`.
// A step may bring a window to life that the pass had passed already (or
// whose turn comes before it was created): the dressing at creation only
// starts once the pass is over, so such a window is caught up afterwards.
void overLoaded(int Entry::*place, bool &applied, void (*step)(const Entry &))
{
    installDressing();
    applied = false;
    std::vector<const Entry *> done;
    for (const Entry *e : inOrder(place)) {
        if (!e->loaded())
            continue;
        step(*e);
        done.push_back(e);
    }
    for (const Entry *e : inOrder(place))
        if (e->loaded() && std::find(done.begin(), done.end(), e) == done.end())
            step(*e);
    applied = true;
}

} // namespace

void skin_Set_All()
{
    overLoaded(&Entry::skinStep, skinApplied, &skin);
}

void language_Set_All()
{
    language_Set_Public();
    // The settings dialog's previews take the language's text, over the
    // title start-up gave them, whether the dialog exists now or later.
    lrcPreview::keptText().clear();
    overLoaded(&Entry::languageStep, languageApplied, &translate);
    load_File_Info(nowPlay_File);
}

namespace windowList {

void install()
{
    engineLinks::install();
    installDressing();
    // Tests may have attached windows of their own.
    // F12 in the main window or the playlist: the shortcut has disabled both.
    if (!formLinks::hasAboutForm())
        formLinks::attachAboutForm([](const QString &hand) { forms::get<aboutForm>()->open(hand); });
    if (!formLinks::hasMiniForm())
        formLinks::attachMiniForm([] { return static_cast<QWidget *>(forms::get<miniForm>()); });
    if (!formLinks::hasMenus()) {
        formLinks::attachMenus(
            [](const QPoint &at) {
                MenuForm *menus = forms::get<MenuForm>();
                menus->PopupMenu(menus->menu, at);
            },
            [](const QPoint &at) {
                MenuForm *menus = forms::get<MenuForm>();
                menus->PopupMenu(menus->playlist_Menu, at);
            });
    }
    if (!setControl::languagePass())
        setControl::languagePass() = language_Set_All;
    // A saved lyrics font that cannot be read gives way to the default on
    // the font's working copy, whether or not the settings dialog exists yet.
    if (!setControl::links().applyDefaultPreviewFont)
        setControl::links().applyDefaultPreviewFont = &apply_Default_Lrc_Preview;
    textTable::setFormSource([](const QString &name) -> QWidget * {
        for (const Entry &e : entries())
            if (name == QLatin1String(e.name))
                return e.get();
        return nullptr;
    });
}

QStringList languagePassWindows()
{
    QStringList out;
    for (const Entry *e : inOrder(&Entry::languageStep))
        if (e->language)
            out << QLatin1String(e->name);
    return out;
}

} // namespace windowList
