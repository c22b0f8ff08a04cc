/*
 * Shows the search help in three tabs and lets an example query be copied. The tabs' contents come
 * from SearchSyntaxTabs; this class adds the window around them and the context menu of the
 * examples. A right click in that tree leads to showExampleMenu(), which reads the query stored
 * with the row and puts it on the clipboard.
 */
#include "search/searchsyntaxdialog.h"

#include "search/searchfieldregistry.h"
#include "search/searchsyntaxtabs.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

SearchSyntaxDialog::SearchSyntaxDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Search syntax"));
    // Blocks the parent window only; other windows of the program stay usable.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(760, 480);
    resize(900, 560);

    auto *intro = new QLabel(tr("Search every comic and folder field, or build precise queries."), this);
    intro->setWordWrap(true);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("syntaxTabs"));
    tabs->addTab(SearchSyntaxTabs::createQuickGuideTab(tabs), tr("Quick guide"));
    tabs->addTab(SearchSyntaxTabs::createFieldsTab(tabs), tr("Fields (%1)").arg(SearchFieldRegistry::fields().size()));
    QWidget *examplesTab = SearchSyntaxTabs::createExamplesTab(tabs);
    tabs->addTab(examplesTab, tr("Examples"));

    // Found by the object name createExamplesTab gives the tree. The two names must match, or the
    // examples have no context menu.
    if (auto *examples = examplesTab->findChild<QTreeWidget *>(QStringLiteral("examplesTree")))
        connect(examples, &QWidget::customContextMenuRequested, this,
                [this, examples](const QPoint &point) { showExampleMenu(examples, point); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so pressing it emits rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(tabs, 1);
    layout->addWidget(buttons);
}

void SearchSyntaxDialog::showExampleMenu(QTreeWidget *examples, const QPoint &point)
{
    // The point is in the viewport's coordinates, which itemAt() expects and which are mapped to
    // the screen below. Empty space gives no item.
    const QTreeWidgetItem *item = examples->itemAt(point);
    if (!item)
        return;
    const QString query = item->data(0, Qt::UserRole).toString();
    if (query.isEmpty())
        return; // a group title
    // Can live on the stack because exec() returns only after the menu has closed.
    QMenu menu(examples);
    const QAction *copy = menu.addAction(tr("Copy query"));
    connect(copy, &QAction::triggered, &menu,
            [query] { QGuiApplication::clipboard()->setText(query, QClipboard::Clipboard); });
    menu.exec(examples->viewport()->mapToGlobal(point));
}
