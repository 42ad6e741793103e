/*
 * Swaps message boxes and dialogs for answerers when environment variables name files, and leaves
 * both untouched otherwise. Each message box is logged as one tab-separated line and answered with
 * a fixed number or its style's first button. Each dialog takes the next line of an answer file,
 * which is read again on every request.
 */
#include "support/environmentAnswers.h"

#include "core/myCommondialog.h"
#include "platform/message_box.h"

#include <QFile>
#include <QStringList>

#include <memory>

namespace environmentAnswers {

void messageBoxes()
{
    const QString logPath = qEnvironmentVariable("DQ_MSGBOX_LOG");
    if (logPath.isEmpty())
        return;
    const int fixed = qEnvironmentVariableIntValue("DQ_MSGBOX_ANSWER");
    msgbox::setAnswerer([logPath, fixed](const msgbox::Request &r) {
        QFile f(logPath);
        if (f.open(QIODevice::Append)) {
            QString line = r.title + QStringLiteral("\t") + r.text;
            // Line breaks become spaces so one box stays one log line, e.g. "a\nb" logs as "a b".
            line.replace(u'\n', u' ').replace(u'\r', u' ');
            f.write((line + QStringLiteral("\n")).toUtf8());
        }
        // An unset or zero DQ_MSGBOX_ANSWER reads as 0, which falls back to the first button.
        return fixed ? fixed : msgbox::firstButton(r.style);
    });
}

void dialogs()
{
    const QString answers = qEnvironmentVariable("DQ_DIALOG_ANSWER");
    if (answers.isEmpty())
        return;
    const QString log = qEnvironmentVariable("DQ_DIALOG_LOG");
    // The count of dialog requests so far, held by pointer because the non-mutable lambda cannot
    // change a captured int.
    auto next = std::make_shared<int>(0);
    myCommondialog::setAnswerer([answers, log, next](const myCommondialog::Request &r) {
        if (!log.isEmpty()) {
            QFile f(log);
            if (f.open(QIODevice::Append))
                f.write((myCommondialog::kindName(r.kind) + u'\t' + r.title + u'\n').toUtf8());
        }
        QStringList lines;
        QFile f(answers);
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split(u'\n');
        // The count advances even on a cancel, so the third request always reads line index 2.
        const int index = (*next)++;
        myCommondialog::Answer a;
        const QString line = index < lines.size() ? lines.at(index).trimmed() : QString();
        if (line.isEmpty())
            return a;
        // One line fills every field, and the asking dialog uses the one it needs.
        a.accepted = true;
        a.path = line;
        a.colour = QColor(line);
        a.font.fromString(line);
        return a;
    });
}

} // namespace environmentAnswers
