/*
 * Builds a menu that hands search text to a callback when an entry is clicked. The fixed entries
 * carry their query from a table, the recent one puts its query together at the click, and the
 * last opens the syntax help. The connections have the menu as their context and end with it.
 */
#include "search/searchfiltersmenu.h"

#include "search/searchsyntaxdialog.h"

#include <QCoreApplication>
#include <QMenu>
#include <QSettings>

namespace {
// The context must be the one named in the QT_TRANSLATE_NOOP marks, or the lookup falls back to
// the English text.
QString windowText(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}
} // namespace

QMenu *createSearchFiltersMenu(QWidget *parent, QSettings *settings, std::function<void(const QString &)> applyFilter)
{
    auto *menu = new QMenu(windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Search filters")), parent);
    menu->setMinimumWidth(190);

    // Queries are the language's own words and are never translated.
    const std::pair<const char *, const char *> fixedFilters[] = {
        { QT_TRANSLATE_NOOP("LibraryWindow", "Unread"), "read:false" },
        { QT_TRANSLATE_NOOP("LibraryWindow", "In progress"), "hasBeenOpened:true AND read:false" },
        { QT_TRANSLATE_NOOP("LibraryWindow", "Highly rated"), "rating>=4" },
    };
    for (const auto &[label, query] : fixedFilters) {
        QAction *action = menu->addAction(windowText(label));
        QObject::connect(action, &QAction::triggered, menu,
                         [applyFilter, query = QString::fromLatin1(query)] { applyFilter(query); });
    }

    // The number of days is read at each click, so a change in the options
    // is seen without building the menu again.
    QAction *recent = menu->addAction(windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Recently added")));
    QObject::connect(recent, &QAction::triggered, menu, [applyFilter, settings] {
        // Without settings, or with no stored value, the query is "added>1"; a stored 7 gives
        // "added>7".
        const int days = settings ? settings->value(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), 1).toInt() : 1;
        applyFilter(QStringLiteral("added>%1").arg(days));
    });

    menu->addSeparator();
    QAction *syntax = menu->addAction(windowText(QT_TRANSLATE_NOOP("LibraryWindow", "Search syntax…")));
    QObject::connect(syntax, &QAction::triggered, menu, [parent] {
        // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
        // The captured parent also owns the menu, so it is still there at a click.
        auto *dialog = new SearchSyntaxDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    return menu;
}
