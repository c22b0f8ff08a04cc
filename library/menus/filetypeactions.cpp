/*
 * Builds the type submenu, binds its entries to a callback and sets its check marks, with an
 * action's position in the array standing for the numeric value of its type throughout. The
 * actions are created first; connecting and checking can then come in either order, because
 * setChecked() does not emit triggered and so does not run the callback.
 */
#include "menus/filetypeactions.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

FileTypeActions createTypeActions(QMenu *submenu)
{
    // Texts of the menus' own context, as the translators see them there.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("LibraryWindowMenus", "comic"),
        QT_TRANSLATE_NOOP("LibraryWindowMenus", "manga"),
        QT_TRANSLATE_NOOP("LibraryWindowMenus", "western manga (left to right)"),
        QT_TRANSLATE_NOOP("LibraryWindowMenus", "web comic"),
        QT_TRANSLATE_NOOP("LibraryWindowMenus", "4koma (top to bottom)"),
    };
    FileTypeActions result;
    // The same counter picks the text, the stored data and the slot, so the texts have to stay in
    // type order.
    for (std::size_t type = 0; type < result.actions.size(); ++type) {
        auto *action = new QAction(QCoreApplication::translate("LibraryWindowMenus", texts[type]), submenu);
        action->setCheckable(true);
        action->setData(int(type));
        submenu->addAction(action);
        result.actions[type] = action;
    }
    return result;
}

void connectTypeActions(const FileTypeActions &actions, const QObject *context,
                        const std::function<void(Tessary::FileType)> &chosen)
{
    // The lambda holds its own copy of chosen, so callers can pass a temporary.
    for (std::size_t type = 0; type < actions.actions.size(); ++type) {
        const auto fileType = Tessary::FileType(int(type));
        QObject::connect(actions.actions[type], &QAction::triggered, context, [chosen, fileType] { chosen(fileType); });
    }
}

void checkTypeAction(const FileTypeActions &actions, Tessary::FileType type)
{
    // No action group keeps the choice exclusive, so each action is set explicitly: type 1 checks
    // the second action and clears the other four.
    for (std::size_t index = 0; index < actions.actions.size(); ++index)
        actions.actions[index]->setChecked(int(index) == int(type));
}
