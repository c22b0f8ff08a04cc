#pragma once

#include <QString>

class QWidget;

namespace Tessary {

// Asks for one line of text in a box, as QInputDialog::getText does, with
// two things Qt leaves out: the field is named for a screen reader after
// the label without its colon ("Folder name:" is read "Folder name"; Qt
// reads the label's raw text), and the box is wide enough for the window
// manager to show its whole title (Qt sizes it to the label and field
// alone, so "Add new reading lists" was cut). `accepted` tells whether the
// box was accepted; the text is empty otherwise.
QString askForText(QWidget *parent, const QString &title, const QString &label, const QString &text, bool *accepted);

} // namespace Tessary
