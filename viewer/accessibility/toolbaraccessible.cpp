/*
 * Names a tool bar for assistive tools by its accessible name, or by its window title without
 * mnemonic markers, and leaves other texts to the base class.
 */
#include "accessibility/toolbaraccessible.h"

#include <QWidget>

ToolBarAccessible::ToolBarAccessible(QWidget *toolBar)
    : ShownChildrenAccessible(toolBar, QAccessible::ToolBar)
{
}

QString ToolBarAccessible::withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" stands for one ampersand; a lone one marks the next letter.
        if (text.at(i) == QLatin1Char('&')) {
            // "A&&&B" gives "A&B": the first two become one, the third is dropped, and so is a
            // lone one at the end.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                plain += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        plain += text.at(i);
    }
    return plain;
}

QString ToolBarAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return ShownChildrenAccessible::text(t);
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? withoutMnemonic(widget()->windowTitle()) : name;
}
