#include "fuzz/fuzzSupport.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// Readers warn about every odd input; at fuzzing speed that is megabytes of
// noise. Fatal messages still end the run (and count as a finding).
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        std::abort();
    }
    if (type == QtCriticalMsg)
        std::fprintf(stderr, "qCritical: %s\n", qPrintable(message));
}

QTemporaryDir *scratch()
{
    // Memory-backed when possible: the readers' atomic writes sync to disk,
    // which would otherwise cap a run at a few inputs a second.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir *dir = new QTemporaryDir(base + QStringLiteral("/dqfuzz-XXXXXX"));
    return dir;
}

} // namespace

QString scratchDir()
{
    return scratch()->path();
}

QString asFile(const QByteArray &bytes, const QString &fileName)
{
    const QString path = scratchDir() + QLatin1Char('/') + fileName;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write fuzz input to %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

Split splitAtNul(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul < 0)
        return {QByteArray(), bytes};
    return {bytes.left(nul), bytes.mid(nul + 1)};
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(fuzz::quietHandler);
    // Kept for the whole run: readers may touch widgets, fonts and settings.
    static int argc = 1;
    static char name[] = "dqfuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Cancel); });
    std::atexit([] { delete fuzz::scratch(); });
    return 0;
}
