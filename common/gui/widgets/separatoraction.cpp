/*
 * Creates the separator as the widget's child, because addAction() takes no ownership.
 */
#include "gui/widgets/separatoraction.h"

#include <QAction>
#include <QWidget>

void addSeparatorAction(QWidget *widget)
{
    auto *separator = new QAction(widget);
    separator->setSeparator(true);
    widget->addAction(separator);
}
