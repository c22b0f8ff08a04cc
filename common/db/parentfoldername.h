#pragma once

#include <QString>

// The second-to-last "/"-separated element of a path (empty elements kept), or
// empty text when the path has a single element. Text only; touches no file.
QString parentFolderNameOfPath(const QString &path);
