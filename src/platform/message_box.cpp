#include "platform/message_box.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace msgbox {

namespace {

Answerer &answerer()
{
    static Answerer a;
    return a;
}

} // namespace

int firstButton(int style)
{
    switch (style & 0x0F) {
    case OkCancel: return Ok;
    case AbortRetryIgnore: return Abort;
    case YesNoCancel: case YesNo: return Yes;
    case RetryCancel: return Retry;
    default: return Ok;
    }
}

int show(const QString &text, int style, const QString &title, QWidget *parent)
{
    if (answerer())
        return answerer()(Request{text, style, title});

    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    switch (style & 0x70) {
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton b; int answer; };
    std::vector<B> buttons;
    switch (style & 0x0F) {
    case OkCancel: buttons = {{QMessageBox::Ok, Ok}, {QMessageBox::Cancel, Cancel}}; break;
    case AbortRetryIgnore: buttons = {{QMessageBox::Abort, Abort}, {QMessageBox::Retry, Retry}, {QMessageBox::Ignore, Ignore}}; break;
    case YesNoCancel: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}}; break;
    case YesNo: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}}; break;
    case RetryCancel: buttons = {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}}; break;
    default: buttons = {{QMessageBox::Ok, Ok}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const B &b : buttons)
        set |= b.b;
    box.setStandardButtons(set);
    const int defIndex = (style & DefaultButton3) ? 2 : (style & DefaultButton2) ? 1 : 0;
    if (defIndex < int(buttons.size()))
        box.setDefaultButton(buttons[size_t(defIndex)].b);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const B &b : buttons)
        if (b.b == clicked)
            return b.answer;
    // Closed with Esc or the title bar: Cancel where there is one, else the only button.
    for (const B &b : buttons)
        if (b.answer == Cancel || b.answer == No)
            return b.answer;
    return buttons.front().answer;
}

void setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

void clearAnswerer()
{
    answerer() = nullptr;
}

} // namespace msgbox
