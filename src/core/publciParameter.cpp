/*
 * Defines the shared globals declared in the header and the 41 interface texts. The
 * DQ_SHARED_TEXTS list is expanded twice. The first expansion defines each QString variable with
 * its built-in value. The second, inside sharedTexts, builds a static table that pairs each
 * variable's name, address and built-in value. resetSharedTexts walks that table and copies every
 * built-in value back into its variable.
 */
#include "core/publciParameter.h"

int autoUpdate_Value = 0;
int isAutoPlay_Value = 0;
int playMode_Value = 0;
int videoInterface_Value = 0;
int language_Value = 0;
int now_Language = 0;

int current_Play_Index = 0;
int list_Find_Index = 0;
QString listControl_Jieguo;
bool lrcEditor_Visible = false;
bool video_IsFullScreen = false;
QString program_Vesion;
int slide_Sleep = 1;

float drag_Start_X = 0.0f;
int drag_Start_Y = 0;

int twips_Per_Pixel = 15;
QRect work_Area;
int taskbar_Height = 0;

// The built-in (Chinese) texts, listed once: the list defines the variables
// and the table that language_Set_Public and resetSharedTexts walk.
// QStringLiteral keeps the NUL separators of the media filter.
#define DQ_SHARED_TEXTS(X) \
    X(media_Filter, u"音频文件（*.mp3;*.wma;*.wav;*.mid;*.midi;*.ogg;*.mpg;*.cd;*.flac;*.tta;*.aiff;*.au;*.ape）\0" \
                    u"*.mp3;*.wma;*.wav;*.mid;*.midi;*.ogg;*.mpg;*.cd;*.flac;*.tta;*.aiff;*.au;*.ape\0" \
                    u"视频文件（*.rmvb;*.rm;*.avi;*.wmv;*.flv;*.mp4;*.dat）\0" \
                    u"*.rmvb;*.rm;*.avi;*.wmv;*.flv;*.mp4;*.dat\0" \
                    u"所有文件（*.*）\0*.*") \
    X(addFile_Title, u"添加媒体文件  -  青禾乐匣 2010") \
    X(selectFolder_Title, u"请选择一个文件夹") \
    X(loadList_Wait, u"正在验证并加载曲目到列表，请稍后...") \
    X(alterName_Title, u"修改文件名") \
    X(alterName_Prompt, u"请输入新的名称【文件名将随之更改】：") \
    X(searchList_Title, u"在列表中查找曲目") \
    X(searchList_Prompt, u"请输入包含歌曲名称的字【英文曲目区分大小写】") \
    X(error_Title, u"错误") \
    X(openFolder_Error, u"请正确选择一个文件名，不支持开启一个以上的文件目录！") \
    X(copyFile_Error, u"拷贝文件到指定的目录错误，无法完成操作！") \
    X(selectFile_Error, u"请选择至少一个文件，无法完成操作！") \
    X(addFile_Error, u"文件地址错误或过长，无法解析曲目名，文件添加失败！") \
    X(noPlay_LrcHide, u"没有播放曲目，桌面歌词自动隐藏！") \
    X(noPlay_NoInfo, u"没有播放曲目，无法获得正在播放曲目的信息！") \
    X(noNetwork_Error, u"您未连接任何有效网络，本次操作失败！") \
    X(welcome_Text, u"欢迎使用青禾乐匣") \
    X(setProgress_Wait, u"曲目进度设置中，请稍候...") \
    X(update_Latest, u"您当前的版本已最新，无需升级！") \
    X(update_Ask, u"程序升级：\r\n\r\n   您当前启动的青禾乐匣程序过旧，强烈建议您将程序升级，以保证功能的完善！\r\n" \
                  u"   升级中程序后台运行，请耐心等待！\r\n\r\n是否将程序升级到：【") \
    X(update_Done, u"程序升级：\r\n   青禾乐匣升级完毕，是否启动新程序？") \
    X(update_Failed, u"升级失败：可能无法链接更新服务器，或程序启动目录无写入权限！") \
    X(startProgram_Error, u"无法启动程序，可能文件已不存在！") \
    X(safeMode_Warning, u"您当前的系统运行模式可能无法启动播放器的正常功能，请进入系统【正常模式】运行！") \
    X(already_Running, u"青禾乐匣已经运行了一个，请先关闭前者！") \
    X(noSoundCard_Warning, u"您的系统未安装声卡或声卡驱动无效，这将影响您的视听效果。建议您安装声卡或检测声卡驱动故障！") \
    X(resetSet_Ask, u"您确定要删除以前的设置来恢复吗？\r\n\r\n提示：恢复需要重启播放器，并且请确定您有系统一定的权限！") \
    X(resetSet_Failed, u"无法恢复至默认，原因可能您当前没有系统一定权限，或系统文件无法正常获取！") \
    X(resetSet_Done, u"设置已恢复成默认状态，但需要重启播放器已完成播放器参数更改！\r\n\r\n您是否现在关闭播放器重启？") \
    X(info_TrackName, u"曲目名：") \
    X(info_Directory, u"文件目录：") \
    X(info_FileSize, u"文件大小：") \
    X(info_Created, u"创建时间：") \
    X(info_Format, u"格式：") \
    X(driver_ProductName, u"产品名称：") \
    X(driver_ProductId, u"产品 Id：") \
    X(driver_DriverId, u"驱动程序 Id：") \
    X(driver_Version, u"驱动程序版本：") \
    X(driver_Channels, u"输出声道：") \
    X(driver_Formats, u"支持格式列表：") \
    X(driver_Support, u"扩展输出功能列表：")

// Adjacent u"" pieces join into one literal before QStringLiteral sees it, and each variable is
// initialised at namespace scope before main runs.
#define DQ_DEFINE_TEXT(name, text) QString name = QStringLiteral(text);
DQ_SHARED_TEXTS(DQ_DEFINE_TEXT)
#undef DQ_DEFINE_TEXT

namespace publciParameter {

const SharedText *sharedTexts(int *count)
{
#define DQ_TABLE_ROW(name, text) {#name, &name, QStringLiteral(text)},
    // Built once on the first call. The # operator turns each name into its id, and storing each
    // variable's address means a write through the table changes the global.
    static const SharedText table[] = {DQ_SHARED_TEXTS(DQ_TABLE_ROW)};
#undef DQ_TABLE_ROW
    // count may be null when only the table is wanted. The size is fixed at compile time from the
    // list, so a row added to DQ_SHARED_TEXTS reaches both the variables and the table.
    if (count)
        *count = int(sizeof(table) / sizeof(table[0]));
    return table;
}

void resetSharedTexts()
{
    int n = 0;
    const SharedText *t = sharedTexts(&n);
    for (int i = 0; i < n; ++i)
        *t[i].variable = t[i].builtIn;
}

} // namespace publciParameter
