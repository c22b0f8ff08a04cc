#pragma once

#include <QWidget>

class QAction;

// The tool bar shows twins of the window's actions, so that it can carry
// other icons than the page view's context menu and the shortcut editor.
// A twin starts with the action's text and follows its enabled, checkable
// and checked state (never its text, tool tip or icon); triggering the twin
// triggers the action, and the check states follow each other both ways.
// The action keeps its twin in the property "wrappedToolbarAction". The twin
// has no parent: it is deleted with the action it wraps.
QAction *wrapToolbarAction(QAction *action);
// The twin of an action, or null when it has none.
QAction *toolbarTwin(const QAction *action);

// Pushes what follows it in a tool bar to the tool bar's far end.
class TessaryToolBarStretch : public QWidget
{
    Q_OBJECT

public:
    explicit TessaryToolBarStretch(QWidget *parent = nullptr);
};
