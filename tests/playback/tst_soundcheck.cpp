// The sound-card report: the builder as a pure function over capability
// records, and the window around it with the device answers set by the test.
#include "controls/dqButton.h"
#include "core/Form.h"
#include "core/publciParameter.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/driverReport.h"
#include "support/stateWait.h"

#include <QCloseEvent>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTest>

namespace {

// The seven label prefixes, in the order the report prints them: each expected text below starts
// its lines with these.
const driverReport::Labels labels{"Name:", "Pid:", "Mid:", "Ver:", "Ch:", "Formats:", "Support:"};

// Fixes the manufacturer, product, name and channels, so the rows differ only in formats, support
// and version. The version prints as high byte, dot, low byte: 0x0105 gives "Ver:1.5", and 0x0A01
// gives "10.1".
wave_out::Caps caps(quint32 formats, quint32 support, quint32 version = 0x0105)
{
    wave_out::Caps c;
    c.wMid = 65535;
    c.wPid = 7;
    c.vDriverVersion = version;
    c.szPname = QStringLiteral("HDA Intel PCH");
    c.dwFormats = formats;
    c.wChannels = 2;
    c.dwSupport = support;
    return c;
}

} // namespace

class tst_soundcheck : public QObject
{
    Q_OBJECT

private slots:
    // The window test's query lambda captures a local counter by reference. Clearing the source
    // after each test keeps a later check from calling into a finished test.
    void cleanup()
    {
        check_SoundDriver_Form::setDeviceSource({}, {});
    }

    void report_everyFormatAndFeatureInBitOrder()
    {
        // With every bit set, there are still only twelve format lines and five support lines, in
        // bit order. The rates match bytes per second over 1024, rounded: 11025 Hz × 2 channels ×
        // 2 bytes = 44100, which gives 43.
        const QString r = driverReport::build(caps(0xFFFFFFFF, 0xFFFFFFFF), labels);
        const QString expected = QStringLiteral(
            "Name:HDA Intel PCH\r\nPid:7\r\nMid:65535\r\nVer:1.5\r\nCh:2\r\n\r\nFormats:\r\n"
            "   11.025Khz,Mono,8bit,11Kb/Ps\r\n   11.025Khz,Stereo,8bit,22Kb/Ps\r\n"
            "   11.025Khz,Mono,16bit,22Kb/Ps\r\n   11.025Khz,Stereo,16bit,43Kb/Ps\r\n"
            "   22.05Khz,Mono,8bit,22Kb/Ps\r\n   22.05Khz,Stereo,8bit,43Kb/Ps\r\n"
            "   22.05Khz,Mono,16bit,43Kb/Ps\r\n   22.05Khz,Stereo,16bit,86Kb/Ps\r\n"
            "   44.1Khz,Mono,8bit,43Kb/Ps\r\n   44.1Khz,Stereo,8bit,86Kb/Ps\r\n"
            "   44.1Khz,Mono,16bit,86Kb/Ps\r\n   44.1Khz,Stereo,16bit,172Kb/Ps\r\n"
            "\r\nSupport:\r\n   Support Pitch\r\n   Support Playback\r\n   Support Volume Control\r\n"
            "   Support Left-Right Channals\r\n   Support Synchronization\r\n");
        QCOMPARE(r, expected);
    }

    // 0x900 sets bits 8 and 11, the ninth and twelfth lines of the full list: 44.1 kHz mono 8-bit
    // and 44.1 kHz stereo 16-bit. Support 0x4 is the third feature, volume control. A name stops
    // at NUL and is cut to 31 characters. Bits above the twelve formats (0xF000) and the five
    // features (0xE0) print nothing.
    void report_rows_data()
    {
        QTest::addColumn<quint32>("formats");
        QTest::addColumn<quint32>("support");
        QTest::addColumn<quint32>("version");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expectedStart");
        QTest::addColumn<QString>("expectedEnd");
        QTest::newRow("no features ends with the label")
            << 0x900u << 0u << 0x0105u << "card" << "Name:card\r\n"
            << "Formats:\r\n   44.1Khz,Mono,8bit,43Kb/Ps\r\n   44.1Khz,Stereo,16bit,172Kb/Ps\r\n\r\nSupport:\r\n";
        QTest::newRow("5.0") << 0u << 0x4u << 0x0500u << "card" << "Name:card\r\nPid:7\r\nMid:65535\r\nVer:5.0\r\n"
                             << "Support:\r\n   Support Volume Control\r\n";
        QTest::newRow("10.1") << 0u << 0u << 0x0A01u << "card" << "Name:card\r\nPid:7\r\nMid:65535\r\nVer:10.1\r\n"
                              << "Formats:\r\n\r\nSupport:\r\n";
        QTest::newRow("name ends at NUL") << 0u << 0u << 0x0105u << QStringLiteral("声卡\0junk") << "Name:声卡\r\n"
                                          << "Support:\r\n";
        QTest::newRow("name longer than 31") << 0u << 0u << 0x0105u << QString(40, QChar(u'名'))
                                             << "Name:" + QString(31, QChar(u'名')) + "\r\n" << "Support:\r\n";
        QTest::newRow("unknown bits unreported") << 0xF000u << 0xE0u << 0x0105u << "x" << "Name:x\r\n"
                                                 << "Formats:\r\n\r\nSupport:\r\n";
    }
    // Only the head and tail are pinned, so each row states just the part it is about.
    void report_rows()
    {
        QFETCH(quint32, formats);
        QFETCH(quint32, support);
        QFETCH(quint32, version);
        QFETCH(QString, name);
        QFETCH(QString, expectedStart);
        QFETCH(QString, expectedEnd);
        wave_out::Caps c = caps(formats, support, version);
        c.szPname = name;
        const QString r = driverReport::build(c, labels);
        QVERIFY2(r.startsWith(expectedStart), qPrintable(r));
        QVERIFY2(r.endsWith(expectedEnd), qPrintable(r));
    }

    void window_reportsOnceClosesEmptyAndHides()
    {
        int queries = 0;
        // One device. Asking for any index but 0 answers with no record, so only a query of index
        // 0 can fill the report.
        check_SoundDriver_Form::setDeviceSource([] { return 1; }, [&](int index) -> std::optional<wave_out::Caps> {
            ++queries;
            if (index != 0)
                return std::nullopt;
            return caps(0x1, 0x0);
        });
        check_SoundDriver_Form *w = forms::get<check_SoundDriver_Form>();
        QCOMPARE(w->size(), QSize(453, 385));
        w->setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));
        // Showing runs no report.
        QCOMPARE(w->checkResult_Text->toPlainText(), QString());
        QTest::mouseClick(w->check, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(w->check, Qt::LeftButton, {}, QPoint(6, 5));
        // Each click queries again, yet the product name appears once: a check replaces the
        // report, it does not add to it.
        QCOMPARE(queries, 2);
        QCOMPARE(w->reportText().count(driver_ProductName), 1);
        QVERIFY(w->reportText().contains("\r\n"));
        // Shown as line breaks, not as CR characters.
        QVERIFY(!w->checkResult_Text->toPlainText().contains(QChar(u'\r')));
        // One block per CRLF plus one, so each CRLF became exactly one line break.
        QCOMPARE(w->checkResult_Text->document()->blockCount(), w->reportText().count("\r\n") + 1);

        // The window manager's close does what the close icon does; the window stays.
        QVERIFY(!w->QWidget::close());
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), stateWait);
        QCOMPARE(w->checkResult_Text->toPlainText(), QString());
        QCOMPARE(forms::existing<check_SoundDriver_Form>(), w);
        w->setVisible(true);
        QCOMPARE(w->checkResult_Text->toPlainText(), QString());
        w->close_Click();
        // Unlike the window manager's close, close_Click hides at once, with no wait.
        QVERIFY(!w->isVisible());
    }

    void window_noDeviceOrFailedQueryWritesNothing()
    {
        check_SoundDriver_Form *w = forms::get<check_SoundDriver_Form>();
        check_SoundDriver_Form::setDeviceSource([] { return 1; }, [](int) { return std::optional(caps(0x2, 0)); });
        // A good report first, so the next two checks can show they leave it untouched.
        w->check_Click();
        const QString before = w->reportText();
        QVERIFY(!before.isEmpty());

        check_SoundDriver_Form::setDeviceSource([] { return 1; }, [](int) { return std::optional<wave_out::Caps>(); });
        w->check_Click();
        QCOMPARE(w->reportText(), before);
        // qFatal ends the whole run: with zero devices the check must stop before asking for
        // capabilities.
        check_SoundDriver_Form::setDeviceSource([] { return 0; }, [](int) -> std::optional<wave_out::Caps> {
            qFatal("no device: capabilities must not be asked for");
            return std::nullopt;
        });
        w->check_Click();
        QCOMPARE(w->reportText(), before);
        QVERIFY(!w->get_CheckResult());
        // The result follows the device count alone: two devices give true with no query function
        // at all.
        check_SoundDriver_Form::setDeviceSource([] { return 2; }, {});
        QVERIFY(w->get_CheckResult());
        // Checking from code never shows the window.
        QVERIFY(!w->isVisible());
    }

    void window_onTheRealSoundSystemNeverHangs()
    {
        // Whatever the machine has (often nothing, or a card another
        // program holds), the report comes back.
        check_SoundDriver_Form *w = forms::get<check_SoundDriver_Form>();
        // Closing empties the text, so an empty report afterwards really means this check wrote
        // nothing.
        w->close_Click();
        w->check_Click();
        // A report is expected only when a device exists and its capabilities answer, the same two
        // conditions the fake sources cover above.
        if (wave_out::deviceCount() > 0 && wave_out::caps(0))
            QVERIFY(w->reportText().startsWith(driver_ProductName));
        else
            QCOMPARE(w->reportText(), QString());
    }
};

QTEST_MAIN(tst_soundcheck)
#include "tst_soundcheck.moc"
