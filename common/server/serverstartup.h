#pragma once

#include <QList>
#include <QString>

// Start-up steps of a library program's service.

// The verdict on a library's database shown at start-up: "OK", "WARNING!
// Library does not exist on disk", or "WARNING! DB read access: YES|NO, DB
// write access: YES|NO, can write to disk: YES|NO". Probes the files.
QString libraryState(const QString &libraryPath);

// One library of the start-up block: "name [id, uuid, path]" and its
// libraryState verdict.
struct LibraryStatusLine
{
    QString description;
    QString verdict;
};

// Every library of the freshly loaded list, in list order, each database
// probed. Both library programs' blocks show these.
QList<LibraryStatusLine> librariesStatus();

// Logs the system and configuration block: the system information and each
// library of the list with the state of its database. Reads the settings
// file and probes every library's database.
void printStartupStatus();

// For each library of the list: finishes or undoes a database restore that
// was cut short, then brings an older database to the current version. Both
// run under the library's maintenance lock; a library whose lock another
// owner holds is skipped with a warning. Rewrites library databases.
void recoverInterruptedRestores();
