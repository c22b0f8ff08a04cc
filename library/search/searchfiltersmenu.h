#pragma once

#include <QString>

#include <functional>

class QMenu;
class QSettings;
class QWidget;

// A menu of ready-made queries ("Unread", "In progress", ...) and the entry
// that opens the search help. A chosen query goes to applyFilter; the menu
// searches nothing itself. The caller may add entries below.
QMenu *createSearchFiltersMenu(QWidget *parent, QSettings *settings, std::function<void(const QString &)> applyFilter);
