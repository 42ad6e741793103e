/*
 * Turns one output device's capabilities into a multi-line report, placing a caller-supplied label
 * before each value and ending each line with CR LF.
 */
#include "playback/driverReport.h"

namespace driverReport {

namespace {

// The table is indexed by bit number: bit n of dwFormats selects entry n, so its order must follow
// the bits.
const char *const formatLines[] = {
    "   11.025Khz,Mono,8bit,11Kb/Ps",
    "   11.025Khz,Stereo,8bit,22Kb/Ps",
    "   11.025Khz,Mono,16bit,22Kb/Ps",
    "   11.025Khz,Stereo,16bit,43Kb/Ps",
    "   22.05Khz,Mono,8bit,22Kb/Ps",
    "   22.05Khz,Stereo,8bit,43Kb/Ps",
    "   22.05Khz,Mono,16bit,43Kb/Ps",
    "   22.05Khz,Stereo,16bit,86Kb/Ps",
    "   44.1Khz,Mono,8bit,43Kb/Ps",
    "   44.1Khz,Stereo,8bit,86Kb/Ps",
    "   44.1Khz,Mono,16bit,86Kb/Ps",
    "   44.1Khz,Stereo,16bit,172Kb/Ps",
};

const char *const supportLines[] = {
    "   Support Pitch",
    "   Support Playback",
    "   Support Volume Control",
    "   Support Left-Right Channals",
    "   Support Synchronization",
};

} // namespace

// The high byte goes before the dot and the low byte after it: 261 gives 261 / 256 = 1 and 261 %
// 256 = 5, so "1.5".
QString versionText(quint32 vDriverVersion)
{
    return QString::number(vDriverVersion / 256) + QLatin1Char('.') + QString::number(vDriverVersion % 256);
}

QString build(const wave_out::Caps &caps, const Labels &labels)
{
    const QString crlf = QStringLiteral("\r\n");
    // The name field holds at most 31 characters before its terminator.
    QString name = caps.szPname;
    // The name is cut at the first NUL, then at 31 characters, so nothing past its terminator
    // reaches the report.
    if (const qsizetype nul = name.indexOf(QChar(u'\0')); nul >= 0)
        name.truncate(nul);
    name.truncate(31);

    QString r;
    r += labels.productName + name + crlf;
    r += labels.productId + QString::number(caps.wPid) + crlf;
    r += labels.driverId + QString::number(caps.wMid) + crlf;
    r += labels.version + versionText(caps.vDriverVersion) + crlf;
    r += labels.channels + QString::number(caps.wChannels) + crlf + crlf;
    r += labels.formats + crlf;
    // Only the twelve listed bits are read, and higher bits are ignored. For example, dwFormats 5
    // (bits 0 and 2) adds the first and third lines.
    for (int bit = 0; bit < 12; ++bit)
        if (caps.dwFormats & (1u << bit))
            r += QLatin1String(formatLines[bit]) + crlf;
    // A blank line separates the format list from the support heading, matching the blank line
    // already added after the channels line.
    r += crlf + labels.support + crlf;
    for (int bit = 0; bit < 5; ++bit)
        if (caps.dwSupport & (1u << bit))
            r += QLatin1String(supportLines[bit]) + crlf;
    return r;
}

} // namespace driverReport
