#pragma once
// Drives the real player from whole-program tests: its environment (a private
// home, answered message boxes and dialogs) and real X input through xdotool.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

namespace programDriver {

struct Window {
    qulonglong id = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

inline QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A visible window of the player with this pixel size.
inline bool waitForWindow(int w, int h, Window *found, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QStringList ids = xdotool({"search", "--onlyvisible", "--classname", "dqplayer"}).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const QString shell = xdotool({"getwindowgeometry", "--shell", id});
            const auto value = [&shell](const char *key) {
                const auto m = QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(key))).match(shell);
                return m.hasMatch() ? m.captured(1).toInt() : -1;
            };
            if (value("WIDTH") == w && value("HEIGHT") == h) {
                *found = {id.toULongLong(), value("X"), value("Y"), w, h};
                return true;
            }
        }
        QTest::qWait(200);
    }
    return false;
}

// Clicks at a point given in twips inside the window.
inline void click(const Window &window, int twipsX, int twipsY)
{
    xdotool({"mousemove", "--sync", QString::number(window.x + twipsX / 15), QString::number(window.y + twipsY / 15)});
    xdotool({"click", "1"});
}

// The player's environment: everything it writes stays below `home` and
// `work`; message boxes are logged to work/boxes.log and dialogs answered
// from work/answers.
inline QProcessEnvironment environment(const QString &home, const QString &work)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", work + "/run");
    env.insert("DQ_MSGBOX_LOG", work + "/boxes.log");
    env.insert("DQ_DIALOG_ANSWER", work + "/answers");
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

} // namespace programDriver
