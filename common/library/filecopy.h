#pragma once

#include <QString>

// Copies a file to a new file: the target is created exclusively, so an
// existing file (or one that appears meanwhile) is never overwritten, and it
// gets the source's permissions. The bytes are copied inside the kernel where
// the system can (copy_file_range), else through a large buffer. A failed
// copy leaves no partial target behind; error, when given, says why. Reads
// and writes the file system.
bool copyToNewFile(const QString &source, const QString &target, QString *error = nullptr);
