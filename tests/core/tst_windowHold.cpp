// Windows held disabled by several dialogs at once: a window comes back only
// when the last holder lets it go.
#include "core/windowHold.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

class tst_windowHold : public QObject
{
    Q_OBJECT
private slots:
    void lastHolderFreesTheWindow_data()
    {
        QTest::addColumn<QString>("steps");   // h<holder><windows>, r<holder><windows>, a<holder>: hold, release, release all
        QTest::addColumn<QString>("enabled"); // state of windows m and l after the steps
        QTest::newRow("one dialog") << "hSml rSml" << "ml";
        QTest::newRow("about over settings: about closes") << "hSml hAml rAml" << "";
        QTest::newRow("about over settings: both close") << "hSml hAml rAml aS" << "ml";
        QTest::newRow("settings closes under the about box") << "hSml hAml aS" << "";
        QTest::newRow("holding twice counts once") << "hSm hSm rSm" << "ml";
        QTest::newRow("a release by one who holds nothing") << "hSml rAml" << "";
        QTest::newRow("part of a hold let go") << "hSml rSm" << "m";
        QTest::newRow("release all of one holder") << "hSml hAl aS" << "m";
    }
    void lastHolderFreesTheWindow()
    {
        QFETCH(QString, steps);
        QFETCH(QString, enabled);
        QWidget m, l;
        static char settings, about;
        for (const QString &step : steps.split(u' ')) {
            const void *holder = step.at(1) == u'S' ? &settings : &about;
            QList<QWidget *> windows;
            for (QChar c : step.mid(2))
                windows << (c == u'm' ? &m : &l);
            if (step.at(0) == u'h')
                windowHold::hold(holder, windows);
            else if (step.at(0) == u'r')
                windowHold::release(holder, windows);
            else
                windowHold::releaseAll(holder);
        }
        QCOMPARE(m.isEnabled(), enabled.contains(u'm'));
        QCOMPARE(l.isEnabled(), enabled.contains(u'l'));
        QCOMPARE(windowHold::isHeld(&m), !enabled.contains(u'm'));
        windowHold::releaseAll(&settings);
        windowHold::releaseAll(&about);
    }

    // A window destroyed while held is forgotten, not touched later.
    void destroyedWindowIsForgotten()
    {
        static char holder;
        auto w = std::make_unique<QWidget>();
        windowHold::hold(&holder, {w.get()});
        w.reset();
        windowHold::releaseAll(&holder);
        QWidget again;
        QVERIFY(!windowHold::isHeld(&again));
    }
};

QTEST_MAIN(tst_windowHold)
#include "tst_windowHold.moc"
