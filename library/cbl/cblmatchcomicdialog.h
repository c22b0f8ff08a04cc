#pragma once

#include "cbl/cblbook.h"
#include "cbl/cblfolderrow.h"
#include "cbl/cbllibraryrecords.h"
#include "db/descriptivecomicmetadata.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class CblFindComicPage;
class QLabel;
class QStackedWidget;

// What the match dialog's loading job finds in the library.
struct LoadedLibrary
{
    bool failed = false; // the library could not be read
    QList<CblFolderRow> folders;
    QString suggestedFolder; // where the page opens; empty for none
};

// The job: opens its own connection to the library, loads the comics with a
// file and the folders, and suggests the folder of the best candidate.
// Touches the database; any thread.
LoadedLibrary loadLibraryForMatching(const CblBook &book, const QString &libraryPath);

// Lets the user pick the library comic that a missing comic stands for: the
// library is loaded on a worker thread, then the find-comic page shows the
// one comic. Accepted with chosenComic set, or rejected with it empty; the
// caller does the linking.
class CblMatchComicDialog : public QDialog
{
    Q_OBJECT

public:
    // folderId, when given, limits the page's display and search to that folder.
    CblMatchComicDialog(const DescriptiveComicMetadata &metadata, const QString &libraryPath,
                        std::optional<qulonglong> folderId, QWidget *parent = nullptr);

    std::optional<CblLibraryComic> chosenComic() const { return m_chosenComic; }

private:
    void showLoaded(const LoadedLibrary &library, const CblBook &book, std::optional<qulonglong> folderId);

    QStackedWidget *m_pages = nullptr;
    QLabel *m_status = nullptr;
    CblFindComicPage *m_page = nullptr;
    std::optional<CblLibraryComic> m_chosenComic;
};
