#include "lyrics/doLrcForm.h"

#include "core/folderSet.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "formats/lrcReader.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/units.h"
#include "platform/virtualKey.h"
#include "platform/window.h"
#include "engine/player.h"
#include "engine/trackSideEffects.h"
#include "lyrics/lrcEditorQuestions.h"
#include "playlist/ListBox.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"
#include "core/eventTap.h"
#include "core/formDrag.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTimer>

#include <limits>

Q_LOGGING_CATEGORY(lcEditor, "dq.lyrics.editor")

namespace {

constexpr int keyF9 = 120;
constexpr int keyF10 = 121;
constexpr int keyO = 79;
constexpr int keyS = 83;

// A plain round button face with a symbol, used until the skin gives the
// button its own picture.
QImage buttonFace(const QString &symbol)
{
    QImage img(28, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2e, 0x4a, 0x3a));
    p.setPen(QColor(0x9c, 0xd8, 0xa8));
    p.drawRoundedRect(QRectF(1, 1, 26, 26), 6, 6);
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 28, 28), Qt::AlignCenter, symbol);
    return img;
}

// A row or tag value is kept character for character, however long: the
// text box's own limit would cut it on the way through.
void keepWhole(QLineEdit *box)
{
    box->setMaxLength(std::numeric_limits<int>::max());
}

std::function<QString()> &timeTagSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

void doLrcForm::setTimeTagSource(std::function<QString()> source)
{
    timeTagSource() = std::move(source);
}

doLrcForm::doLrcForm()
{
    setWindowFlag(Qt::FramelessWindowHint);
    // Opened to stamp rows with F9: the keys must reach the editor at once,
    // not the main window whose button opened it.
    TakesFocusOnShow = true;
    setWindowTitle(QStringLiteral("制作歌词（只支持中文）"));
    twips::move(this, 0, 0, 7410, 6225);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1c, 0x24, 0x20));
    pal.setColor(QPalette::WindowText, QColor(0xe0, 0xe8, 0xe0));
    setPalette(pal);
    setAutoFillBackground(true);

    title_ICO = new Image(this);
    twips::move(title_ICO, 100, 50, 300, 300);
    title = new Label(this);
    title->setCaption(QStringLiteral("制作歌词（只支持中文）"));
    twips::move(title, 500, 80, 5000, 255);
    close = new Image(this);
    close->setPicture(buttonFace(QStringLiteral("×")));
    twips::move(close, 7410 - 420 - 100, 40, 420, 420);
    setObjectName(QStringLiteral("doLrcForm"));
    for (auto [w, name] : {std::pair<QWidget *, const char *>{title_ICO, "title_ICO"}, {title, "title"}, {close, "close"}})
        w->setObjectName(QLatin1String(name));

    lrcList = new QListWidget(this);
    lrcList->setSelectionMode(QAbstractItemView::SingleSelection);
    twips::move(lrcList, 240, 480, 6375, 3600);
    QPalette lp = lrcList->palette();
    lp.setColor(QPalette::Base, units::fromVbColor(0x00004000));
    lp.setColor(QPalette::Text, units::fromVbColor(0x0000FFFF));
    lrcList->setPalette(lp);
    lrcList->setMouseTracking(true);
    auto *listEvents = new EventTap([this](QObject *o, QEvent *e) { return lrcList_Event(o, e); }, this);
    lrcList->installEventFilter(listEvents);
    lrcList->viewport()->installEventFilter(listEvents);

    no_Lrc_Clew = new PictureBox(this);
    twips::move(no_Lrc_Clew, 600, 720, 5445, 3090);
    no_Lrc_Clew->setBackColor(units::fromVbColor(0x00004000));
    auto *hint = new QLabel(QStringLiteral("没有可编辑的歌词\n请播放带歌词的曲目，或打开歌词文件"), no_Lrc_Clew);
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setGeometry(0, 0, no_Lrc_Clew->width(), no_Lrc_Clew->height());
    QPalette hp = hint->palette();
    hp.setColor(QPalette::WindowText, units::fromVbColor(0x0000FFFF));
    hint->setPalette(hp);

    P1 = new PictureBox(this);
    P4 = new PictureBox(this);
    P4->setBackColor(Qt::black);
    P2 = new PictureBox(P4);
    P3 = new PictureBox(this);
    for (auto [p, name] : {std::pair{P1, "P1"}, {P2, "P2"}, {P3, "P3"}, {P4, "P4"}})
        p->setObjectName(QLatin1String(name));
    scrollbar = new listScrollbar(
        lrcList, P1, P2, P3, P4,
        {QRectF(6350, 480, 270, 285), QRectF(6350, 720, 255, 3075), QRectF(0, 2280, 240, 255),
         QRectF(6350, 3800, 270, 285)},
        [] {
            const playList_Form *list = forms::existing<playList_Form>();
            return list ? list->list_TmpCout : 17;
        },
        &P2->Tag, &drag_Start_Y);

    lrc_Index_Text = new QLineEdit(this);
    twips::move(lrc_Index_Text, 240, 4080, 6375, 375);
    keepWhole(lrc_Index_Text);

    struct TagRow { Label **label; QLineEdit **box; const char *text; double left; double top; };
    const TagRow tagRows[] = {
        {&lrc_Ti, &lrc_Ti_Str, "标  题：", 240, 4560},
        {&lrc_AR, &lrc_Ar_Str, "艺术家：", 3600, 4560},
        {&lrc_Al, &lrc_Al_Str, "专  辑：", 240, 4980},
        {&lrc_By, &lrc_By_Str, "歌词制作者：", 3600, 4980},
    };
    for (const TagRow &r : tagRows) {
        *r.label = new Label(this);
        (*r.label)->setCaption(QString::fromUtf8(r.text));
        twips::move(*r.label, r.left, r.top + 45, 1200, 255);
        *r.box = new QLineEdit(this);
        twips::move(*r.box, r.left + 1200, r.top, 1800, 315);
        keepWhole(*r.box);
    }

    struct ButtonRow { Image **image; const char *symbol; const char *tip; };
    const ButtonRow buttons[] = {
        {&list_Load, "↻", "从正在播放的歌词中重新加载（现有歌词清除）"},
        {&openFile_Button, "O", "添加歌词文件【CTRL+O】（现有歌词清除）"},
        {&addTime_Label_Button, "+", "添加时间标签【F9】"},
        {&delTime_Label_Button, "−", "删除时间标签【F10】"},
        {&save_Button, "S", "保存歌词文件【CTRL+S】"},
        {&anotherSave_Button, "S+", "另存为歌词文件【SHIFT+S】"},
    };
    double left = 240;
    for (const ButtonRow &b : buttons) {
        *b.image = new Image(this);
        (*b.image)->setPicture(buttonFace(QString::fromUtf8(b.symbol)));
        (*b.image)->setToolTipText(QString::fromUtf8(b.tip));
        (*b.image)->setCursor(Qt::PointingHandCursor);
        twips::move(*b.image, left, 5520, 420, 420);
        left += 600;
    }
    close->setCursor(Qt::PointingHandCursor);

    // buttons -> editor
    connect(list_Load, &Image::clicked, this, &doLrcForm::list_Load_Click);
    connect(openFile_Button, &Image::clicked, this, &doLrcForm::openFile_Button_Click);
    connect(addTime_Label_Button, &Image::clicked, this, &doLrcForm::addTime_Label_Button_Click);
    connect(delTime_Label_Button, &Image::clicked, this, &doLrcForm::delTime_Label_Button_Click);
    connect(save_Button, &Image::clicked, this, &doLrcForm::save_Button_Click);
    connect(anotherSave_Button, &Image::clicked, this, &doLrcForm::anotherSave_Button_Click);
    connect(close, &Image::clicked, this, &doLrcForm::close_Click);

    // list and text box
    connect(lrcList, &QListWidget::itemSelectionChanged, this, &doLrcForm::lrcList_Click);
    connect(lrc_Index_Text, &QLineEdit::textChanged, this, [this](const QString &text) {
        const int row = lrcList->currentRow();
        QListWidgetItem *item = row >= 0 && lrcList->item(row)->isSelected() ? lrcList->item(row) : nullptr;
        if (item && item->text() != text)
            item->setText(text);
    });
    connect(lrc_Index_Text, &QLineEdit::textEdited, this, [this] {
        if (lrcList->count() > 0)
            markEdited();
    });
    for (QLineEdit *box : {lrc_Ti_Str, lrc_Ar_Str, lrc_Al_Str, lrc_By_Str})
        connect(box, &QLineEdit::textEdited, this, &doLrcForm::markEdited);

    // dragging by the background, title and title icon
    formDrag::attach(this, {this, title, title_ICO});

    all_Enabled(false);
}

void doLrcForm::Form_Load()
{
    // The editor reads like the playlist: same font for the window and the list.
    if (playList_Form *list = forms::existing<playList_Form>()) {
        setFont(list->font());
        lrcList->setFont(list->playList_Item->font());
    }
    // Made after lyrics were loaded, it holds them as if it had been there.
    startLoad();
}

bool doLrcForm::lrcList_Event(QObject *watched, QEvent *event)
{
    if (watched == lrcList && event->type() == QEvent::KeyRelease) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // A character key's press has moved the list to a matching row; the
        // row it landed on becomes the current one. Taken on the release,
        // which comes after the press in the order the user gave the keys:
        // a call queued from the press ran after a quick F9 that followed
        // it, which then stamped the row before.
        if (!ke->text().isEmpty() && ke->text().at(0).isPrint())
            takeSelectedAsCurrent();
        if (!ke->isAutoRepeat())
            lrcList_KeyUp(virtualKey::of(ke->key()), forms::shiftOf(ke->modifiers()));
    } else if (watched == lrcList->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            takeSelectedAsCurrent();
        } else if (event->type() == QEvent::MouseMove) {
            const auto *me = static_cast<QMouseEvent *>(event);
            const int row = list_Index_At(lrcList, me->position().x() * units::twipsPerPixel,
                                          me->position().y() * units::twipsPerPixel);
            const QListWidgetItem *item = row >= 0 ? lrcList->item(row) : nullptr;
            const QString tip = item ? Qt::convertFromPlainText(item->text(), Qt::WhiteSpacePre) : QString();
            if (lrcList->toolTip() != tip)
                lrcList->setToolTip(tip);
        }
    }
    return false;
}

void doLrcForm::lrcList_KeyUp(int keyCode, int shift)
{
    if (keyCode == keyF9)
        addTime_Label_Button_Click();
    else if (keyCode == keyF10)
        delTime_Label_Button_Click();
    else if (keyCode == keyS && shift == 2)
        save_Button_Click();
    else if (keyCode == keyS && shift == 1)
        anotherSave_Button_Click();
    else if (keyCode == keyO && (shift & 2))
        openFile_Button_Click();
}

// ---- loading

void doLrcForm::clearEditor()
{
    lrcList->clear();
    for (QLineEdit *box : {lrc_Index_Text, lrc_Ti_Str, lrc_Al_Str, lrc_Ar_Str, lrc_By_Str})
        box->clear();
    m_current = 0;
}

void doLrcForm::fillRows(const QStringList &rows)
{
    lrcList->addItems(rows);
    if (lrcList->count() > 0)
        selectRow(0);
}

void doLrcForm::placeForFirstShow()
{
    // The first time it opens, over the window it was opened from; after that
    // where the user left it.
    move(window::centredOn(window::dialogOwner(nullptr), size()));
}

void doLrcForm::startLoad()
{
    // Playback reloads the lyrics on every start, resume and seek; unsaved
    // edits must survive that, and must never pass to the next track.
    if (m_modified) {
        if (rowsOwner() != nowPlay_File && !m_keepAnswered && !m_questionDue) {
            // Asked once the track change is done, not inside it: the box
            // waits in an event loop of its own, and the windows the change
            // opens or closes (a video window) must be free to come and go.
            m_questionDue = true;
            QTimer::singleShot(0, this, &doLrcForm::askAtTrackChange);
        }
        return;
    }
    clearEditor();
    // No lyrics window yet means no lyrics loaded; asking makes none.
    const lrcForm *desktop = forms::existing<lrcForm>();
    if (!desktop || !desktop->isOK) {
        all_Enabled(false);
        return;
    }
    all_Enabled(true);
    copyFromDesktop();
}

void doLrcForm::copyFromDesktop()
{
    const lrcForm *desktop = forms::get<lrcForm>();
    if (!desktop->isOK) {
        all_Enabled(false);
        return;
    }
    clearEditor();
    m_fileHadLines = false;
    m_modified = false;
    m_rowsTrack = nowPlay_File;
    m_keepAnswered = false;
    m_droppedForEnd = false;
    const lrc::EditorLines lines = lrc::forEditor(desktop->List1);
    lrc_Ti_Str->setText(lines.ti);
    lrc_Ar_Str->setText(lines.ar);
    lrc_Al_Str->setText(lines.al);
    lrc_By_Str->setText(lines.by);
    fillRows(lines.rows);
    all_Enabled(true);
}

void doLrcForm::all_Enabled(bool enabledStyle)
{
    for (QWidget *w : std::initializer_list<QWidget *>{lrcList, lrc_Index_Text, lrc_Ti_Str, lrc_Ar_Str, lrc_Al_Str,
                                                       lrc_By_Str, addTime_Label_Button, delTime_Label_Button,
                                                       save_Button, anotherSave_Button})
        w->setEnabled(enabledStyle);
    no_Lrc_Clew->setVisible(!enabledStyle);
    if (!enabledStyle)
        no_Lrc_Clew->raise();
}

int doLrcForm::askAboutEdits(const QString &question, int buttons)
{
    // Yes, saving, is the default of every such question.
    m_asking = true;
    const int answer = msgbox::show(question, buttons | msgbox::Question, saveOrOpenFile::programTitle(), this);
    m_asking = false;
    return answer;
}

void doLrcForm::markEdited()
{
    m_modified = true;
    m_keepAnswered = false;
    m_droppedForEnd = false;
}

bool doLrcForm::settleEditsBeforeLoad()
{
    if (!m_modified)
        return true;
    const int answer = askAboutEdits(lrcEditorQuestions::replacing(get_Song_Name(rowsOwner())), msgbox::YesNoCancel);
    if (answer == msgbox::Yes)
        return saveForRowsTrack();
    return answer == msgbox::No;
}

bool doLrcForm::mayEnd()
{
    // A question of the editor is open already: it settles the edits first.
    if (m_asking)
        return false;
    if (!m_modified)
        return true;
    const int answer = askAboutEdits(lrcEditorQuestions::ending(get_Song_Name(rowsOwner())), msgbox::YesNoCancel);
    if (answer == msgbox::Yes)
        return saveForRowsTrack();
    if (answer != msgbox::No)
        return false;
    // Dropped by the user's answer: not asked about again on the way out.
    m_modified = false;
    m_droppedForEnd = true;
    return true;
}

void doLrcForm::endCalledOff()
{
    if (!m_droppedForEnd)
        return;
    m_droppedForEnd = false;
    m_modified = true;
}

void doLrcForm::list_Load_Click()
{
    if (!settleEditsBeforeLoad())
        return;
    m_modified = false;
    copyFromDesktop();
}

void doLrcForm::openFile_Button_Click()
{
    const QString path = file_Dialog(this, 1, QStringLiteral("选择歌词同步文件 - ") + saveOrOpenFile::programTitle(),
                                     QString(), QStringLiteral("歌词同步文件（*.LRC;*.TXT）") + QChar(0) + QStringLiteral("*.lrc;*.txt"),
                                     QString(), QString());
    m_dialogPath = path;
    if (path.isEmpty())
        return;
    if (!settleEditsBeforeLoad())
        return;
    addFile_To_List(path);
}

void doLrcForm::addFile_To_List(const QString &FilePath)
{
    if (FilePath.isEmpty())
        return;
    clearEditor();
    m_fileHadLines = false;
    m_modified = false;
    m_rowsTrack = nowPlay_File;
    m_keepAnswered = false;
    m_droppedForEnd = false;
    const lrc::FileLines file = lrc::readFile(FilePath);
    if (!file.ok) {
        qCInfo(lcEditor) << "lyrics file unreadable:" << file.error;
        msgbox::show(file.error, msgbox::Critical, error_Title, this);
        return;
    }
    m_fileHadLines = !file.lines.isEmpty();
    const lrc::EditorLines lines = lrc::forEditor(file.lines);
    lrc_Ti_Str->setText(lines.ti);
    lrc_Ar_Str->setText(lines.ar);
    lrc_Al_Str->setText(lines.al);
    lrc_By_Str->setText(lines.by);
    fillRows(lines.rows);
    all_Enabled(m_fileHadLines);
    if (!m_fileHadLines)
        msgbox::show(QStringLiteral("您所选择的文件是空文件，无法将内容添加到编辑区！"), msgbox::Critical,
                     saveOrOpenFile::programTitle(), this);
}

// ---- rows

QStringList doLrcForm::rows() const
{
    QStringList out;
    for (int i = 0; i < lrcList->count(); ++i)
        out << lrcList->item(i)->text();
    return out;
}

void doLrcForm::selectRow(int row)
{
    lrcList->clearSelection();
    if (row < 0 || row >= lrcList->count())
        return;
    lrcList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    lrcList->scrollToItem(lrcList->item(row));
}

void doLrcForm::lrcList_Click()
{
    const QList<QListWidgetItem *> selected = lrcList->selectedItems();
    if (!selected.isEmpty())
        lrc_Index_Text->setText(selected.first()->text());
}

void doLrcForm::takeSelectedAsCurrent()
{
    const QList<QListWidgetItem *> selected = lrcList->selectedItems();
    if (selected.isEmpty())
        return;
    lrc_Index_Text->setText(selected.first()->text());
    m_current = lrcList->row(selected.first());
}

void doLrcForm::addTime_Label_Button_Click()
{
    const int count = lrcList->count();
    if (count == 0)
        return;
    m_current = qBound(0, m_current, count - 1);
    QListWidgetItem *item = lrcList->item(m_current);
    const QString stamp = timeTagSource() ? timeTagSource()() : get_Lrc_Time_Tag();
    item->setText(stamp + item->text());
    markEdited();
    if (m_current < count - 1) {
        ++m_current;
        selectRow(m_current);
    } else if (item->isSelected()) {
        lrc_Index_Text->setText(item->text());
    }
}

void doLrcForm::delTime_Label_Button_Click()
{
    const int count = lrcList->count();
    if (count == 0)
        return;
    m_current = qBound(0, m_current, count - 1);
    QListWidgetItem *item = lrcList->item(m_current);
    const QString cut = lrc::unstamp(item->text());
    if (cut != item->text()) {
        item->setText(cut);
        markEdited();
        if (item->isSelected())
            lrc_Index_Text->setText(cut);
    }
    if (m_current != 0) {
        --m_current;
        selectRow(m_current);
    }
}

// ---- saving

QString doLrcForm::rowsOwner() const
{
    // Rows filled before anything played belong to whatever plays at saving.
    return m_rowsTrack.isEmpty() ? nowPlay_File : m_rowsTrack;
}

// The track's file in the lyrics folder: an existing one in any letter case
// is written in place, never shadowed by a second file whose name differs
// only in case.
QString doLrcForm::lrcPathFor(const QString &name, QString *existing) const
{
    *existing = paths::realNameOnDisk(paths::join(lrcSave_Folder, name + QStringLiteral(".LRC")));
    return existing->isEmpty() ? paths::join(lrcSave_Folder, name + QStringLiteral(".Lrc")) : *existing;
}

// Another track plays now. Yes writes the rows to their own track's file and
// the editor takes the playing track's lyrics; No keeps them here, and Save
// still writes them to their own track's file.
void doLrcForm::askAtTrackChange()
{
    m_questionDue = false;
    // What the change found may be settled by now: the rows saved or
    // dropped, their own track playing again, another question open.
    if (!m_modified || m_keepAnswered || m_asking || rowsOwner() == nowPlay_File)
        return;
    const int answer = askAboutEdits(lrcEditorQuestions::trackChanged(get_Song_Name(rowsOwner())), msgbox::YesNo);
    if (answer != msgbox::Yes) {
        m_keepAnswered = true;
        return;
    }
    if (saveForRowsTrack())
        startLoad();
}

bool doLrcForm::saveForRowsTrack()
{
    const QString track = rowsOwner();
    const QString name = get_Song_Name(track);
    if (name.isEmpty()) {
        anotherSave_Button_Click();
    } else {
        QString existing;
        // The strip follows only the playing track's file.
        saveTo(lrcPathFor(name, &existing), track == nowPlay_File);
    }
    return !m_modified;
}

void doLrcForm::saveTo(const QString &path, bool reloadDesktop)
{
    const QString name = get_Song_Name(rowsOwner());
    const lrcTags tags{lrc_Ti_Str->text(), lrc_Ar_Str->text(), lrc_Al_Str->text(), lrc_By_Str->text()};
    const QString place = QStringLiteral("曲目：") + name + QStringLiteral("\r\n");
    if (!save_Lrc_File(path, 1, rows(), tags)) {
        msgbox::show(place + QStringLiteral("保存失败，请确定您有写入权限！\r\n\r\n地址：") + path,
                     msgbox::Critical, saveOrOpenFile::programTitle(), this);
        return;
    }
    m_modified = false;
    m_keepAnswered = false;
    m_droppedForEnd = false;
    if (reloadDesktop) {
        forms::get<lrcForm>()->startLoad(path);
        // The playing track has lyrics now: the track window shows their facts.
        set_LrcInfo_Frame_Enabled(true);
        msgbox::show(place + QStringLiteral("已成功保存，并匹配！\r\n\r\n地址：") + path, msgbox::Information,
                     saveOrOpenFile::programTitle(), this);
    } else {
        msgbox::show(place + QStringLiteral("已成功保存！\r\n\r\n地址：") + path, msgbox::Information,
                     saveOrOpenFile::programTitle(), this);
    }
}

void doLrcForm::save_Button_Click()
{
    const QString track = rowsOwner();
    const QString name = get_Song_Name(track);
    if (name.isEmpty()) {
        anotherSave_Button_Click();
        return;
    }
    QString existing;
    const QString path = lrcPathFor(name, &existing);
    if (!existing.isEmpty()) {
        const int answer = msgbox::show(
            QStringLiteral("该歌词文件已存在，是否覆盖？\r\n\r\n【Y】：覆盖\r\n【N】：另存为"), msgbox::YesNoCancel,
            saveOrOpenFile::programTitle(), this);
        if (answer != msgbox::Yes) {
            anotherSave_Button_Click();
            return;
        }
    }
    // The desktop follows the saved file only when it is the playing
    // track's: another track's lines must not show for this one.
    saveTo(path, track == nowPlay_File);
}

void doLrcForm::anotherSave_Button_Click()
{
    const QString path = file_Dialog(this, 2, QStringLiteral("选择要保存歌词同步文件的地址 - ") + saveOrOpenFile::programTitle(),
                                     get_Song_Name(rowsOwner()),
                                     QStringLiteral("歌词同步文件（*.LRC）") + QChar(0) + QStringLiteral("*.lrc"),
                                     QString(), QString());
    m_dialogPath = path;
    if (path.isEmpty())
        return;
    saveTo(path, false);
}

void doLrcForm::close_Click()
{
    setVisible(false);
}
