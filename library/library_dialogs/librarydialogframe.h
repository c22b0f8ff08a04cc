#pragma once

class QBoxLayout;
class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// The frame the library dialogs share: the theme's picture at the left, and
// at the right the form over a row whose buttons (accept, then "Cancel") sit
// at the right edge. Returns the button row, so a dialog can put a hint
// before its stretch.
QBoxLayout *buildLibraryDialogFrame(QDialog *dialog, QLabel *picture, QLayout *form, QPushButton *accept,
                                    QPushButton *cancel, QWidget *beforeButtons = nullptr);
