#pragma once

#include <QString>

#include <optional>

// The file name a cover saved to a folder of the user's gets: the name with
// ".jpg" appended, every character that a file name must not hold on any of
// the systems the library may be shared with (< > : " / \ | ? *) replaced by
// "_", so the file stays inside the chosen folder, and the dots it starts with
// left out, so it is not hidden. Nothing for a name that leaves no text.
std::optional<QString> coverFileNameFor(const QString &name);
