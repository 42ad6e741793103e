#pragma once
#include <QString>

#include <exception>
#include <functional>

class Label;
class PictureBox;

// Display steps shared by the mini and video windows' clocks.
namespace playerDisplay {

// One marquee step of a label wider than its frame: moving left (any Tag
// but "1") it turns once its right end is 200 twips inside the frame,
// moving right (Tag "1") once its Left reaches 200. `left` is the label's
// Left in twips, kept apart from the pixel grid so small steps add up.
void marqueeStep(Label *label, double &left, double frameWidth, double step);

// Left that centres the label in its frame.
double centred(const Label *label, const PictureBox *frame);

// Runs one step of a clock tick; a failure is logged and the tick goes on.
void guarded(const char *window, const char *step, const std::function<void()> &work);

} // namespace playerDisplay
