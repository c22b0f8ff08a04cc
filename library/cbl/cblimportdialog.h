#pragma once

#include "cbl/cblimportfile.h"
#include "cbl/cbllistentry.h"
#include "db/tableid.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CblEntriesView;
class CblEntryDetail;
class CblFindComicPage;
class CblImportFilterModel;
class CblImportModel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The modal dialog that brings reading-list files into a library, one file
// after another: each is read and matched on a thread of its own, its entries
// shown with their status, settled by the user and imported as a new reading
// list, or skipped.
class CblImportDialog : public QDialog
{
    Q_OBJECT

public:
    // The paths (at least one) of the files to import; the library's root folder.
    CblImportDialog(const QStringList &filePaths, const QString &libraryPath, QWidget *parent = nullptr);
    // Matches the entries of an existing reading list or label again; "Apply"
    // writes what changed.
    CblImportDialog(const QString &listName, const QList<CblListEntry> &entries, const QString &libraryPath,
                    QWidget *parent = nullptr);

signals:
    void readingListImported(ReadingListId id, const QString &name);
    // The entries of the list changed; once, just before the dialog accepts.
    void listEntriesChanged();

private:
    void buildWidgets();
    void loadListEntries();
    void startLoad(const std::function<CblImportFile()> &job);
    void applyChanges();
    QWidget *createEntriesPage();
    void loadCurrentFile();
    void showLoadedFile(const CblImportFile &file);
    void showStatus(const QString &text);
    void showEntries();
    void findComicForRow(int row);
    std::optional<int> problemRow(bool forward) const;
    void goToProblem(bool forward);
    void showEntryDetail(const QModelIndex &index);
    void alignDetail(CblEntryDetail *detail) const;
    void alignAllDetails() const;
    void refreshOpenDetails(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void updateTitle();
    void updateCounts();
    void updateNameClash();
    void showEntryMenu(const QPoint &position);
    QList<int> selectedRows() const;
    void importCurrentFile();
    void nextFileOrAccept();
    bool hasNextFile() const { return m_current + 1 < m_paths.size(); }
    QString currentFileName() const;

    bool m_rematch = false;
    QString m_listName;
    QList<CblListEntry> m_listEntries;
    QStringList m_paths;
    int m_current = 0;
    QString m_libraryPath;
    std::optional<CblImportFile> m_loaded;
    int m_findRow = -1;
    QColor m_amber;

    CblImportModel *m_model = nullptr;
    CblImportFilterModel *m_filterModel = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_entriesPage = nullptr;
    CblFindComicPage *m_findPage = nullptr;
    QWidget *m_nameRow = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameClash = nullptr;
    QButtonGroup *m_filters = nullptr;
    QLineEdit *m_filter = nullptr;
    CblEntriesView *m_view = nullptr;
    QWidget *m_bottomBar = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_skip = nullptr;
    QPushButton *m_import = nullptr;
};
