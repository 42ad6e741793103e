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
#include <exception>
#include <vector>

Q_LOGGING_CATEGORY(lcWindowList, "dq.app.windows")

namespace {

using Procedure = void (*)();

struct Entry {
    int skinStep;        // place in the skin pass, 0 when not in it
    Procedure skin;      // none: the pass only touches the window
    Procedure touch;
    int languageStep;    // place in the language pass, 0 when the window has no texts of its own
    Procedure language;
    const char *name;    // the window's class name, by which the text procedures reach it
    QWidget *(*get)();
};

template <class T>
void touch()
{
    forms::get<T>();
}

template <class T>
QWidget *instance()
{
    return forms::get<T>();
}

template <class T>
Entry row(int skinStep, Procedure skin, int languageStep, Procedure language)
{
    return {skinStep, skin, &touch<T>, languageStep, language, T::staticMetaObject.className(), &instance<T>};
}

// The steps are the windows' places in the two passes, so a window added
// later takes its place by its numbers alone:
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

} // namespace

void skin_Set_All()
{
    // Touching a window creates it hidden and runs its Load, so this order is
    // also the order the windows come to life in. A failing step is logged
    // and the pass goes on: a window left partly unskinned is better than a
    // start-up that stops behind the splash.
    for (const Entry *e : inOrder(&Entry::skinStep)) {
        try {
            e->touch();
            if (e->skin)
                e->skin();
        } catch (const std::exception &error) {
            qCWarning(lcWindowList) << "skin step" << e->skinStep << "failed:" << error.what();
        } catch (...) {
            qCWarning(lcWindowList) << "skin step" << e->skinStep << "failed";
        }
    }
}

void language_Set_All()
{
    language_Set_Public();
    for (const Entry *e : inOrder(&Entry::languageStep))
        if (e->language)
            e->language();
    load_File_Info(nowPlay_File);
    lrcForm *lrc = forms::get<lrcForm>();
    if (lrc->lrc_Text && lrc->lrc_Text->isHidden())
        lrc->lrc_Str = lrc->lrc_LrcShow;
}

namespace windowList {

void install()
{
    engineLinks::install();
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
