#pragma once

#include "accessibility/shownchildrenaccessible.h"

// A tool bar as a screen reader should say it: by its accessible name, or
// by its title without the mnemonic marker. Qt's own interface names a tool
// bar by its raw title ("&File") whatever its accessible name says, and
// lists the hidden extension button as an unnamed check box.
class ToolBarAccessible : public ShownChildrenAccessible
{
public:
    explicit ToolBarAccessible(QWidget *toolBar);

    QString text(QAccessible::Text t) const override;

    // "&File" -> "File", "Save && quit" -> "Save & quit".
    static QString withoutMnemonic(const QString &text);
};
