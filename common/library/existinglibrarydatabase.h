#pragma once

#include <QString>

// What a library creation finds where its database goes. A creation must
// never take the place of a database that is there but did not open: one
// kept from this user by its rights is left alone, a damaged one is kept in
// the data folder's "recovery" folder first.
struct ExistingLibraryDatabase
{
    enum class State {
        None, // no file: a new library
        Readable, // a library database with its version: the creation updates it
        NoAccess, // the file cannot be opened for lack of rights
        Busy, // another program holds it locked
        Damaged, // it opens but is no readable library database
    };

    State state = State::None;
    QString version; // for Readable
    QString detail; // the system's or the database's own words, for the other states

    // Opens and reads the file; touches nothing. Uses a connection of its own
    // on the calling thread and removes it again.
    static ExistingLibraryDatabase inspect(const QString &databaseFile);

    // Copies the database and its side files into the "recovery" folder of
    // the library data folder (as a restore keeps an invalid database);
    // returns the copy's path, or an empty string with *error set.
    static QString keepDamagedCopy(const QString &libraryPath, QString *error);
};
