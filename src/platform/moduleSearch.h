#pragma once
#include <QStringList>

// Where the program's own modules (loaded with QLibrary on first use) are
// looked for, in order: beside the program (a build tree or a portable
// copy), then where the install put them, then the build tree this copy was
// built in.
QStringList moduleCandidates(const QString &fileName, const QString &installDir, const QString &buildDir);
