#pragma once
#include "platform/wave_out.h"

#include <QString>

// The plain-text report on a wave-out device, apart from any window.
namespace driverReport {

// The line labels, in the current interface language.
struct Labels {
    QString productName, productId, driverId, version, channels, formats, support;
};

// The report for one capability record: name, product and manufacturer ids,
// driver version (major.minor from the high and low byte), channels, the
// supported standard formats and the optional features, each in bit order;
// every line ends with CR LF.
QString build(const wave_out::Caps &caps, const Labels &labels);

// The driver version as major "." minor.
QString versionText(quint32 vDriverVersion);

} // namespace driverReport
