#pragma once

class QLineEdit;

// Gives the field Qt's own clear button (the ×), named "Clear" for a screen
// reader: Qt leaves it without a name, so a reader says only "button".
void enableClearButton(QLineEdit *field);
