#pragma once
#include <QString>

// Saves that happen on their own (the playlist after every change, the
// last-played file at every track) must not fail in silence: what the user
// sees would be gone after a restart. The user is told at the first failure
// of a file, and not again for that file until one of its saves goes through:
// on a full disk every change would otherwise raise a box.
namespace saveFailure {

// After each save of `file`: a failure is told once with `text`.
void report(const QString &file, bool saved, const QString &text);

// The texts, in the interface language.
QString settingsText();
QString playListText(const QString &file);
// A file name longer than its folder's file system takes (a download's or
// the lyrics' name): said before anything is fetched.
QString nameTooLongText();

} // namespace saveFailure
