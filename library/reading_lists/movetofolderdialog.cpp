/*
 * Shows the model's list folders as a tree and lets the user pick the target of a move. The
 * constructor copies the folders of the right kind into tree items, each carrying a persistent
 * index of its folder, then greys out those the model refuses. A change of selection asks the
 * model again before Ok is enabled. After the dialog is accepted, selectedFolderIndex() turns the
 * chosen tree item back into a model index.
 */
#include "reading_lists/movetofolderdialog.h"

#include "models/readinglistmodel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {
QModelIndex storedIndex(const QTreeWidgetItem *item)
{
    // The persistent index follows its folder when rows move and turns invalid when the folder is
    // removed, in which case the result looks like the top level.
    return item->data(0, Qt::UserRole).value<QPersistentModelIndex>();
}
} // namespace

MoveToFolderDialog::MoveToFolderDialog(ReadingListModel *model, const QModelIndex &item, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_movedItem(item)
    , m_folderTree(new QTreeWidget)
{
    setWindowTitle(tr("Move to folder"));
    m_folderTree->setHeaderHidden(true);
    m_folderTree->setAccessibleName(tr("Folders"));

    auto *topLevel = new QTreeWidgetItem(m_folderTree, QStringList(tr("Top level")));
    // An invalid index stands for the model's root, so the top level is checked and returned just
    // like a folder.
    topLevel->setData(0, Qt::UserRole, QVariant::fromValue(QPersistentModelIndex()));
    addFolders(topLevel, QModelIndex());
    // Walks the tree items, so it has to come after addFolders() has created them.
    disableRefusedTargets(topLevel);
    m_folderTree->expandAll();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    m_okButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_folderTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        // With nothing selected, selectedFolderIndex() returns the same invalid index as for the
        // top level. The selection is therefore tested first, or Ok could be enabled without a
        // choice.
        m_okButton->setEnabled(!m_folderTree->selectedItems().isEmpty()
                               && m_model->canMoveToFolder(m_movedItem, selectedFolderIndex()));
    });

    auto *label = new QLabel(tr("Move \"%1\" to:").arg(item.data(Qt::DisplayRole).toString()));
    // A name that contains markup is shown literally instead of being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_folderTree);
    layout->addWidget(buttons);
    resize(360, 420);
}

QModelIndex MoveToFolderDialog::selectedFolderIndex() const
{
    const QList<QTreeWidgetItem *> selected = m_folderTree->selectedItems();
    return selected.isEmpty() ? QModelIndex() : storedIndex(selected.first());
}

void MoveToFolderDialog::addFolders(QTreeWidgetItem *treeParent, const QModelIndex &modelParent)
{
    const std::optional<ListFolderKind> kind = m_model->listFolderKindFor(m_movedItem);
    // An item that belongs in no folder kind leaves the tree with the top level alone.
    if (!kind)
        return;
    // The count is read again after each row: nothing here changes the
    // model, but a row count taken once would outlive a change made meanwhile.
    for (int row = 0; row < m_model->rowCount(modelParent); ++row) {
        const QModelIndex index = m_model->index(row, 0, modelParent);
        const auto *folder = dynamic_cast<const ListFolderItem *>(ReadingListModel::itemOf(index));
        // Skips lists and folders of the other kind, and whatever lies below them, since the
        // recursion starts from accepted rows.
        if (!index.isValid() || !folder || folder->kind != *kind)
            continue;
        auto *child = new QTreeWidgetItem(treeParent, QStringList(index.data(Qt::DisplayRole).toString()));
        child->setIcon(0, index.data(Qt::DecorationRole).value<QIcon>());
        child->setData(0, Qt::UserRole, QVariant::fromValue(QPersistentModelIndex(index)));
        addFolders(child, index);
    }
}

void MoveToFolderDialog::disableRefusedTargets(QTreeWidgetItem *item)
{
    const QBrush disabledBrush = palette().brush(QPalette::Disabled, QPalette::Text);
    if (!m_model->canMoveToFolder(m_movedItem, storedIndex(item))) {
        // The item stays enabled, so its branch can still be opened and its children chosen; the
        // grey text is therefore set by hand.
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        item->setForeground(0, disabledBrush);
    }
    // Goes on below a refused folder too, because the model is asked about each folder separately.
    for (int i = 0; i < item->childCount(); ++i)
        disableRefusedTargets(item->child(i));
}
