#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The entry list's accessible interface: the item view's own (rows, cells,
// header) with the detail panels of the open entries after its children.
// The panels are index widgets, which an item view's interface leaves out,
// so that neither a screen reader nor its user would find their texts and
// buttons. Installed once, from the view; GUI thread.
void installCblEntriesAccessibility();
QAccessibleInterface *cblEntriesAccessibleFactory(const QString &className, QObject *object);
