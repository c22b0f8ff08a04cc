#pragma once

// Looks at the context menu a request brings up, from inside the menu's own
// loop when it runs one: its entries as a person reads them, and optionally
// chooses one (a path of texts through submenus) before closing it.

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace MenuProbe {

inline const QString separator = QStringLiteral("---");

// Texts in order, separators as "---", checked entries marked "[x] ".
inline QStringList entries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            texts << separator;
        else
            texts << (action->isChecked() ? QStringLiteral("[x] ") : QString()) + action->text();
    }
    return texts;
}

inline QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->text() == text)
            return action;
    return nullptr;
}

inline const QMenu *submenu(const QMenu *menu, const QString &title)
{
    const QAction *action = entry(menu, title);
    return action ? action->menu() : nullptr;
}

struct Shown
{
    bool looked = false;
    bool shown = false;
    QStringList entries;
    QPoint position;
    // The entries of each submenu, by title.
    QMap<QString, QStringList> submenus;
    bool chosen = false;
};

// Runs the request (which may return only when its menu closes) and reads
// the menu it pops up; then closes it after triggering the entry at `choose`
// (texts down through submenus), when given; look, when given, sees the
// menu first (a screenshot).
inline Shown request(const std::function<void()> &show, const QStringList &choose = {},
                     const std::function<void(QMenu *)> &look = {})
{
    Shown seen;
    QTimer::singleShot(0, qApp, [&seen, choose, look] {
        seen.looked = true;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen.shown = true;
        seen.entries = entries(menu);
        seen.position = menu->pos();
        for (const QAction *action : menu->actions())
            if (action->menu())
                seen.submenus.insert(action->text(), entries(action->menu()));
        if (look)
            look(menu);
        QAction *picked = nullptr;
        const QMenu *level = menu;
        for (const QString &text : choose) {
            picked = level ? entry(level, text) : nullptr;
            level = picked ? picked->menu() : nullptr;
        }
        menu->close();
        if (picked && !choose.isEmpty()) {
            seen.chosen = true;
            picked->trigger();
        }
    });
    show();
    if (!QTest::qWaitFor([&seen] { return seen.looked; }, 20000))
        qWarning("the menu probe never ran");
    return seen;
}

} // namespace MenuProbe
