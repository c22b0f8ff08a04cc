#pragma once

class QWidget;

// Appends a separator action, owned by the widget, to its actions (the
// library manager's menus and context menus are built from action lists).
void addSeparatorAction(QWidget *widget);
