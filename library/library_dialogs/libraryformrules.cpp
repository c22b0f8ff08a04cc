/*
 * Keeps an accept button in step with a name and a folder; a caller passes the text that changed
 * and the field that did not.
 */
#include "libraryformrules.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace LibraryFormRules {

void nameChanged(const QString &name, const QLineEdit *pathEdit, QPushButton *accept)
{
    // With a name but no path yet, neither branch runs and the button stays as it was.
    if (name.isEmpty())
        accept->setEnabled(false);
    else if (!pathEdit->text().isEmpty())
        accept->setEnabled(QFileInfo(pathEdit->text()).isDir());
}

void pathChanged(const QString &path, const QLineEdit *nameEdit, QPushButton *accept)
{
    // With a name set and both folders present, typing "/srv/comics" enables the button at "/srv",
    // disables it at "/srv/com" and enables it at the end.
    if (QFileInfo(path).isDir()) {
        if (!nameEdit->text().isEmpty())
            accept->setEnabled(true);
    } else {
        accept->setEnabled(false);
    }
}

void findFolder(QWidget *parent, QLineEdit *pathEdit, const QLineEdit *nameEdit, QPushButton *accept)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("Comics directory"),
                                                             QStringLiteral("."), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        accept->setEnabled(false);
        return;
    }
    pathEdit->setText(folder);
    // Choosing the folder already in the field sends no textChanged, so the button is turned on
    // here, for instance after a cancelled chooser disabled it.
    if (!nameEdit->text().isEmpty())
        accept->setEnabled(true);
}

} // namespace LibraryFormRules
