#pragma once

#include "cbl/cblfolderrow.h"
#include "cbl/cblimportentry.h"
#include "db/comicdb.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QTreeView;

// The page on which the user picks a library comic by hand: the library's
// folder tree, the comics of a folder or of a search, values that differ from
// the entry's book in the difference colour. Mode 0 serves the entries of a
// reading list, with the navigation between its problems; mode 1 a single
// comic. Each folder display and search opens its own connection to the
// library on the GUI thread. Choosing only emits comicChosen.
class CblFindComicPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int folderIdRole = Qt::UserRole + 1;
    static constexpr int comicPositionRole = Qt::UserRole + 2;
    static constexpr int searchDelayMs = 300;
    static constexpr int searchLimit = 500;

    CblFindComicPage(const QString &libraryPath, int mode, QWidget *parent = nullptr);

    void setFolders(const QList<CblFolderRow> &folders);
    void setDifferenceColor(const QColor &color);
    // Lists and searches only that folder; hides the folder tree.
    void restrictToFolder(quint64 folderId);
    void showEntry(const CblImportEntry &entry, int row, int rowCount, int status, const QString &folderPath,
                   int problemIndex, int problemCount, bool canGoToPrevious, bool canGoToNext);

signals:
    void backRequested();
    void previousProblemRequested();
    void nextProblemRequested();
    void comicChosen(const CblLibraryComic &comic, bool goToNextProblem);

private:
    void showFolderComics(quint64 folderId);
    void showCurrentFolder();
    QString folderHeading(quint64 folderId) const;
    void runSearch();
    void fillComicList(const QList<ComicDB> &comics);
    void chooseSelectedComic();

    QString m_libraryPath;
    int m_mode = 0;
    std::optional<quint64> m_folderRestriction;
    CblImportEntry m_entry;
    QColor m_differenceColor;
    QList<ComicDB> m_comics;
    QHash<quint64, QStandardItem *> m_folderItems;
    QHash<QString, quint64> m_folderIds;

    QLabel *m_title = nullptr;
    QLabel *m_problemLine = nullptr;
    QLabel *m_position = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QTreeView *m_folderTree = nullptr;
    QStandardItemModel *m_folderModel = nullptr;
    QLabel *m_heading = nullptr;
    QLineEdit *m_search = nullptr;
    QTreeView *m_comicList = nullptr;
    QStandardItemModel *m_comicModel = nullptr;
    QCheckBox *m_goToNext = nullptr;
    QPushButton *m_use = nullptr;
    QTimer *m_searchTimer = nullptr;
};
