#pragma once

// A real library for the folder coordinator: made by the library creator
// from comic files in folders, shown by a folder model, with the coordinator
// built as the window builds it and callbacks that answer what the test set.

#include "../library/libraryfixtures.h"
#include "../library/maintenancefixtures.h"

#include "folder_management/foldermanagementcoordinator.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

struct FolderLibraryFixture
{
    // Library/Alpha/one.cbz, Library/Beta/Inner/two.cbz, Library/top.cbz.
    FolderLibraryFixture()
    {
        using namespace LibraryFixtures;
        library = dir.path() + QStringLiteral("/Library");
        built = writeCbz(library + QStringLiteral("/Alpha/one.cbz"), 2, 1)
                && writeCbz(library + QStringLiteral("/Beta/Inner/two.cbz"), 2, 2)
                && writeCbz(library + QStringLiteral("/top.cbz"), 2, 3) && MaintenanceFixtures::createLibrary(library);
        libraryPath = library;
        model.setupModelData(libraryDataFolderPath(library));
        coordinator = std::make_unique<FolderManagementCoordinator>(
                &model, &window, [this] { return QModelIndex(current); }, [this] { return QModelIndex(selected); },
                [this] { return libraryPath; });
    }

    // The folder with that library path ("/Beta/Inner"), or invalid.
    QModelIndex folder(const QString &path) const
    {
        const auto &items = model.folderItemsById();
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (it.key() != 1 && it.value()->folder.path == path)
                return model.getIndexFromFolderId(it.key());
        }
        return {};
    }
    qulonglong idOf(const QString &path) const { return folder(path).data(FolderModel::IdRole).toULongLong(); }
    // Current and selected at once, as after a click in the tree.
    void choose(const QString &path)
    {
        current = folder(path);
        selected = current;
    }

    QStringList sql(const QString &statement) const { return MaintenanceFixtures::sql(library, statement); }
    QString column(const QString &column, qulonglong folderId) const
    {
        return sql(QStringLiteral("SELECT %1 FROM folder WHERE id = %2").arg(column).arg(folderId)).value(0);
    }
    // Every later UPDATE of a folder row fails with that message.
    bool failFolderUpdates(const QString &message = QStringLiteral("forced folder failure")) const
    {
        return sql(QStringLiteral("CREATE TRIGGER fail_folder_update BEFORE UPDATE ON folder "
                                  "BEGIN SELECT RAISE(ABORT, '%1'); END")
                           .arg(message))
                .isEmpty();
    }
    QString directory(const QString &relative) const { return library + relative; }

    QTemporaryDir dir;
    QString library;
    bool built = false;
    QWidget window;
    FolderModel model;
    QPersistentModelIndex current;
    QPersistentModelIndex selected;
    QString libraryPath;
    std::unique_ptr<FolderManagementCoordinator> coordinator;
};
