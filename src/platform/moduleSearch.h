#pragma once
#include <QStringList>

#include <functional>

class QLibrary;

// Where the program's own modules (loaded with QLibrary on first use) are
// looked for, in order: beside the program (a build tree or a portable
// copy), then where the install put them, then the build tree this copy was
// built in.
QStringList moduleCandidates(const QString &fileName, const QString &installDir, const QString &buildDir);

// Loads the first of `paths` that exists and that `take` accepts: `take`
// resolves what it needs from the library and keeps it, or logs why not and
// refuses. The library taken is returned and never unloaded; one refused is
// left loaded too, since unloading a library that links Qt is never safe.
// Null when none was taken.
QLibrary *loadFirstModule(const QStringList &paths, const std::function<bool(QLibrary &library, const QString &path)> &take);
