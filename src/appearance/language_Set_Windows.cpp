/*
 * Holds each window's language procedure. Most of them read now_Language, stop on a code outside
 * 0-3, reach their window by type or by name, and pass it to textTable::apply under the window's
 * name. The video window instead sets its rows one at a time, passes over any that fail, and then
 * copies transport tooltips from the main window for any code. Language_Set reads the help and
 * shortcut pages from per-language resource files and fills the settings dialog's eight page boxes
 * with them.
 */
#include "appearance/language_Set_Windows.h"

#include "appearance/language_Set_Table.h"
#include "appearance/playSetForm.h"
#include "controls/dqButton.h"
#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/playInfo_Form.h"
#include "playlist/listControl_Form.h"

#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

Q_DECLARE_LOGGING_CATEGORY(lcTextTable)

namespace {

// A window that the program reaches by name: the procedure is written
// against its named controls, not its class.
void applyNamed(const char *window)
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    const QString name = QLatin1String(window);
    // textTable::form may give null; apply then logs the missing window and returns false.
    textTable::apply(textTable::form(name), name, code);
}

// Indexed by language code to build the page box names; for example, code 1 gives
// helpShow_English.
const char *const languageNames[4] = {"Chinese", "English", "French", "Japanese"};

// Reads the resource for kind and code; for example, kind help with code 2 reads
// :/texts/help.fr.txt. A code outside 0-3, or a file that cannot be opened, gives an empty string.
QString page(const char *kind, int code)
{
    static const char *const suffix[4] = {"zh", "en", "fr", "ja"};
    if (!textTable::isLanguage(code))
        return {};
    QFile f(QStringLiteral(":/texts/%1.%2.txt").arg(QLatin1String(kind), QLatin1String(suffix[code])));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

void language_Set_miniForm()
{
    applyNamed("miniForm");
}

void language_Set_playInfo_Form()
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    playInfo_Form *f = forms::get<playInfo_Form>();
    textTable::apply(f, QStringLiteral("playInfo_Form"), code);
}

void language_Set_listControl_Form()
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    listControl_Form *f = forms::get<listControl_Form>();
    textTable::apply(f, QStringLiteral("listControl_Form"), code);
}

void language_Set_aboutForm()
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    // The version is read when the pass runs; nothing else puts it there.
    textTable::apply(textTable::form(QStringLiteral("aboutForm")), QStringLiteral("aboutForm"), code,
                     [](const textTable::Row &row, const QString &text) {
                         // Only the row of control vesion gets program_Vesion appended; every
                         // other row passes through unchanged.
                         return row.control == QLatin1String("vesion") ? text + program_Vesion : text;
                     });
}

void language_Set_doLrcForm()
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    doLrcForm *f = forms::get<doLrcForm>();
    textTable::apply(f, QStringLiteral("doLrcForm"), code);
}

void language_Set_check_SoundDriver_Form()
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    check_SoundDriver_Form *f = forms::get<check_SoundDriver_Form>();
    textTable::apply(f, QStringLiteral("check_SoundDriver_Form"), code);
}

void language_Set_search_Lrc_Internet_Form()
{
    applyNamed("search_Lrc_Internet_Form");
}

void language_Set_playSetForm()
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    textTable::apply(forms::get<playSetForm>(), QStringLiteral("playSetForm"), code);
}

void language_Set_MenuForm()
{
    applyNamed("MenuForm");
}

void language_Set_VideoScreen_Form()
{
    const int code = now_Language;
    // The window is fetched even for a code outside 0-3, since the tooltip copy below runs for
    // every code.
    VideoScreen_Form *v = forms::get<VideoScreen_Form>();
    if (textTable::isLanguage(code)) {
        for (const textTable::Row &row : textTable::rowsOf(QStringLiteral("VideoScreen_Form"))) {
            QObject *target = textTable::control(v, row.control);
            // Unlike apply, a failed row is logged and the loop goes on to the next row.
            if (!textTable::setText(target, row.property, row.text[code], v))
                qCWarning(lcTextTable) << "video window: no" << row.control << row.property << "; passed over";
        }
    }

    // The transport tooltips are the main window's, whatever the code.
    Main *m = forms::get<Main>();
    static const char *const fromMain[] = {"nextButton",    "playButton",    "pauseButton",   "stopButton",
                                           "upButton",      "AudioSource_H", "AudioSource_L", "AudioSource_R",
                                           "Volume_ICO",    "Volume_Set_BG", "videoScreen_Button"};
    // Copies whatever tooltip the source control holds at this moment; if either control is
    // missing, only a warning is logged.
    auto copyTip = [](QWidget *fromForm, const char *fromName, QWidget *toForm, const char *toName) {
        auto *from = qobject_cast<QWidget *>(textTable::control(fromForm, QLatin1String(fromName)));
        auto *to = qobject_cast<QWidget *>(textTable::control(toForm, QLatin1String(toName)));
        if (!from || !to) {
            qCWarning(lcTextTable) << "video window: tooltip" << toName << "not copied; passed over";
            return;
        }
        to->setToolTip(from->toolTip());
    };
    for (const char *name : fromMain)
        copyTip(m, name, v, name);
    // Within the video window itself, the full-screen image button takes the full-screen button's
    // tooltip.
    copyTip(v, "fullScreen_Button", v, "fullScreen_imgButton");
    copyTip(m, "load_Played_BG", v, "load_Played_BG");

    // The full-screen label sits after the title, so the title takes its
    // new width before the window places it.
    if (auto *title = qobject_cast<QLabel *>(textTable::control(v, QStringLiteral("title"))))
        title->adjustSize();
    // Runs after the title's adjustSize, so the controls are placed by the title's new width.
    v->set_Str_ControlVideo_Place();
}

namespace Language_Set {

QString helpPage(int code)
{
    return page("help", code);
}

QString shortcutPage(int code)
{
    return page("shortcuts", code);
}

void fillDesignPages(QWidget *form)
{
    if (!form)
        return;
    // All four languages are filled on each call, whatever now_Language is.
    for (int code = 0; code < 4; ++code) {
        const QString help = QStringLiteral("helpShow_%1").arg(QLatin1String(languageNames[code]));
        const QString keys = QStringLiteral("Shortcuts_Show_%1").arg(QLatin1String(languageNames[code]));
        // A box missing from form gives a null control, so setText returns false; the result is
        // ignored and that box stays empty.
        textTable::setText(textTable::control(form, help), QStringLiteral("Text"), helpPage(code));
        textTable::setText(textTable::control(form, keys), QStringLiteral("Text"), shortcutPage(code));
    }
}

} // namespace Language_Set
