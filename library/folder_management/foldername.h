#pragma once

#include <QString>

// Whether a folder name holds one of the characters that some file systems
// the library may live on refuse: / \ : * ? " < > |
bool folderNameHasForbiddenCharacters(const QString &name);
