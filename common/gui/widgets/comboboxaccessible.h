#pragma once

class QComboBox;
class QString;

// Names the combo box for a screen reader. Qt's accessible side of a combo
// box on Linux names it by its current text and leaves its name to a label
// relation, so a box named "IP address" was read "192.0.2.2" (and an empty
// one not at all); a box named here is read by its name, its current text
// staying its value. The first call installs that reading for every combo
// box with an accessible name in the process.
void nameComboBox(QComboBox *box, const QString &name);
