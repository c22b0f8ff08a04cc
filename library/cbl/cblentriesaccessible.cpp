/*
 * Wraps the accessible interface that Qt makes for the entry list and adds the open detail panels
 * to its children. Qt calls the factory for a list or a panel; for a list, the factory asks Qt
 * again for the plain interface while a flag makes it decline, then hands that interface to the
 * wrapper. The wrapper forwards most questions and answers for children itself: the view's own
 * come first, then the panels in row order. A panel's interface names the list as its parent, so
 * walking down and walking up the tree agree.
 */
#include "cbl/cblentriesaccessible.h"

#include "cbl/cblentriesview.h"

#include "cbl/cblentrydetail.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

namespace {

// Set while the item view's own interface is being made for the wrapper.
bool makingViewInterface = false;

class CblEntriesAccessible : public QAccessibleInterface
{
public:
    CblEntriesAccessible(CblEntriesView *view, QAccessibleInterface *viewInterface)
        : m_view(view)
        , m_viewInterface(viewInterface)
    {
    }
    ~CblEntriesAccessible() override
    {
        // The view's own interface was cached apart for the same object: it
        // goes with this one.
        if (const QAccessible::Id id = QAccessible::uniqueId(m_viewInterface))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The order matters: once the view is gone the test stops at the null pointer and the wrapped
    // interface is not touched.
    bool isValid() const override { return m_view && m_viewInterface->isValid(); }
    QObject *object() const override { return m_view; }
    QWindow *window() const override { return m_viewInterface->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return m_viewInterface->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_viewInterface->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Panels are asked before the view, because a panel lies over a row that the view would
        // otherwise report at that point. The comparison is in screen coordinates, as the
        // interface receives them.
        for (QWidget *panel : panels()) {
            if (panel->isVisible() && QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(panel);
        }
        return m_viewInterface->childAt(x, y);
    }
    QAccessibleInterface *parent() const override { return m_viewInterface->parent(); }
    QAccessibleInterface *child(int index) const override
    {
        // Indexes from the view's own count on belong to the panels. With 30 own children and 2
        // open panels, 30 and 31 give the panels and 32 gives null.
        const int own = m_viewInterface->childCount();
        if (index < own)
            return m_viewInterface->child(index);
        const QList<QWidget *> open = panels();
        return index - own < open.size() ? QAccessible::queryAccessibleInterface(open.at(index - own)) : nullptr;
    }
    int childCount() const override { return m_viewInterface->childCount() + int(panels().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The inverse of child() and must keep the same numbering. A null child or one whose
        // object is no widget casts to null, which the panel list never holds, so the view's
        // interface answers.
        const int at = int(panels().indexOf(qobject_cast<QWidget *>(child ? child->object() : nullptr)));
        return at >= 0 ? m_viewInterface->childCount() + at : m_viewInterface->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return m_viewInterface->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_viewInterface->setText(t, text); }
    QRect rect() const override { return m_viewInterface->rect(); }
    QAccessible::Role role() const override { return m_viewInterface->role(); }
    QAccessible::State state() const override { return m_viewInterface->state(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return m_viewInterface->interface_cast(type); }

private:
    // The panels of the open entries, in row order.
    QList<QWidget *> panels() const
    {
        // Collected anew at each call, so that opening or closing an entry needs no notice here. A
        // panel is the index widget in column 0 of an expanded entry's first child row; an entry
        // without one adds nothing.
        QList<QWidget *> open;
        const QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
        if (!model)
            return open;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex entry = model->index(row, 0);
            if (!m_view->isExpanded(entry))
                continue;
            if (QWidget *panel = m_view->indexWidget(model->index(0, 0, entry)))
                open.append(panel);
        }
        return open;
    }

    // Turns null when the view is destroyed, which isValid() and panels() rely on.
    QPointer<CblEntriesView> m_view;
    QAccessibleInterface *m_viewInterface;
};

// A detail panel, whose parent on the accessibility tree is the entry list
// that lists it, not the list's viewport.
class CblEntryDetailAccessible : public QAccessibleWidget
{
public:
    explicit CblEntryDetailAccessible(CblEntryDetail *detail)
        : QAccessibleWidget(detail, QAccessible::Grouping)
    {
    }

    QAccessibleInterface *parent() const override
    {
        // The direct parent is the viewport, so the search climbs until it meets the list. A panel
        // outside such a list keeps the default parent.
        for (QWidget *above = widget()->parentWidget(); above; above = above->parentWidget()) {
            if (qobject_cast<CblEntriesView *>(above))
                return QAccessible::queryAccessibleInterface(above);
        }
        return QAccessibleWidget::parent();
    }
};

} // namespace

QAccessibleInterface *cblEntriesAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("CblEntryDetail")) {
        auto *detail = qobject_cast<CblEntryDetail *>(object);
        return detail ? new CblEntryDetailAccessible(detail) : nullptr;
    }
    // Declining during the nested query lets Qt go on to the interface of the base class; without
    // the flag the query below would call this factory without end.
    if (makingViewInterface || className != QLatin1String("CblEntriesView"))
        return nullptr;
    auto *view = qobject_cast<CblEntriesView *>(object);
    if (!view)
        return nullptr;
    makingViewInterface = true;
    QAccessibleInterface *viewInterface = QAccessible::queryAccessibleInterface(view);
    makingViewInterface = false;
    return viewInterface ? new CblEntriesAccessible(view, viewInterface) : nullptr;
}

void installCblEntriesAccessibility()
{
    // A static local is initialised once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&cblEntriesAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
}
