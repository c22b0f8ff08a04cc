#pragma once

#include <QObject>
#include <QString>

class QSettings;

// Runs the library workers synchronously for the console commands and
// registers or unregisters libraries in the list of libraries. Each operation
// starts its worker's thread, waits for it in a local event loop on the main
// thread and reports on standard output: a dot per comic handled, a line per
// failure and a closing summary. One object serves one operation.
class ConsoleUILibraryCreator : public QObject
{
    Q_OBJECT

public:
    // settings: the settings of the command line with the group
    // "libraryConfig" entered; not owned.
    explicit ConsoleUILibraryCreator(QSettings *settings, QObject *parent = nullptr);

    // True when the library was created and registered.
    bool createLibrary(const QString &name, const QString &path, bool removeStaleLock);
    // True when the update finished without error.
    bool updateLibrary(const QString &path, bool removeStaleLock);
    // True when the library was added to the list and the list saved; the
    // outcome is printed either way.
    bool addExistingLibrary(const QString &name, const QString &path);
    // True when the library was removed from the list and the list saved.
    bool removeLibrary(const QString &name);

protected slots:
    void newComic(const QString &relativeComicPath, const QString &coverPath);
    void manageCreatingError(const QString &error);
    void manageUpdatingError(const QString &error);
    void done();

private:
    quint32 m_processed = 0;
    QSettings *m_settings = nullptr;
    bool m_error = false;
};

// Clears a stale maintenance lock of the library when asked to; true when the
// work may go on. Touches the disk.
bool recoverStaleLockIfRequested(const QString &libraryPath, bool requested);
void printMaintenanceLockHelp();
