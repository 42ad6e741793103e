#include "appearance/language_Set_Main.h"

#include "core/publciParameter.h"
#include "playback/Main.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLangMain, "dq.appearance.language")

namespace {

enum class Prop { Caption, ToolTip };

struct Row {
    QWidget *(*control)(Main *);
    Prop prop;
    const char16_t *text[4]; // Chinese, English, French, Japanese
};

#define CTL(name) [](Main *m) -> QWidget * { return m->name; }

// Set in this order; a row that fails leaves the later rows as they were.
const Row rows[] = {
    {[](Main *m) -> QWidget * { return m; }, Prop::Caption,
     {u"青禾乐匣 2011", u"DQ SoundHarbor 2011", u"DQ Sound Harbor 2011", u"青禾乐匣 2011"}},
    {CTL(title), Prop::Caption, {u"青禾乐匣 2011", u"DQ SoundHarbor 2011", u"DQ Sound Harbor 2011", u"青禾乐匣 2011"}},
    {CTL(playInfo_Show), Prop::Caption,
     {u"欢迎使用青禾乐匣", u"Welcome to DQ Sound Harbor", u"Bienvenue sur DQ Sound Harbor", u"ようこそ青禾乐匣"}},
    {CTL(mini_Button), Prop::ToolTip, {u"迷你模式", u"Mini Mode", u"Mini Mode", u"ミニモード"}},
    {CTL(minimizeButton), Prop::ToolTip, {u"最小化", u"Minimize", u"Minimiser", u"を最小限に抑える"}},
    {CTL(CopyRight_ICO), Prop::ToolTip, {u"关于(F12)", u"About(F12)", u"Concernant(F12)", u"?に関して(F12)"}},
    {CTL(closeButton), Prop::ToolTip, {u"退出(Esc)", u"Exit(ESC)", u"Exit(ESC)", u"終了(ESC)"}},
    {CTL(playButton), Prop::ToolTip, {u"播放(F2)", u"Play(F2)", u"Jouer(F2)", u"遊ぶ(F2)"}},
    {CTL(pauseButton), Prop::ToolTip, {u"暂停(F3)", u"Puase(F3)", u"Suspension(F3)", u"サスペンション(F3)"}},
    {CTL(nextButton), Prop::ToolTip, {u"下一曲(F6)", u"NextPlay(F6)", u"En vertu d'un(F6)", u"の下で(F6)"}},
    {CTL(upButton), Prop::ToolTip, {u"上一曲(F5)", u"UpPlay(F5)", u"Sur un(F5)", u"で(F5)"}},
    {CTL(stopButton), Prop::ToolTip, {u"停止(F4)", u"Stop(F4)", u"Arrêter(F4)", u"停止する(F4)"}},
    {CTL(openFile_Button), Prop::ToolTip,
     {u"打开文件(F7)", u"OpenFile(F7)", u"Ouvrez le fichier(F7)", u"ファイルを開く(F7)"}},
    {CTL(playListButton), Prop::ToolTip, {u"播放列表(F8)", u"PlayList(F8)", u"Playlists(F8)", u"プレイリスト(F8)"}},
    {CTL(playSet_Button), Prop::ToolTip,
     {u"播放器设置(CTRL+S)", u"PlayerSet(CTRL+S)", u"Paramètres du lecteur(CTRL+S)", u"Playerの設定(CTRL+S)"}},
    {CTL(Volume_ICO), Prop::ToolTip, {u"静音", u"Mute", u"Mute", u"ミュート"}},
    {CTL(Volume_Set_BG), Prop::ToolTip,
     {u"设置声音大小", u"Setting the size of the sound", u"Réglage de la taille du son", u"音のサイズを設定する"}},
    {CTL(load_Played_BG), Prop::ToolTip,
     {u"设置播放进度", u"Set Play Progress", u"Set pour jeux Progrès", u"セットプレーの上達"}},
    {CTL(desktop_Lrc), Prop::ToolTip, {u"桌面歌词", u"Desktop Lyrics", u"Desktop Lyrics", u"デスクトップ歌詞"}},
    {CTL(playInfo), Prop::ToolTip,
     {u"曲目信息", u"Track Information", u"Renseignements sur la voie", u"トラック情報"}},
    {CTL(AudioSource_H), Prop::ToolTip, {u"立体声", u"Stereo", u"Stereo", u"ステレオ"}},
    {CTL(AudioSource_L), Prop::ToolTip, {u"左声道", u"Left channel", u"Canal gauche", u"左チャネル"}},
    {CTL(AudioSource_R), Prop::ToolTip, {u"右声道", u"Right Channel", u"Canal droit", u"右チャンネル"}},
    {CTL(song_GoTo_List), Prop::ToolTip,
     {u"定位该曲目在列表中的位置", u"Positioning of the track position in the list",
      u"Positionnement de la position de piste dans la liste", u"リスト内のトラックの位置の位置決め"}},
    {CTL(do_Lrc), Prop::ToolTip,
     {u"制作歌词（只支持中文）", u"Production lyrics (only supports Chinese)",
      u"Paroles de production (supports en Chinois seulement)", u"生産歌詞（中国語のみサポートしています）"}},
    {CTL(check_SoundDriver), Prop::ToolTip, {u"声卡测试", u"Sound Test", u"Sound Test", u"サウンドテスト"}},
    {CTL(videoScreen_Button), Prop::ToolTip,
     {u"视频窗口(F11)", u"Video Window(F11)", u"fenêtre vidéo(F11)", u"ビデオウィンドウ(F11)"}},
};

#undef CTL

} // namespace

void language_Set_Main()
{
    if (now_Language < 0 || now_Language > 3)
        return;
    Main *m = forms::get<Main>();
    for (const Row &row : rows) {
        QWidget *w = row.control(m);
        if (!w) {
            qCWarning(lcLangMain) << "main window control missing; later texts stay";
            return;
        }
        const QString text = QString::fromUtf16(row.text[now_Language]);
        if (row.prop == Prop::ToolTip) {
            w->setToolTip(text);
        } else if (w == m) {
            m->setCaption(text);
        } else if (auto *label = qobject_cast<Label *>(w)) {
            label->setCaption(text);
        }
    }
}
