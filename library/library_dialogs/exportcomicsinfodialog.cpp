/*
 * Asks for an output file and writes the comics information of m_sourceDatabase into it.
 * findPath() fills the field and enables the Create button; exportComicsInfo() then checks the
 * folder, refuses a library's own database and runs the export. A failed check or export leaves
 * the dialog open with the path kept, while success and cancelling both clear the field and close.
 */
#include "exportcomicsinfodialog.h"

#include "librarydialogframe.h"

#include "lifecycle/databaselifecycle.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

ExportComicsInfoDialog::ExportComicsInfoDialog(QWidget *parent)
    : QDialog(parent)
    , m_picture(new QLabel(this))
    , m_outputEdit(new QLineEdit(this))
    , m_findButton(new QPushButton(this))
    , m_acceptButton(new QPushButton(tr("Create"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Export comics info"));
    QVBoxLayout *form
            = buildPathForm(this, tr("Output file: "), m_outputEdit, m_findButton, tr("Choose the output file"));
    buildLibraryDialogFrame(this, m_picture, form, m_acceptButton, m_cancelButton);
    setMinimumWidth(480);

    // Stays off until findPath() has put a path in the field.
    m_acceptButton->setEnabled(false);
    connect(m_acceptButton, &QPushButton::clicked, this, &ExportComicsInfoDialog::exportComicsInfo);
    connect(m_cancelButton, &QPushButton::clicked, this, &ExportComicsInfoDialog::close);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::rejected);
    connect(m_findButton, &QPushButton::clicked, this, &ExportComicsInfoDialog::findPath);

    initTheme(this);
}

// Decides by name and not by content: the file must be called like a library database and lie
// directly in a folder called like a library's data folder. The path is tried as given and again
// with symbolic links resolved, so a link to a database is recognised too.
bool ExportComicsInfoDialog::isLibraryDatabase(const QString &file)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
    const QFileInfo canonical(info.canonicalFilePath());
    for (const QFileInfo &candidate : { info, canonical }) {
        // canonicalFilePath() is empty for a file that does not exist yet, the usual case for a
        // new export.
        if (candidate.filePath().isEmpty())
            continue;
        // The folder "x" is a dummy; only the file name at the end of the built path is compared.
        if (candidate.fileName() == QFileInfo(dataFolderDbFilePath(QStringLiteral("x"))).fileName()
            && candidate.dir().dirName() == libraryDataFolderName())
            return true;
    }
    return false;
}

void ExportComicsInfoDialog::findPath()
{
    QString file = QFileDialog::getSaveFileName(this, tr("Destination database name"), QStringLiteral("."),
                                                QStringLiteral("*.tdb"));
    // Empty means the user cancelled; an earlier choice stays in the field.
    if (file.isEmpty())
        return;
    // "info" becomes "info.tdb"; a name that already has the ending is left alone.
    if (!file.endsWith(QLatin1String(".tdb")))
        file += QStringLiteral(".tdb");
    m_outputEdit->setText(file);
    m_acceptButton->setEnabled(true);
}

void ExportComicsInfoDialog::exportComicsInfo()
{
    const QString output = m_outputEdit->text();
    // The folder is tested and not the file, which need not exist before the export.
    const QFileInfo folder(QFileInfo(output).absoluteDir().path());
    if (!folder.exists() || !folder.isDir() || !folder.isWritable()) {
        QMessageBox::critical(nullptr, tr("Problem found while writing"),
                              tr("The selected path for the output file does not exist or is not a valid path. Be "
                                 "sure that you have write access to this folder"),
                              QMessageBox::Ok);
        return;
    }
    // The export replaces the file whole: a library's own database chosen
    // as the output would be lost.
    if (isLibraryDatabase(output)) {
        QMessageBox::critical(this, tr("Export comics info"),
                              tr("Choose another file: this one is a library database."), QMessageBox::Ok);
        return;
    }
    QString error;
    if (!DatabaseLifecycle::exportComicsInfo(m_sourceDatabase, output, &error)) {
        QMessageBox box(QMessageBox::Critical, tr("Export comics info"),
                        tr("The comics information could not be exported."), QMessageBox::Ok, this);
        // The export's own message goes into the expandable details, below the general text.
        box.setDetailedText(error);
        box.exec();
        return;
    }
    m_outputEdit->clear();
    QWidget::close();
}

// Hides QWidget::close(), which is not virtual. The qualified call below is needed, as a plain
// close() would call this method again without end.
void ExportComicsInfoDialog::close()
{
    m_outputEdit->clear();
    QWidget::close();
}

void ExportComicsInfoDialog::applyTheme(const Theme &current)
{
    m_picture->setPixmap(current.dialogIcons.exportComicsInfoImage);
    m_findButton->setIcon(current.dialogIcons.findFolderIcon);
}
