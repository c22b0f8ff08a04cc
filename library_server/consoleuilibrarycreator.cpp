/*
 * Carries out the create, update, add and remove operations of the console and prints their
 * progress and outcome. Creating and updating check the folder, start a LibraryCreator thread and
 * wait in a local event loop until it finishes; its signals print the dots, set m_error or set a
 * local success flag, and the result depends on both. A new library is registered in the list only
 * after its scan succeeded. Adding and removing start no worker and change only the list.
 */
#include "consoleuilibrarycreator.h"

#include "db/databasemanagement.h"
#include "library/librarieslistlock.h"
#include "library/librarycreator.h"
#include "library/libraryregistration.h"
#include "library/tessarylibraries.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>

#include <iostream>

namespace {

// Lets a QString be written to std::cout like any other text, converted to UTF-8.
std::ostream &operator<<(std::ostream &stream, const QString &text)
{
    return stream << text.toStdString();
}

// The folder must exist; the clean absolute path of it, or empty (after the
// message) when it does not.
QString existingFolder(const QString &path)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir()) {
        std::cout << "Directory not found." << std::endl;
        return {};
    }
    // A relative path is resolved against the current directory and reduced to one spelling: in
    // /data, "comics/../books/" becomes "/data/books". The comparison with listed folders relies
    // on this form. Symbolic links are not resolved.
    return QDir::cleanPath(folder.absoluteFilePath());
}

// A library is addressed by its name: one that is empty or only blanks
// could not be named on the command line again.
bool refuseBlankName(const QString &name)
{
    if (!name.trimmed().isEmpty())
        return false;
    std::cout << "A library name cannot be empty." << std::endl;
    return true;
}

void printListedFolder(const QString &cleanPath, const QString &holder)
{
    std::cout << "The folder " << cleanPath << " is already in the list as the library \"" << holder << "\"."
              << std::endl;
}

// One folder under two names is one library (one id file, one UUID) that
// every "update all" would scan twice.
bool refuseListedFolder(const TessaryLibraries &libraries, const QString &cleanPath)
{
    const QString holder = libraries.nameOfFolder(cleanPath);
    if (holder.isEmpty())
        return false;
    printListedFolder(cleanPath, holder);
    return true;
}

// Prints nothing when no copy was kept, so it can be called after success and failure alike.
void reportDamagedListCopy(const TessaryLibraries &libraries)
{
    if (!libraries.damagedListCopyPath().isEmpty())
        std::cout << "The list of libraries could not be read; a copy of the settings file was kept at: "
                  << libraries.damagedListCopyPath() << std::endl;
}

void printListNotLocked()
{
    std::cout << "The list of libraries is being changed by another program: " << LibrariesListLock::lockFilePath()
              << std::endl;
}

} // namespace

ConsoleUILibraryCreator::ConsoleUILibraryCreator(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

void ConsoleUILibraryCreator::newComic(const QString &, const QString &)
{
    ++m_processed;
    // Flushed for each dot, as no line end follows that would make the progress visible.
    std::cout << "." << std::flush;
}

void ConsoleUILibraryCreator::manageCreatingError(const QString &error)
{
    // Only records and prints the failure; the event loop runs on until the thread itself has
    // finished.
    m_error = true;
    std::cout << std::endl << "Error creating library! " << error << std::endl;
}

void ConsoleUILibraryCreator::manageUpdatingError(const QString &error)
{
    m_error = true;
    std::cout << std::endl << "Error updating library! " << error << std::endl;
}

void ConsoleUILibraryCreator::done()
{
    std::cout << (m_error ? "Failed." : "Done!") << std::endl;
    if (m_processed != 0)
        std::cout << "Number of comics processed = " << m_processed << std::endl;
}

bool recoverStaleLockIfRequested(const QString &libraryPath, bool requested)
{
    // Without the request nothing is examined, and a lock that is still held shows up later as the
    // worker's own failure.
    if (!requested)
        return true;
    LibraryMaintenanceLock lock(libraryPath);
    if (!lock.tryLock(true)) {
        std::cout << "Recovery failed: " << lock.errorString() << std::endl;
        return false;
    }
    QString error;
    // Runs while the lock taken above is still in scope. A failure here stops createLibrary() and
    // updateLibrary() before they start their thread.
    if (!DatabaseLifecycle::resumeInterruptedRestore(libraryPath, &error, true)) {
        std::cout << "Recovery failed: " << error << std::endl;
        return false;
    }
    return true;
}

void printMaintenanceLockHelp()
{
    std::cout << "Wait for active maintenance to finish, or close the application holding the lock. If maintenance "
                 "was interrupted, check that no application is using this library on any computer, then retry with "
                 "--remove-stale-lock."
              << std::endl;
}

bool ConsoleUILibraryCreator::createLibrary(const QString &name, const QString &path, bool removeStaleLock)
{
    m_error = false;
    const QString cleanPath = existingFolder(path);
    // The folder is tested first, so a call that is wrong in both ways prints one message only.
    if (cleanPath.isEmpty() || refuseBlankName(name))
        return false;

    QEventLoop loop;
    LibraryCreator creator(m_settings);
    const QString dataFolder = libraryDataFolderPath(cleanPath);

    {
        // An early look at the list, so that a taken name or folder is refused before a long scan.
        // It does not settle the matter, because the list can change during the scan; the
        // registration at the end decides.
        TessaryLibraries libraries;
        libraries.load();
        if (libraries.contains(name)) {
            std::cout << "A Library named \"" << name << "\" already exists in database." << std::endl;
            return false;
        }
        if (refuseListedFolder(libraries, cleanPath))
            return false;
    }

    creator.createLibrary(cleanPath, dataFolder);
    // Without a data folder there is no earlier library to recover, so the request is then passed
    // over.
    if (QFileInfo::exists(dataFolder) && !recoverStaleLockIfRequested(cleanPath, removeStaleLock))
        return false;

    // Needed beside m_error: a run that ends with neither an error nor one of the two success
    // signals must not count as a success.
    bool succeeded = false;
    // All connections are made before start(), so no signal is missed. With this object as
    // context, the lambdas run in its thread and can set the local flag without a lock.
    connect(&creator, &QThread::finished, this, &ConsoleUILibraryCreator::done);
    connect(&creator, &LibraryCreator::comicAdded, this, &ConsoleUILibraryCreator::newComic);
    connect(&creator, &LibraryCreator::failedCreatingDB, this, &ConsoleUILibraryCreator::manageCreatingError);
    connect(&creator, &LibraryCreator::failedOpeningDB, this, &ConsoleUILibraryCreator::manageCreatingError);
    connect(&creator, &LibraryCreator::created, this, [&succeeded] { succeeded = true; });
    connect(&creator, &LibraryCreator::updated, this, [&succeeded] { succeeded = true; });
    connect(&creator, &QThread::finished, &loop, &QEventLoop::quit);

    std::cout << "Processing comics" << std::flush;
    creator.start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended, and destroying a
    // QThread that is still running aborts the program.
    creator.wait();

    if (!creator.damagedDatabaseCopy().isEmpty())
        std::cout << "The library database could not be read; it was moved to: " << creator.damagedDatabaseCopy()
                  << std::endl;
    if (m_error || !succeeded) {
        // Only a lock held by someone else gets the advice to wait or recover; it would not help
        // with, say, missing permissions.
        if (creator.lockFailure().error == QLockFile::LockFailedError)
            printMaintenanceLockHelp();
        return false;
    }

    // The list is read again under its lock right before the change, so that
    // a library another program registered during the scan is kept.
    TessaryLibraries libraries;
    using LibraryRegistration::Outcome;
    const LibraryRegistration::Result registration = LibraryRegistration::add(libraries, name, cleanPath);
    switch (registration.outcome) {
    // An entry that is already there counts as success, unlike a name or a folder that is taken.
    case Outcome::Added:
    case Outcome::AlreadyListed:
        reportDamagedListCopy(libraries);
        return true;
    case Outcome::NameTaken:
        std::cout << "A Library named \"" << name << "\" already exists in database." << std::endl;
        return false;
    case Outcome::FolderTaken:
        printListedFolder(cleanPath, registration.folderHolder);
        return false;
    // These two outcomes leave the switch for the shared message below, since the scan itself
    // succeeded and only the entry in the list is lacking.
    case Outcome::NotSaved:
        reportDamagedListCopy(libraries);
        break;
    case Outcome::ListLocked:
        break;
    }
    std::cout << "The library was created, but its registration could not be saved." << std::endl;
    return false;
}

bool ConsoleUILibraryCreator::updateLibrary(const QString &path, bool removeStaleLock)
{
    m_error = false;
    const QString cleanPath = existingFolder(path);
    if (cleanPath.isEmpty())
        return false;

    QEventLoop loop;
    LibraryCreator creator(m_settings);
    // Done before the worker is prepared and, unlike in createLibrary(), without looking for the
    // data folder first.
    if (!recoverStaleLockIfRequested(cleanPath, removeStaleLock))
        return false;
    creator.updateLibrary(cleanPath, libraryDataFolderPath(cleanPath));

    bool succeeded = false;
    connect(&creator, &QThread::finished, this, &ConsoleUILibraryCreator::done);
    connect(&creator, &LibraryCreator::comicAdded, this, &ConsoleUILibraryCreator::newComic);
    connect(&creator, &LibraryCreator::failedOpeningDB, this, &ConsoleUILibraryCreator::manageUpdatingError);
    connect(&creator, &LibraryCreator::updated, this, [&succeeded] { succeeded = true; });
    connect(&creator, &QThread::finished, &loop, &QEventLoop::quit);

    std::cout << "Processing comics" << std::flush;
    creator.start();
    loop.exec();
    creator.wait();

    if (creator.lockFailure().error == QLockFile::LockFailedError)
        printMaintenanceLockHelp();
    // Both conditions count, so a run that stops without reporting "updated" gives false.
    return !m_error && succeeded;
}

bool ConsoleUILibraryCreator::addExistingLibrary(const QString &name, const QString &path)
{
    const QString cleanPath = existingFolder(path);
    if (cleanPath.isEmpty() || refuseBlankName(name))
        return false;
    // Only a folder that already holds library data can be added; nothing is created here.
    if (!QFileInfo(libraryDataFolderPath(cleanPath)).isDir()) {
        std::cout << "No data folder found in path: " << cleanPath << std::endl;
        return false;
    }

    TessaryLibraries libraries;
    using LibraryRegistration::Outcome;
    // No load() comes before this call, unlike in removeLibrary(), which takes the lock and reads
    // the list itself.
    const LibraryRegistration::Result registration = LibraryRegistration::add(libraries, name, cleanPath);
    switch (registration.outcome) {
    case Outcome::ListLocked:
        printListNotLocked();
        return false;
    case Outcome::NameTaken:
        std::cout << "A Library named \"" << name << "\" already exists in the database." << std::endl;
        return false;
    case Outcome::FolderTaken:
        printListedFolder(cleanPath, registration.folderHolder);
        return false;
    case Outcome::NotSaved:
        reportDamagedListCopy(libraries);
        std::cout << "The list of libraries could not be saved: " << TessaryLibraries::settingsFilePath() << std::endl;
        return false;
    case Outcome::Added:
    case Outcome::AlreadyListed:
        break;
    }
    reportDamagedListCopy(libraries);
    std::cout << "Library added : " << name << " at " << cleanPath << std::endl;
    return true;
}

bool ConsoleUILibraryCreator::removeLibrary(const QString &name)
{
    // Taken before load() and kept in scope past save(), so that a change by another program using
    // the same lock cannot fall between the two and be overwritten.
    LibrariesListLock listLock;
    if (!listLock.lock()) {
        printListNotLocked();
        return false;
    }
    TessaryLibraries libraries;
    libraries.load();
    if (!libraries.contains(name)) {
        std::cout << "No Library named \"" << name << "\" in database." << std::endl;
        return false;
    }
    libraries.remove(name);
    const bool saved = libraries.save();
    // Comes before the test of the result, so that the kept copy is mentioned whether or not the
    // saving worked.
    reportDamagedListCopy(libraries);
    if (!saved) {
        std::cout << "The list of libraries could not be saved: " << TessaryLibraries::settingsFilePath() << std::endl;
        return false;
    }
    std::cout << "Library removed : " << name << std::endl;
    return true;
}
