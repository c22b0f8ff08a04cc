/*
 * Lets the user pick a folder, checks it and hands its path on in the exportPath signal; nothing
 * is written here. "Create" starts disabled, findPath enables it, and exportLibrary disables it
 * again and shows the busy bar before it emits. close puts the dialog back to its empty state,
 * ready for the next use.
 */
#include "exportlibrarydialog.h"

#include "librarydialogframe.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ExportLibraryDialog::ExportLibraryDialog(QWidget *parent)
    : QDialog(parent)
    , m_picture(new QLabel(this))
    , m_outputEdit(new QLineEdit(this))
    , m_findButton(new QPushButton(this))
    , m_progressBar(new QProgressBar(this))
    , m_acceptButton(new QPushButton(tr("Create"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Create covers package"));
    QVBoxLayout *form = buildPathForm(this, tr("Output folder: "), m_outputEdit, m_findButton,
                                      tr("Choose the output folder"), m_progressBar, tr("Writing the covers package"));
    buildLibraryDialogFrame(this, m_picture, form, m_acceptButton, m_cancelButton);
    setMinimumWidth(480);

    m_acceptButton->setEnabled(false);
    connect(m_acceptButton, &QPushButton::clicked, this, &ExportLibraryDialog::exportLibrary);
    connect(m_cancelButton, &QPushButton::clicked, this, &ExportLibraryDialog::close);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::rejected);
    connect(m_findButton, &QPushButton::clicked, this, &ExportLibraryDialog::findPath);

    initTheme(this);
}

void ExportLibraryDialog::exportLibrary()
{
    // The field can still be edited after a folder was chosen, so its text is checked at the
    // click. An empty or mistyped path fails the test, and the dialog keeps its text and its
    // enabled button for another try.
    const QFileInfo folder(m_outputEdit->text());
    if (folder.exists() && folder.isDir() && folder.isWritable()) {
        m_progressBar->show();
        m_acceptButton->setEnabled(false);
        // cleanPath drops redundant parts, so "covers/../out/" is sent as "out".
        emit exportPath(QDir::cleanPath(m_outputEdit->text()));
        return;
    }
    QMessageBox::critical(nullptr, tr("Problem found while writing"),
                          tr("The selected path for the output file does not exist or is not a valid path. Be sure "
                             "that you have write access to this folder"),
                          QMessageBox::Ok);
}

void ExportLibraryDialog::findPath()
{
    const QString folder = QFileDialog::getExistingDirectory(nullptr, tr("Destination directory"), QStringLiteral("."),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled chooser returns an empty string; the earlier path and the state of the button
    // then stay.
    if (folder.isEmpty())
        return;
    m_outputEdit->setText(folder);
    m_acceptButton->setEnabled(true);
}

void ExportLibraryDialog::close()
{
    m_outputEdit->clear();
    m_progressBar->hide();
    m_acceptButton->setEnabled(false);
    // Qualified, because a plain close() would call this method again without end.
    QWidget::close();
}

void ExportLibraryDialog::applyTheme(const Theme &current)
{
    m_picture->setPixmap(current.dialogIcons.exportLibraryImage);
    m_findButton->setIcon(current.dialogIcons.findFolderIcon);
}
