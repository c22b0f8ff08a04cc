#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// The rules by which "Create" and "Add" follow the name and the folder: the
// folder is valid when it is a directory (relative paths against the working
// directory).
namespace LibraryFormRules {

void nameChanged(const QString &name, const QLineEdit *pathEdit, QPushButton *accept);
void pathChanged(const QString &path, const QLineEdit *nameEdit, QPushButton *accept);
// The folder chooser: a chosen folder goes into the path edit; a cancelled
// chooser disables the button.
void findFolder(QWidget *parent, QLineEdit *pathEdit, const QLineEdit *nameEdit, QPushButton *accept);

} // namespace LibraryFormRules
