/*
 * Keeps the library rows in natural name order and tracks which one is current. The item list and
 * the layout hold the same rows in the same order, so each insertion, removal or move has to touch
 * both. Choosing a row, by click or by call, goes through setCurrentIndex(), which restyles the
 * rows and emits the new name. Adding or renaming a row only shifts the index and emits nothing.
 */
#include "gui/library_widgets/tessarylibrarylistwidget.h"

#include "gui/library_widgets/tessarylibraryitemwidget.h"

#include "core/util/naturalsort.h"

#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

TessaryLibraryListWidget::TessaryLibraryListWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setAccessibleName(tr("Libraries"));
}

QString TessaryLibraryListWidget::currentText()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_items.size())
        return {};
    return m_items.at(m_currentIndex)->name();
}

int TessaryLibraryListWidget::findText(const QString &text)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->name() == text)
            return i;
    }
    return -1;
}

// An index out of range is ignored. Choosing the row that is already current still emits the
// signal, so callers can use it to repeat the selection.
void TessaryLibraryListWidget::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    TessaryLibraryItemWidget *current = m_items.at(index);
    current->select();
    // Stored before the signal, so slots calling currentIndex() or currentText() get the new row.
    m_currentIndex = index;
    for (TessaryLibraryItemWidget *item : std::as_const(m_items)) {
        if (item != current)
            item->deselect();
    }
    emit currentIndexChanged(current->name());
}

// Returns the first position whose name sorts after the given one: "B" into A, C gives 1. Equal
// names go behind the existing ones, and a name after all others gets the list's size. This relies
// on the list being sorted already.
int TessaryLibraryListWidget::sortedPosition(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (naturalCompare(name, m_items.at(i)->name()) < 0)
            return i;
    }
    return int(m_items.size());
}

void TessaryLibraryListWidget::insertItem(int position, TessaryLibraryItemWidget *item)
{
    m_items.insert(position, item);
    m_layout->insertWidget(position, item);
}

void TessaryLibraryListWidget::addItem(const QString &name, const QString &path)
{
    auto *item = new TessaryLibraryItemWidget(name, path, this);
    connect(item, &TessaryLibraryItemWidget::showOptions, this, &TessaryLibraryListWidget::showContextMenu);
    const int position = sortedPosition(name);
    insertItem(position, item);
    // The current index keeps naming the item that is shown as current.
    if (m_currentIndex >= position)
        ++m_currentIndex;
}

int TessaryLibraryListWidget::currentIndex()
{
    return m_currentIndex;
}

// The first remaining row becomes current whichever row was removed, and the signal is emitted for
// it. When the last row goes, the index becomes -1 without a signal.
void TessaryLibraryListWidget::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Taken out of the list before the new selection, so index 0 cannot be the row about to be
    // deleted.
    TessaryLibraryItemWidget *item = m_items.takeAt(index);
    m_layout->removeWidget(item);
    if (!m_items.isEmpty())
        setCurrentIndex(0);
    else
        m_currentIndex = -1;
    delete item;
}

void TessaryLibraryListWidget::showContextMenu()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_items.size())
        return;
    const TessaryLibraryItemWidget *item = m_items.at(m_currentIndex);
    // The menu holds the actions added to this list widget and opens near the row's right end, at
    // half its height.
    QMenu::exec(actions(), item->mapToGlobal(QPoint(item->width() - 8, item->height() / 2)));
}

void TessaryLibraryListWidget::renameCurrentLibrary(const QString &newName)
{
    if (m_currentIndex < 0 || m_currentIndex >= m_items.size())
        return;
    // The row leaves the list before the search, so its old place does not count: renaming A to D
    // in A, B, C searches B, C and gives 2, the last place.
    TessaryLibraryItemWidget *item = m_items.takeAt(m_currentIndex);
    m_layout->removeWidget(item);
    item->setName(newName);
    const int position = sortedPosition(newName);
    insertItem(position, item);
    m_currentIndex = position;
}

void TessaryLibraryListWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_items.isEmpty())
        return;
    QWidget *child = childAt(event->position().toPoint());
    // childAt() returns the innermost widget, such as the name label, so the loop climbs to the
    // direct child, which is the row.
    while (child && child->parentWidget() != this)
        child = child->parentWidget();
    // A click beside the rows leaves child null, and the search for null gives -1.
    const int index = m_items.indexOf(qobject_cast<TessaryLibraryItemWidget *>(child));
    if (index >= 0 && index != m_currentIndex)
        setCurrentIndex(index);
}
