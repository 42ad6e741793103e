#pragma once
#include <QString>

// The centred text of the progress bar, apart from any drawing.
namespace progressText {

// Blanks removed from both ends (the caption is stored this way).
QString trimBlanks(const QString &text);

// The percentage of `value` between `min` and `max`, two decimals and a
// point whatever the locale, then "%": 45 of 0..100 gives "45.00%".
// `max` must be greater than `min`.
QString percentage(double value, int min, int max);

// The text for a caption style: 0 none, 1 the caption, 2 the percentage,
// any other the caption, a blank and the percentage (the percentage alone
// when the caption is empty).
QString text(int captionStyle, const QString &caption, double value, int min, int max);

} // namespace progressText
