#pragma once
// The kill -9 tests: this test program started again in a child mode of its
// own, killed once it says it is in the middle of its work.
#include "support/testRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <csignal>

// Starts the child with `args`, waits until its output holds `word` and kills
// it with SIGKILL. False when it ended or never said the word.
inline bool killWhenItSays(const QStringList &args, const QByteArray &word)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), testRegistry::selfArguments(args));
    if (!child.waitForStarted())
        return false;
    QByteArray said;
    while (!said.contains(word) && child.state() == QProcess::Running)
        if (child.waitForReadyRead(1000))
            said += child.readAll();
    if (!said.contains(word))
        return false;
    ::kill(pid_t(child.processId()), SIGKILL);
    return child.waitForFinished(30000) && child.exitStatus() == QProcess::CrashExit;
}
