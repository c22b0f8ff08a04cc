/*
 * Turns a reading-list file or an existing list into entries matched against the library. Both
 * jobs load the library, move its comics into a read-only matcher and give each book an entry
 * whose choice starts as the automatic match. A failure returns early with its error or flag set
 * and the matcher null, so callers have to check those before using the matcher.
 */
#include "cbl/cblimportfile.h"

#include "cbl/cbllibraryloader.h"
#include "cbl/cblreader.h"
#include "log/logger.h"

CblImportFile loadListImportFile(const QList<CblListEntry> &entries, const QString &libraryPath)
{
    CblImportFile file;
    std::optional<CblLibrary> library = loadCblLibrary(libraryPath, CblLibraryScope::ComicsWithFiles);
    if (!library) {
        file.libraryUnreadable = true;
        return file;
    }
    file.folders = std::move(library->folders);
    // Without placeholders to match, a book can only be given a comic from the loaded scope.
    auto matcher = std::make_shared<const CblMatcher>(std::move(library->comics), QList<CblLibraryPlaceholder>());
    file.entries.reserve(entries.size());
    for (const CblListEntry &record : entries) {
        CblImportEntry entry;
        entry.book = record.book;
        entry.existingLink = record.link;
        const auto *linked = std::get_if<CblLibraryComic>(&record.link);
        // The matcher is not asked here, so a working link stays as the sole candidate even if the
        // book would match another comic.
        if (linked && linked->hasFile) {
            entry.result.match = record.link;
            entry.result.candidates = { record.link };
        } else {
            entry.result = matcher->match(record.book);
        }
        entry.chosen = entry.result.match;
        file.entries.append(std::move(entry));
    }
    // Moved only now, because the loop above still matches through it.
    file.matcher = std::move(matcher);
    return file;
}

CblImportFile loadCblImportFile(const QString &filePath, const QString &libraryPath)
{
    CblImportFile file;
    file.path = filePath;
    // Read before the library is loaded, so an unreadable file costs no database access.
    CblReadResult read = readCblFile(filePath);
    if (const auto *error = std::get_if<CblReadError>(&read)) {
        QLOG_WARN() << "Unable to read the reading list" << filePath << error->message;
        file.error = *error;
        return file;
    }
    file.readingList = std::move(std::get<CblReadingList>(read));

    std::optional<CblLibrary> library = loadCblLibrary(libraryPath, CblLibraryScope::Import);
    if (!library) {
        file.libraryUnreadable = true;
        return file;
    }
    file.listNames = std::move(library->listNames);
    file.folders = std::move(library->folders);
    auto matcher = std::make_shared<const CblMatcher>(std::move(library->comics), std::move(library->placeholders));
    file.entries.reserve(file.readingList.books.size());
    for (const CblBook &book : file.readingList.books) {
        CblImportEntry entry;
        entry.book = book;
        entry.result = matcher->match(book);
        entry.chosen = entry.result.match;
        file.entries.append(std::move(entry));
    }
    file.matcher = std::move(matcher);
    return file;
}
