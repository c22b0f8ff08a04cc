#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

// One library of the user's list.
struct LibraryEntry
{
    QString name; // display name; the window and the console address a library by it
    QString path; // the library's root folder, the one that holds ".tessarylibrary"
    qint32 id = 0; // unique within the list; the interfaces facing the database use it
    QUuid uuid; // permanent identity, also kept in the library's "id" file

    friend bool operator==(const LibraryEntry &, const LibraryEntry &) = default;
};

// The user's libraries as stored under the key LIBRARIES of the settings file
// "<application name>.ini" in the application's local data folder, which the
// library manager and the headless server share.
//
// An object is a snapshot: nothing is read until load() and nothing is written
// until save(). There is no process-wide instance; code on any thread makes its
// own object and loads it, the settings file being the shared state. One object
// is used by one thread at a time and holds no lock. load(), save() and
// addLibrary() read or write the disk; the lookups do not.
//
// Lookups compare names exactly (case-sensitive) and take the first match in
// list order.
class TessaryLibraries : public QObject
{
    Q_OBJECT

public:
    TessaryLibraries();
    // Copies only the list; the copy is a new object without parent.
    TessaryLibraries(const TessaryLibraries &other);
    TessaryLibraries &operator=(const TessaryLibraries &other);
    ~TessaryLibraries() override;

    QStringList getNames() const;
    // Empty when no library has that name.
    QString getPath(const QString &name) const;
    // Empty when no library has that id: callers must treat an empty path as
    // "no such library", never as a folder.
    QString getPath(int id) const;
    QString getName(int id) const;
    // -1 when no library has that name.
    int getId(const QString &name) const;
    // The null UUID when no library has that name.
    QUuid getUuid(const QString &name) const;
    bool contains(const QString &name) const;
    // The name of the library whose folder is this one, comparing canonical
    // paths (the clean path for a folder that is gone); empty when none is.
    QString nameOfFolder(const QString &path) const;

    // Neither saves; both do nothing when the name is not in the list.
    void remove(const QString &name);
    void rename(const QString &oldName, const QString &newName);

    // The entries in stored order.
    const QList<LibraryEntry> &entries() const { return m_libraries; }
    // The entries in the natural order of their names (case-insensitive,
    // digit-aware).
    QList<LibraryEntry> sortedLibraries() const;

    // "<library>/.tessarylibrary/id", the file that holds the library's UUID.
    // Builds text only. Empty for an empty library path, which names no folder.
    static QString libraryIdFilePath(const QString &libraryPath);
    // The settings file that holds the list: "<application name>.ini" in the
    // application's local data folder. Builds text only.
    static QString settingsFilePath();

public slots:
    // Appends a library with the next free id (the highest id plus one) and the
    // UUID of its id file, writing a new UUID there when the file holds none.
    // Does not save.
    void addLibrary(const QString &name, const QString &path);
    // Reads the list from the settings file, migrating the older stored form.
    // A missing value leaves the list as it is; a damaged one empties it. A
    // settings file that is not INI any more counts as damaged (and leaves
    // the list as it is).
    void load();
    // Writes the list to the settings file; false when the file cannot be
    // written. When the value load() found could not be read, a copy of the
    // settings file is kept beside it first (damagedListCopyPath()), and
    // nothing is written when that copy cannot be made.
    bool save();

    // The last load() found a stored value that could not be read.
    bool loadedDamagedList() const { return m_loadedDamaged; }
    // The copy the last save() kept of a settings file whose list could not
    // be read; empty when it kept none.
    QString damagedListCopyPath() const { return m_damagedCopyPath; }

private:
    bool keepDamagedSettingsCopy();

    QList<LibraryEntry> m_libraries;
    bool m_loadedDamaged = false;
    QString m_damagedCopyPath;
};

Q_DECLARE_METATYPE(TessaryLibraries)
