#pragma once
#include <QString>

class QWidget;

// A path as a tooltip: on one line as wide as the screen under `where`
// allows, broken (after a "/" where one fits, else where the line is full)
// only where the path is wider than that. The path stays plain text: no
// part of it is read as markup, and its spaces are kept as they are.
QString pathToolTip(const QString &path, const QWidget *where);
