/*
 * Turns side-bar commands into changes of the reading-list model. A typical command checks that
 * the item allows it, asks through a modal dialog, checks the item again and then calls the model,
 * reporting some failures in a message box. A modal dialog runs its own event loop, so the model
 * can change while it is open; this is why indexes are held persistently and item pointers are not
 * used across it. Smart-list dialogs also send their query out as signals, so that the view can
 * preview it until the dialog closes.
 */
#include "reading_lists/readinglistmanagementcoordinator.h"

#include "gui/dialogs/textinputbox.h"
#include "models/comicmodel.h"
#include "models/readinglistmodel.h"
#include "reading_lists/addlabeldialog.h"
#include "reading_lists/movetofolderdialog.h"
#include "reading_lists/newlistfolderdialog.h"
#include "reading_lists/smartlistdialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPersistentModelIndex>

#include <optional>

namespace {
// Gives null when the item is of another type, so it serves as a type test as well as a cast.
template<typename Item> Item *itemAs(const QModelIndex &index)
{
    return dynamic_cast<Item *>(ReadingListModel::itemOf(index));
}

// An empty answer of an input box may come back as a null text, which the
// library would store as no name at all; the name is kept as typed.
QString asTyped(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The texts belong to the "LibraryWindow" translation context, not to this class. Callers wrap
// each literal in QT_TRANSLATE_NOOP, since the translation tools cannot collect a text from the
// variable passed here.
QString windowText(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}
} // namespace

// The drop connections run directly from one model to the other. This object takes no part in them
// once they are made, and they end when either model is destroyed.
ReadingListManagementCoordinator::ReadingListManagementCoordinator(QWidget *window, ReadingListModel *readingListModel,
                                                                   ComicModel *comicModel,
                                                                   std::function<QModelIndex()> currentListIndex,
                                                                   std::function<QString()> currentLibraryPath,
                                                                   QSettings *settings)
    : QObject(window)
    , m_window(window)
    , m_readingListModel(readingListModel)
    , m_currentListIndex(std::move(currentListIndex))
    , m_currentLibraryPath(std::move(currentLibraryPath))
    , m_settings(settings)
{
    // Comics dropped on a side-bar item.
    connect(readingListModel, &ReadingListModel::addComicsToFavorites, comicModel,
            qOverload<const QList<qulonglong> &>(&ComicModel::addComicsToFavorites));
    connect(readingListModel, &ReadingListModel::addComicsToLabel, comicModel,
            qOverload<const QList<ComicRowId> &, qulonglong>(&ComicModel::addComicsToLabel));
    connect(readingListModel, &ReadingListModel::addComicsToReadingList, comicModel,
            &ComicModel::addComicsToReadingList);
}

void ReadingListManagementCoordinator::showError(const QString &title, const QString &text)
{
    // Blocks in a modal box until the user closes it.
    QMessageBox::critical(m_window, title, text, QMessageBox::Ok);
}

void ReadingListManagementCoordinator::addReadingList()
{
    const QModelIndex current = m_currentListIndex();
    // A child list holds no lists: nothing to ask.
    if (current.isValid() && itemAs<ReadingListItem>(current) && m_readingListModel->isReadingList(current))
        return;
    // Becomes invalid if the selected item disappears while the input box is open; the new list is
    // then added without a parent.
    const QPersistentModelIndex held(current);
    bool accepted = false;
    const QString name
            = Tessary::askForText(m_window, windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Add new reading lists")),
                                  windowText(QT_TRANSLATE_NOOP("LibraryWindow", "List name:")), QString(), &accepted);
    // Only a cancelled box stops here. An accepted empty name goes on to the model, unlike the
    // folder commands, which refuse a blank one.
    if (!accepted)
        return;
    const QModelIndex parent = held;
    // A selected reading list takes the new one as a child list. A folder, another kind of item or
    // no selection goes to addReadingList(), which is given the index as it is.
    if (parent.isValid() && itemAs<ReadingListItem>(parent))
        m_readingListModel->addReadingListAt(asTyped(name), parent);
    else
        m_readingListModel->addReadingList(asTyped(name), parent);
}

void ReadingListManagementCoordinator::deleteCurrentList()
{
    deleteList(m_currentListIndex());
}

void ReadingListManagementCoordinator::addLabel()
{
    AddLabelDialog dialog(m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog's colour number is its row plus one, so the cast relies on the enum numbering the
    // colours from 1 in the same order as the dialog's rows.
    m_readingListModel->createLabel(asTyped(dialog.name()), static_cast<Tessary::LabelColors>(dialog.colorValue()));
}

void ReadingListManagementCoordinator::renameCurrentList()
{
    renameList(m_currentListIndex());
}

void ReadingListManagementCoordinator::renameList(const QModelIndex &list)
{
    if (!list.isValid() || !m_readingListModel->isEditable(list))
        return;
    // A smart list's name is changed in the same dialog as its query, so renaming it opens the
    // full editor.
    if (itemAs<SmartListItem>(list)) {
        editSmartList(list);
        return;
    }
    // Type and current name are read before the input box opens, while the index is certain to be
    // valid.
    const bool isFolder = itemAs<ListFolderItem>(list) != nullptr;
    const QPersistentModelIndex held(list);
    const QString current = list.data(Qt::DisplayRole).toString();
    bool accepted = false;
    const QString name = isFolder
            ? Tessary::askForText(m_window, windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Rename folder")),
                                  windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Folder name:")), current, &accepted)
            : Tessary::askForText(m_window, windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Rename list name")),
                                  windowText(QT_TRANSLATE_NOOP("LibraryWindow", "List name:")), current, &accepted);
    // If the item was removed in the meantime, the new name is dropped without a message.
    if (accepted && held.isValid())
        m_readingListModel->rename(held, asTyped(name));
}

void ReadingListManagementCoordinator::addListFolder()
{
    const QModelIndex current = m_currentListIndex();
    // A selection that has a folder kind settles the question, and a name is enough. Otherwise the
    // dialog below asks for the kind too, and the folder goes to the top level.
    if (m_readingListModel->listFolderKindFor(current)) {
        addListFolderAt(current);
        return;
    }
    NewListFolderDialog dialog(m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ListFolderKind kind = dialog.isForSmartLists() ? ListFolderKind::SmartList : ListFolderKind::ReadingList;
    // The dialog's Ok button needs a name that is not blank, so the trimmed text is not empty
    // here.
    if (!m_readingListModel->addListFolder(kind, QModelIndex(), dialog.name().trimmed()).isValid())
        showError(windowText(QT_TRANSLATE_NOOP("LibraryWindow", "New folder")),
                  windowText(QT_TRANSLATE_NOOP("LibraryWindow", "The folder could not be created.")));
}

void ReadingListManagementCoordinator::addListFolderAt(const QModelIndex &list)
{
    const std::optional<ListFolderKind> kind = m_readingListModel->listFolderKindFor(list);
    if (!kind)
        return;
    // Folders nest; below a list the folder goes to the top level of its kind.
    const QPersistentModelIndex parent(itemAs<ListFolderItem>(list) ? list : QModelIndex());
    bool accepted = false;
    const QString name
            = Tessary::askForText(m_window, windowText(QT_TRANSLATE_NOOP("LibraryWindow", "New folder")),
                                  windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Folder name:")), QString(), &accepted)
                      .trimmed();
    // The input box accepts any text, so blanks are caught here: "   " is trimmed to nothing and
    // treated like a cancel.
    if (!accepted || name.isEmpty())
        return;
    // If the parent folder was removed while the box was open, its index is invalid by now and the
    // new folder is requested at the top level.
    if (!m_readingListModel->addListFolder(*kind, parent, name).isValid())
        showError(windowText(QT_TRANSLATE_NOOP("LibraryWindow", "New folder")),
                  windowText(QT_TRANSLATE_NOOP("LibraryWindow", "The folder could not be created.")));
}

void ReadingListManagementCoordinator::moveToFolder(const QModelIndex &list)
{
    // A child list always stays inside its parent list.
    if (!m_readingListModel->listFolderKindFor(list) || m_readingListModel->isReadingList(list))
        return;
    const QPersistentModelIndex held(list);
    MoveToFolderDialog dialog(m_readingListModel, list, m_window);
    // An item that vanished while the dialog was open ends the move silently, as there is nothing
    // left to name in an error.
    if (dialog.exec() != QDialog::Accepted || !held.isValid())
        return;
    const QModelIndex item = held;
    const QModelIndex folder = dialog.selectedFolderIndex();
    // Kind and permission are asked for again, because the answers the dialog was built on may no
    // longer hold.
    const std::optional<ListFolderKind> kind = m_readingListModel->listFolderKindFor(item);
    // The checks run from left to right, so the item pointers are fetched only after the model has
    // agreed. A failure at any step leads to the one error message below.
    if (kind && m_readingListModel->canMoveToFolder(item, folder)
        && m_readingListModel->moveItem(ReadingListModel::itemOf(item),
                                        m_readingListModel->folderItemFor(*kind, folder)))
        return;
    showError(windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Move to folder")),
              windowText(QT_TRANSLATE_NOOP("LibraryWindow", "\"%1\" could not be moved."))
                      .arg(item.data(Qt::DisplayRole).toString()));
}

void ReadingListManagementCoordinator::addSmartList(const QString &query)
{
    const QString trimmed = query.trimmed();
    // Remembers the selection from before the dialog, as the place for the new list; it is invalid
    // if nothing was selected or the item has gone.
    const QPersistentModelIndex held(m_currentListIndex());
    SmartListDialog dialog(m_settings, QString(), trimmed, m_window);
    connect(&dialog, &SmartListDialog::searchChanged, this, &ReadingListManagementCoordinator::searchRequested);
    // The dialog received its query before the signal was connected, so the first preview is
    // requested from here. An empty query requests none.
    if (!trimmed.isEmpty())
        emit searchRequested(trimmed);
    const int result = dialog.exec();
    // Emitted before the answer is looked at, so that a cancelled dialog ends the preview too, and
    // before the model changes.
    emit searchFinished();
    if (result != QDialog::Accepted)
        return;
    if (!m_readingListModel->addSmartList(dialog.name(), dialog.query(), held).isValid())
        showError(windowText(QT_TRANSLATE_NOOP("LibraryWindow", "New smart list")),
                  windowText(QT_TRANSLATE_NOOP("LibraryWindow", "The smart list could not be saved.")));
}

void ReadingListManagementCoordinator::addSmartList()
{
    // Starts with a blank query, so no preview is requested until the dialog reports a search.
    addSmartList(QString());
}

void ReadingListManagementCoordinator::editSmartList(const QModelIndex &list)
{
    const auto *smartList = itemAs<SmartListItem>(list);
    if (!list.isValid() || !smartList)
        return;
    // Name and query are copied because the item may be deleted while the dialog is open;
    // smartList is not used after this point.
    const QString name = smartList->name();
    const QString query = smartList->query;
    const QPersistentModelIndex held(list);
    SmartListDialog dialog(m_settings, name, query, m_window);
    connect(&dialog, &SmartListDialog::searchChanged, this, &ReadingListManagementCoordinator::searchRequested);
    // The stored query is previewed at once, even when it is empty, unlike for a new smart list.
    emit searchRequested(query);
    const int result = dialog.exec();
    emit searchFinished();
    if (result != QDialog::Accepted || !held.isValid())
        return;
    // The preview has already ended here, so listEntriesChanged() reaches a view that has been
    // told to leave it. A failed edit emits nothing and shows the error instead.
    if (m_readingListModel->editSmartList(held, dialog.name(), dialog.query()))
        emit listEntriesChanged();
    else
        showError(windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Edit smart list")),
                  windowText(QT_TRANSLATE_NOOP("LibraryWindow", "The smart list could not be saved.")));
}

void ReadingListManagementCoordinator::deleteList(const QModelIndex &list)
{
    if (!list.isValid() || !m_readingListModel->isEditable(list))
        return;
    // Keeps the question from deleting the wrong row: if rows shift while it is open, this index
    // follows the item, and if the item goes, it turns invalid.
    const QPersistentModelIndex held(list);
    QMessageBox::StandardButton answer;
    // Deleting a folder takes its contents along, so its question names the folder and says so;
    // other items share one general text.
    if (itemAs<ListFolderItem>(list)) {
        answer = QMessageBox::question(
                m_window, windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Delete folder")),
                windowText(QT_TRANSLATE_NOOP("LibraryWindow",
                                             "Delete the folder \"%1\" and everything in it? Its folders and "
                                             "lists are deleted; your comic files are not."))
                        .arg(list.data(Qt::DisplayRole).toString()),
                QMessageBox::Yes | QMessageBox::No);
    } else {
        answer = QMessageBox::question(
                m_window, windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Delete list/label")),
                windowText(QT_TRANSLATE_NOOP("LibraryWindow",
                                             "The selected item will be deleted, your comics or folders will "
                                             "NOT be deleted from your disk. Are you sure?")),
                QMessageBox::Yes | QMessageBox::No);
    }
    // Closing the box without choosing a button counts as No.
    if (answer != QMessageBox::Yes || !held.isValid())
        return;
    m_readingListModel->deleteItem(held);
    // Comes after the deletion, so whoever selects a new current list sees the model without the
    // deleted item.
    emit currentListReselectionRequested();
}
