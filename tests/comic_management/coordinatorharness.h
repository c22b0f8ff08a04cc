#pragma once

// The comic coordinator as the window builds it, over a library the test
// makes (DBHelperTest::Library) and the real models, with the window's
// callbacks answered from fields the test sets.

#include "db/tst_dbhelper_fixture.h"
#include "library/libraryfixtures.h"

#include "comic_management/comicmanagementcoordinator.h"
#include "models/comicitemaccessors.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "properties_dialog/propertiesdialog.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <memory>

namespace ComicManagementTest {

class Harness
{
public:
    explicit Harness(DBHelperTest::Library &library, int libraryId = 1)
        : Harness(library.path(), libraryId)
    {
    }
    // A library made some other way, put into the library list under that id.
    explicit Harness(const QString &libraryRoot, int libraryId = 1)
        : m_libraryRoot(libraryRoot)
        , m_libraryId(libraryId)
    {
        DBHelperTest::installedLibraries().append(
                { libraryId, QStringLiteral("Comics"), libraryRoot, QUuid::createUuid() });
        DBHelper::setLibraryListSource(&DBHelperTest::readInstalledLibraries);
        m_settings.beginGroup(QStringLiteral("libraryConfig"));
        m_folderProxy.setSourceModel(&m_folders);
        m_folders.setupModelData(dataFolder());
        m_window = std::make_unique<QWidget>();
        m_properties = new PropertiesDialog(m_window.get());
        m_coordinator = new ComicManagementCoordinator(
                m_window.get(), &m_settings, &m_comics, &m_folders, &m_folderProxy, m_properties, nullptr,
                [this] { return selection; }, [this] { return currentList; }, [this] { return currentFolder; },
                [this] { return currentComic; }, [this] { return actionsEnabled; },
                [this] { return qulonglong(m_libraryId); }, [this] { return libraryPath; });
        libraryPath = m_libraryRoot;
    }
    ~Harness()
    {
        // The window owns the coordinator and the dialog; both go before the models.
        m_window.reset();
        DBHelperTest::installedLibraries().clear();
    }

    QString dataFolder() const { return libraryDataFolderPath(m_libraryRoot); }

    ComicManagementCoordinator *coordinator() const { return m_coordinator; }
    PropertiesDialog *properties() const { return m_properties; }
    ComicModel &comics() { return m_comics; }
    FolderModel &folders() { return m_folders; }
    FolderModelProxy &folderProxy() { return m_folderProxy; }
    QSettings &settings() { return m_settings; }
    QWidget *window() const { return m_window.get(); }

    void showFolder(quint64 folderId) { m_comics.setupFolderModelData(folderId, dataFolder()); }
    void showReadingList(quint64 listId) { m_comics.setupReadingListModelData(listId, dataFolder()); }
    void showLabel(quint64 labelId) { m_comics.setupLabelModelData(labelId, dataFolder()); }
    void showFavorites() { m_comics.setupFavoritesModelData(dataFolder()); }

    // The rows given selected, in ascending order as the window hands them.
    void select(QList<int> rows)
    {
        std::sort(rows.begin(), rows.end());
        selection.clear();
        for (const int row : rows)
            selection.append(m_comics.index(row, 0));
    }
    // The row of the first row with that file name (or placeholder title); -1 when none.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < m_comics.rowCount(); ++row) {
            const ComicItem &item = m_comics.items().at(row);
            if (item.fileName() == name || (item.fileName().isEmpty() && item.metadata().title.toString() == name))
                return row;
        }
        return -1;
    }

    // What the window's callbacks answer.
    QModelIndexList selection;
    QModelIndex currentList;
    QModelIndex currentFolder;
    QModelIndex currentComic;
    bool actionsEnabled = true;
    QString libraryPath;

private:
    QString m_libraryRoot;
    int m_libraryId;
    QTemporaryDir m_settingsDir;
    QSettings m_settings { m_settingsDir.filePath(QStringLiteral("TessaryLibrary.ini")), QSettings::IniFormat };
    ComicModel m_comics;
    FolderModel m_folders;
    FolderModelProxy m_folderProxy;
    std::unique_ptr<QWidget> m_window;
    PropertiesDialog *m_properties = nullptr;
    ComicManagementCoordinator *m_coordinator = nullptr;
};

// One value of a row of the library, read on a connection of the test's own.
inline QVariant valueOf(DBHelperTest::Library &library, const QString &statement)
{
    library.reopen();
    const QVariant value = library.scalar(statement);
    library.release();
    return value;
}

inline QVariant infoField(DBHelperTest::Library &library, quint64 comicId, const QString &column)
{
    return valueOf(library,
                   QStringLiteral("SELECT ci.%1 FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id "
                                  "WHERE c.id = %2")
                           .arg(column)
                           .arg(comicId));
}

} // namespace ComicManagementTest
