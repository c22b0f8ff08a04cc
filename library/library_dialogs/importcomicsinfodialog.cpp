/*
 * Takes a file from the user and runs its import into m_destinationDatabase, which has to be set
 * before import is called. findPath enables the button, import disables it and shows the busy bar,
 * and importFinished either closes the dialog or offers another try. m_importer marks an import in
 * progress and turns null once the thread object is deleted.
 */
#include "importcomicsinfodialog.h"

#include "importer.h"
#include "librarydialogframe.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ImportComicsInfoDialog::ImportComicsInfoDialog(QWidget *parent)
    : QDialog(parent)
    , m_picture(new QLabel(this))
    , m_fileEdit(new QLineEdit(this))
    , m_findButton(new QPushButton(this))
    , m_progressBar(new QProgressBar(this))
    , m_acceptButton(new QPushButton(tr("Import"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Import comics info"));
    QVBoxLayout *form
            = buildPathForm(this, tr("Info database location: "), m_fileEdit, m_findButton,
                            tr("Choose the info database"), m_progressBar, tr("Importing the comics information"));
    buildLibraryDialogFrame(this, m_picture, form, m_acceptButton, m_cancelButton);
    setMinimumWidth(520);

    m_acceptButton->setEnabled(false);
    connect(m_acceptButton, &QPushButton::clicked, m_progressBar, &QProgressBar::show);
    connect(m_acceptButton, &QPushButton::clicked, this, &ImportComicsInfoDialog::import);
    connect(m_cancelButton, &QPushButton::clicked, this, &ImportComicsInfoDialog::close);
    connect(m_findButton, &QPushButton::clicked, this, &ImportComicsInfoDialog::findPath);

    initTheme(this);
}

void ImportComicsInfoDialog::findPath()
{
    const QString file = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Comics Info"), QStringLiteral("."),
                                                      tr("Comics info file (*.tdb)"));
    if (file.isEmpty())
        return;
    m_fileEdit->setText(file);
    m_acceptButton->setEnabled(true);
}

void ImportComicsInfoDialog::import()
{
    // One import at a time: the button comes back when it ends.
    if (m_importer)
        return;
    m_progressBar->show();
    m_acceptButton->setEnabled(false);
    // The importer gets no parent, so destroying the dialog does not destroy a running thread.
    auto *importer = new Importer(m_fileEdit->text(), m_destinationDatabase);
    m_importer = importer;
    // With this as its context, the lambda runs in the dialog's thread and is dropped if the
    // dialog is gone. It is connected before deleteLater, so the result is read while the importer
    // still exists.
    connect(importer, &QThread::finished, this, [this, importer] { importFinished(importer); });
    connect(importer, &QThread::finished, importer, &QObject::deleteLater);
    importer->start();
}

void ImportComicsInfoDialog::importFinished(Importer *importer)
{
    if (!importer->succeeded()) {
        QMessageBox box(QMessageBox::Critical, tr("Import comics info"),
                        tr("The comics information could not be imported."), QMessageBox::Ok, this);
        // The error is copied before exec, whose event loop can run the pending deleteLater; the
        // importer must not be used after that.
        box.setDetailedText(importer->error());
        box.exec();
        // The dialog stays open with its file, to choose another.
        m_progressBar->hide();
        // "Cancel" during an import empties the field, so a failure reported later leaves the
        // button disabled.
        m_acceptButton->setEnabled(!m_fileEdit->text().isEmpty());
        return;
    }
    close();
    hide();
}

void ImportComicsInfoDialog::close()
{
    m_fileEdit->clear();
    m_progressBar->hide();
    m_acceptButton->setEnabled(false);
    QWidget::close();
    // The code 0 equals QDialog::Rejected and is sent after a successful import too, so receivers
    // cannot tell the outcome from it.
    emit finished(0);
}

void ImportComicsInfoDialog::applyTheme(const Theme &current)
{
    m_picture->setPixmap(current.dialogIcons.importComicsInfoImage);
    m_findButton->setIcon(current.dialogIcons.findFolderIcon);
}
