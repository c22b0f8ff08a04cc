#pragma once

#include "db/comicsummary.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <optional>

// Reads a folder tree folder after folder through statements prepared once
// for the whole walk: a subtree of a hundred folders would otherwise prepare
// three hundred. The rows and their order are those of
// DBHelper::getFoldersFromParentSorted and DBHelper::getFolderItemSummaries.
class FolderSubtreeReader
{
public:
    explicit FolderSubtreeReader(const QSqlDatabase &db);

    // The ids of the folder's subfolders in folder order; no value when the
    // statement failed.
    std::optional<QList<quint64>> subfolderIds(quint64 folderId);
    // The folder's comics and placeholders in the folder's issue order.
    QList<FolderItemSummary> items(quint64 folderId);

private:
    QSqlDatabase m_db;
    QSqlQuery m_subfolders;
    QSqlQuery m_comics;
    QSqlQuery m_placeholders;
};
