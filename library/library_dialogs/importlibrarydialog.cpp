/*
 * Collects a library name, a package file and a destination folder, and sends them out in
 * unpackCLC when "Unpack" is clicked. Both choosers and a non-empty name lead to enableWhenFilled,
 * which turns the button on once all three fields hold text. add compares the name with the list
 * stored by open, so the dialog has to be shown through that overload. The busy bar that add shows
 * stays until close resets the dialog.
 */
#include "importlibrarydialog.h"

#include "librarydialogframe.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ImportLibraryDialog::ImportLibraryDialog(QWidget *parent)
    : QDialog(parent)
    , m_picture(new QLabel(this))
    , m_nameEdit(new QLineEdit(this))
    , m_packageEdit(new QLineEdit(this))
    , m_destinationEdit(new QLineEdit(this))
    , m_findPackageButton(new QPushButton(this))
    , m_findDestinationButton(new QPushButton(this))
    , m_progressBar(new QProgressBar(this))
    , m_acceptButton(new QPushButton(tr("Unpack"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Extract a catalog"));
    auto *nameLabel = new QLabel(tr("Library Name: "), this);
    nameLabel->setBuddy(m_nameEdit);
    auto *packageLabel = new QLabel(tr("Package location: "), this);
    packageLabel->setBuddy(m_packageEdit);
    auto *destinationLabel = new QLabel(tr("Destination folder: "), this);
    destinationLabel->setBuddy(m_destinationEdit);
    m_nameEdit->setAccessibleName(tr("Library name"));
    m_packageEdit->setAccessibleName(tr("Package location"));
    m_destinationEdit->setAccessibleName(tr("Destination folder"));
    m_findPackageButton->setAccessibleName(tr("Choose the package"));
    m_findPackageButton->setToolTip(tr("Choose the package"));
    m_findDestinationButton->setAccessibleName(tr("Choose the destination folder"));
    m_findDestinationButton->setToolTip(tr("Choose the destination folder"));
    // A range from 0 to 0 makes the bar a busy indicator, as no progress value is reported to it
    // here.
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setAccessibleName(tr("Unpacking the covers package"));
    m_progressBar->hide();

    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(packageLabel, 1, 0);
    grid->addWidget(m_packageEdit, 1, 1);
    grid->addWidget(m_findPackageButton, 1, 2);
    grid->addWidget(destinationLabel, 2, 0);
    grid->addWidget(m_destinationEdit, 2, 1);
    grid->addWidget(m_findDestinationButton, 2, 2);
    auto *form = new QVBoxLayout;
    form->addLayout(grid);
    form->addStretch();
    form->addWidget(m_progressBar);
    buildLibraryDialogFrame(this, m_picture, form, m_acceptButton, m_cancelButton);
    setMinimumWidth(520);

    m_acceptButton->setEnabled(false);
    connect(m_acceptButton, &QPushButton::clicked, this, &ImportLibraryDialog::add);
    connect(m_cancelButton, &QPushButton::clicked, this, &ImportLibraryDialog::close);
    connect(m_findPackageButton, &QPushButton::clicked, this, &ImportLibraryDialog::findPath);
    connect(m_findDestinationButton, &QPushButton::clicked, this, &ImportLibraryDialog::findDestination);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &ImportLibraryDialog::nameEntered);

    initTheme(this);
}

void ImportLibraryDialog::open(const TessaryLibraries &libraries)
{
    m_libraries = libraries;
    // QDialog::open shows the dialog and returns at once, so the user's answer arrives by signal
    // and not as a result of this call.
    QDialog::open();
}

void ImportLibraryDialog::add()
{
    const QString name = m_nameEdit->text();
    // A name already in use is only reported: the fields and the button stay as they are, so the
    // user can change the name and click again.
    if (m_libraries.contains(name)) {
        emit libraryExists(name);
        return;
    }
    // The button and the bar change before the emit, because a directly connected receiver runs
    // inside it and may call close(), whose reset has to come last.
    m_acceptButton->setEnabled(false);
    m_progressBar->show();
    emit unpackCLC(QDir::cleanPath(m_packageEdit->text()), QDir::cleanPath(m_destinationEdit->text()), name);
}

// Only turns the button on; nameEntered, add and close turn it off. With the name "Manga" and a
// package but no destination, the test fails and the button keeps its state.
void ImportLibraryDialog::enableWhenFilled()
{
    if (!m_nameEdit->text().isEmpty() && !m_packageEdit->text().isEmpty() && !m_destinationEdit->text().isEmpty())
        m_acceptButton->setEnabled(true);
}

// Runs on every change of the name, also when close() clears a name that was not empty.
void ImportLibraryDialog::nameEntered()
{
    if (m_nameEdit->text().isEmpty())
        m_acceptButton->setEnabled(false);
    else
        enableWhenFilled();
}

void ImportLibraryDialog::findPath()
{
    const QString package = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Covers Package"), QStringLiteral("."),
                                                         tr("Compressed library covers (*.clc)"));
    // An empty result means the chooser was cancelled; the package chosen before is kept.
    if (package.isEmpty())
        return;
    m_packageEdit->setText(package);
    enableWhenFilled();
}

void ImportLibraryDialog::findDestination()
{
    const QString folder = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Folder"), QStringLiteral("."),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    m_destinationEdit->setText(folder);
    enableWhenFilled();
}

void ImportLibraryDialog::close()
{
    m_packageEdit->clear();
    m_destinationEdit->clear();
    m_nameEdit->clear();
    m_acceptButton->setEnabled(false);
    m_progressBar->hide();
    // QWidget::close would send a close event and lead back here through closeEvent, so the dialog
    // is just hidden. hide() emits neither finished nor rejected.
    hide();
}

// Gives a close from the window's title bar the same reset as "Cancel". The base class handler is
// not called, so the event is accepted here.
void ImportLibraryDialog::closeEvent(QCloseEvent *event)
{
    close();
    event->accept();
}

void ImportLibraryDialog::applyTheme(const Theme &current)
{
    m_picture->setPixmap(current.dialogIcons.importLibraryImage);
    m_findPackageButton->setIcon(current.dialogIcons.findFolderIcon);
    m_findDestinationButton->setIcon(current.dialogIcons.findFolderIcon);
}
