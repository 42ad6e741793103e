#pragma once
#include <QString>

// The questions the lyrics editor asks before edits the user has not saved
// could be lost, in the interface language. Every one gives Yes the same
// meaning, saving the edits to their track's lyrics file, and names the
// buttons as the box shows them.
namespace lrcEditorQuestions {

// Another track plays: No keeps the edits in the editor.
QString trackChanged(const QString &trackName);
// The editor is about to take other lyrics (reload, open): No drops the
// edits, Cancel keeps them and takes nothing.
QString replacing(const QString &trackName);
// The program is about to end: No ends it without saving, Cancel keeps it
// running.
QString ending(const QString &trackName);

} // namespace lrcEditorQuestions
