// The settings dialog's way out: saving (OK, Apply, Ctrl+S), closing (OK,
// Cancel, the close image, the window manager) and restoring the defaults
// with a restart.
#include "appearance/lrcFont.h"
#include "appearance/playSetForm.h"

#include "core/Form.h"
#include "core/folderSet.h"
#include "core/playSetRules.h"
#include "core/saveFailure.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "core/trayIcon.h"
#include "core/windowHold.h"
#include "lyrics/lrcForm.h"
#include "lyrics/doLrcForm.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "playback/Main.h"
#include "playback/formSetWindows.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcPlaySet, "dq.appearance.playset")

namespace {

QString programTitle() { return forms::get<Main>()->title->caption(); }

// The dialog holds the main window and the playlist while it is open.
void disablePair()
{
    windowHold::hold(forms::get<playSetForm>(), {forms::get<playList_Form>(), forms::get<Main>()});
}

} // namespace

void open_PlaySet_Form()
{
    load_PlaySet_Form();
    disablePair();
}

void open_PlaySet_Help()
{
    disablePair();
    refill_PlaySet_Form();
    playSetForm *dialog = forms::get<playSetForm>();
    dialog->help_Click();
    dialog->show();
}

namespace {

// Why a folder box was refused, in the interface language, with the box's
// own caption first.
QString folderRefusal(playSetRules::FolderProblem problem, const QString &box, const QString &text)
{
    using playSetRules::FolderProblem;
    const int language = now_Language >= 0 && now_Language <= 3 ? now_Language : 0;
    static const char *const empty[] = {
        "文件夹不能为空，请填写一个完整的文件夹路径。",
        "The folder cannot be empty: please enter a full folder path.",
        "Le dossier ne peut pas être vide : veuillez saisir le chemin complet d'un dossier.",
        "フォルダーを空にすることはできません。フォルダーの完全なパスを入力してください。",
    };
    static const char *const relative[] = {
        "“%1”不是完整的文件夹路径，请填写以“/”开头的路径。",
        "\"%1\" is not a full folder path: please enter a path that starts with \"/\".",
        "« %1 » n'est pas un chemin complet : veuillez saisir un chemin qui commence par « / ».",
        "「%1」は完全なパスではありません。「/」で始まるパスを入力してください。",
    };
    static const char *const notCreatable[] = {
        "无法创建文件夹“%1”，请选择其他文件夹。",
        "The folder \"%1\" cannot be created: please choose another folder.",
        "Impossible de créer le dossier « %1 » : veuillez choisir un autre dossier.",
        "フォルダー「%1」を作成できません。別のフォルダーを選んでください。",
    };
    const char *const *table = problem == FolderProblem::Empty      ? empty
                               : problem == FolderProblem::Relative ? relative
                                                                    : notCreatable;
    QString why = QString::fromUtf8(table[language]);
    if (why.contains(QLatin1String("%1")))
        why = why.arg(text);
    return box.trimmed() + QStringLiteral("\r\n") + why;
}

} // namespace

bool playSetForm::foldersUsable()
{
    const Label *labels[] = {save_Lrc_Path_Label, save_PlayList_Path_Label, save_PlayCache_Path_Label};
    for (int box = 0; box < 3; ++box) {
        QLineEdit *path = pathBox(box);
        const playSetRules::FolderProblem problem = playSetRules::folderProblem(path->text());
        if (problem == playSetRules::FolderProblem::None)
            continue;
        qCInfo(lcPlaySet) << "folder box" << box << "refused:" << int(problem);
        show_Frame(folder_Frame);
        msgbox::show(folderRefusal(problem, labels[box]->caption(), path->text()), msgbox::Exclamation, error_Title,
                     this);
        // The text stays for the user to correct.
        path->setFocus(Qt::OtherFocusReason);
        path->selectAll();
        return false;
    }
    return true;
}

bool playSetForm::save_Dialog_Settings()
{
    if (!foldersUsable())
        return false;
    bool stored = true;
    // Every value below goes into the one settings file: written once, at the
    // end, so Apply costs one rewrite and a kill meanwhile leaves the old file.
    registry::Batch oneWrite;

    autoUpdate_Value = autoUpdate->isChecked() ? 1 : 0;
    isAutoPlay_Value = isAutoPlay->isChecked() ? 0 : 1;
    // A greyed-out option still counts.
    if (Play_Order->isChecked())
        playMode_Value = 0;
    else if (Play_Random->isChecked())
        playMode_Value = 1;
    else if (Play_RepeatPlay->isChecked())
        playMode_Value = 2;
    videoInterface_Value = openVideo_Interface->isChecked() ? 1 : 0;
    if (Language_China->isChecked())
        language_Value = 0;
    else if (Language_English->isChecked())
        language_Value = 1;
    else if (Language_French->isChecked())
        language_Value = 2;
    else if (Language_Japanese->isChecked())
        language_Value = 3;

    lrcForm *strip = forms::get<lrcForm>();
    const bool autoOpen = desktopLrc_AutoOpen->isChecked();
    strip->isAuto_Visible_Lrc = autoOpen;
    switch (playSetRules::lineAfterSave(autoOpen, strip->isOK, strip->isVisible)) {
    case playSetRules::LineAction::Reshow:
        strip->lrc_Text->setVisible(false);
        strip->lrc_Text->setVisible(true);
        break;
    case playSetRules::LineAction::Hide:
        strip->lrc_Text->setVisible(false);
        break;
    case playSetRules::LineAction::Leave:
        break;
    }

    playListSave_Folder = save_PlayList_Path->text();
    lrcSave_Folder = save_Lrc_Path->text();
    playCacheSave_Folder = save_PlayCache_Path->text();
    stored = save_Play_Set() && stored;

    fill_Lrc_Font_Record(desktop_Lrc_Preview, desktop_Lrc_Charset);
    stored = save_Lrc_Font_Set(QStringLiteral("Desktop")) && stored;
    desktopLrc_Font_Set(false);
    fill_Lrc_Font_Record(other_Lrc_Preview, other_Lrc_Charset);
    stored = save_Lrc_Font_Set(QStringLiteral("Other")) && stored;
    otherLrc_Font_Set(false);
    stored = oneWrite.commit() == registry::Success && stored;

    load_Language_Set();
    set_Tray_Tip(programTitle() + QStringLiteral(" 【") + nowPlay_Title + QStringLiteral("】"));

    if (!stored) {
        qCWarning(lcPlaySet) << "settings not stored; the values in force changed all the same";
        msgbox::show(saveFailure::settingsText(), msgbox::Critical, error_Title, this);
    }
    return true;
}

void playSetForm::close_Dialog()
{
    // The keyboard goes back to the window the dialog was opened from (the
    // playlist's list after its Ctrl+S) as the dialog hides; the main
    // window is brought forward and activated only when it was that window.
    const QWidget *opener = windowHold::openedFrom(this);
    setVisible(false);
    windowHold::releaseAll(this);
    // In mini mode the main window stays hidden.
    Main *main = forms::get<Main>();
    if (mainIsCurrentMode()()) {
        if (!opener || opener == main)
            main->get_Focus();
        else
            main->raise();
    }
    // The playlist docks again beside the main window where it stands.
    if (forms::get<playList_Form>()->isVisible())
        set_Main_Place(true, true);
}

void playSetForm::hideEvent(QHideEvent *event)
{
    // However the dialog goes, it lets the windows it held go.
    if (!isVisible())
        windowHold::releaseAll(this);
    Form::hideEvent(event);
}

void playSetForm::qd_Click()
{
    if (save_Dialog_Settings())
        close_Dialog();
}

void playSetForm::yy_Click() { save_Dialog_Settings(); }

void playSetForm::qx_Click() { forms::unload(this); }

void playSetForm::close_Click() { forms::unload(this); }

void playSetForm::Form_QueryUnload(bool &cancel, int)
{
    close_Dialog();
    cancel = true;
}

void playSetForm::playSet_Resume_Click()
{
    const QString title = programTitle();
    if (msgbox::show(resetSet_Ask, msgbox::YesNo | msgbox::Question, title, this) != msgbox::Yes)
        return;
    // Restoring ends this copy with a restart, so the lyrics editor's
    // unsaved edits are settled before the store is touched: its Cancel then
    // leaves the settings as they were.
    const QPointer<doLrcForm> editor = forms::existing<doLrcForm>();
    if (editor && !editor->mayEnd())
        return;
    // This copy may still go on (the restart refused or failed): edits the
    // user chose not to save are asked about again at its real end.
    auto goesOn = qScopeGuard([editor] {
        if (editor)
            editor->endCalledOff();
    });
    if (!del_Play_Set()) {
        msgbox::show(resetSet_Failed, msgbox::Critical, title, this);
        return;
    }
    if (msgbox::show(resetSet_Done, msgbox::YesNo | msgbox::Question, title, this) != msgbox::Yes)
        return;

    // On Linux the program is its one executable file; a deleted file shows
    // up as missing.
    const QString candidate = QCoreApplication::applicationFilePath();
    if (!QFileInfo(candidate).isFile()) {
        msgbox::show(QStringLiteral("No Found program！"), msgbox::Critical, error_Title, this);
        return;
    }
    if (!set_Restart_Flag(true)) {
        msgbox::show(QStringLiteral("Restart Error！"), msgbox::Critical, error_Title, this);
        return;
    }
    if (!shell::startProgram(candidate)) {
        // Without a new copy the marker would let a later ordinary start
        // run beside this one.
        set_Restart_Flag(false);
        msgbox::show(QStringLiteral("Restart Error！"), msgbox::Critical, error_Title, this);
        return;
    }
    qCInfo(lcPlaySet) << "defaults restored; a new copy starts while this one ends";
    goesOn.dismiss();
    if (Form *splash = forms::startObject())
        forms::unload(splash);
    else
        app::end();
}
