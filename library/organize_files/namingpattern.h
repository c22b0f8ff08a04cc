#pragma once

#include "organize_files/comicentry.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The naming pattern language of the organizer: a pattern such as
// "{series}< #{number:000}>< - {title}>" turns a comic's metadata into a
// relative target path. Pure text work, safe on any thread; nothing here
// reads or changes the disk.
namespace OrganizeFiles {

// publisher, imprint, series, volume, number, count, title, year, month,
// storyArc, arcNumber, writer, filename: the order of the Insert menu.
QStringList fieldNames();

// The target of the entry relative to the base folder, "/"-separated, ending
// in the entry's suffix. When missing is given, the translated names of the
// fields that fell back to a default text are appended to it.
QString renderPath(const QString &pattern, const ComicEntry &entry, QStringList *missing);

// The text made safe as one folder or file name on any system the library
// may be shared with; may come out empty.
QString sanitizePathPart(const QString &text);
QString sanitizePathPart(QStringView text);

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, before the first "." and in any case.
bool isReservedDeviceName(const QString &name);

// The pieces that make the pattern unusable (unknown fields, misplaced
// specs, unbalanced "{" or "<"); empty when it can be used.
QStringList patternErrors(const QString &pattern);

// (display name, pattern) of the five path presets or of the five file-name
// presets; the first of each is the default of its mode.
QList<QPair<QString, QString>> builtInPresets(bool pathPresets);

QString defaultPattern(bool pathPattern);

} // namespace OrganizeFiles
