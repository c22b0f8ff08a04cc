#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame the library dialogs share: the theme's picture at the left, and
// at the right the form over a row whose buttons (accept, then "Cancel") sit
// at the right edge. Returns the button row, so a dialog can put a hint
// before its stretch.
QBoxLayout *buildLibraryDialogFrame(QDialog *dialog, QLabel *picture, QLayout *form, QPushButton *accept,
                                    QPushButton *cancel, QWidget *beforeButtons = nullptr);

// The form of a dialog that asks for one path: the label, the field and the
// button that chooses the path on one row, then room, then the progress bar
// (when given), running without an end and hidden until the work starts.
// Screen readers name the field by the label without its colon, the button
// (its tool tip too) by chooseName and the bar by progressName.
QVBoxLayout *buildPathForm(QDialog *dialog, const QString &label, QLineEdit *field, QPushButton *choose,
                           const QString &chooseName, QProgressBar *progress = nullptr,
                           const QString &progressName = QString());
