#include "gui/widgets/clearbutton.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>

void enableClearButton(QLineEdit *field)
{
    field->setClearButtonEnabled(true);
    // Qt's clear action carries this name; the button showing it is one of
    // the field's own children.
    const auto *clear = field->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"));
    for (QToolButton *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (clear && button->defaultAction() == clear)
            button->setAccessibleName(QCoreApplication::translate("ClearButton", "Clear"));
    }
}
