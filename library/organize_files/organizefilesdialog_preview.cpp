// The preview of the organizer dialog: the base folder, the plan requests
// with their generations, the tree of planned names and the edits made in it.

#include "organize_files/organizefilesdialog.h"

#include "organize_files/namingpattern.h"
#include "organize_files/pathcase.h"

#include <QAction>
#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Data kept in column 0 of the preview rows. File rows carry the source path and the extension,
// folder rows the path below the base as it was planned. isFileItem() tells the two kinds apart by
// whether sourceRole is set, so a folder row must never get one.
constexpr int sourceRole = Qt::UserRole + 1;
constexpr int extensionRole = Qt::UserRole + 2;
constexpr int folderRole = Qt::UserRole + 3;

// Edits names in column 0: a file's extension is kept out of the editor and
// put back after it; a name that sanitises to nothing changes nothing.
class SegmentEditDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The editable flag belongs to a whole row, so the columns for the old location and the
        // status have to be refused here.
        if (index.column() != 0)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        QString text = index.data(Qt::EditRole).toString();
        const QString extension = index.data(extensionRole).toString();
        // A row holding "Saga 01.cbz" with the extension ".cbz" opens as "Saga 01". Folder rows
        // have no extension and open with their full text.
        if (!extension.isEmpty() && text.endsWith(extension))
            text.chop(extension.size());
        line->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        const QString name = OrganizeFiles::sanitizePathPart(line->text());
        // Returning without a setData() call leaves the old name in the row and creates no
        // override.
        if (name.isEmpty())
            return;
        // Typing "Saga 02" for a ".cbz" file stores "Saga 02.cbz"; for a folder the appended part
        // is empty. The change then reaches itemChanged(), which records it.
        model->setData(index, name + index.data(extensionRole).toString(), Qt::EditRole);
    }
};

// Brushes, made once: a brush made from a colour for each of thousands of
// rows is an allocation each.
struct StatusColours
{
    // Used for notes that need no action, such as "edited" or "new folder", and for the old
    // location.
    QBrush dim;
    // Used for files that still count as moving but deserve a look: a name in use, or no metadata.
    QBrush amber;
    // Used for files not found on disk.
    QBrush red;
};

StatusColours statusColours(const QPalette &palette)
{
    StatusColours colours;
    colours.dim = QBrush(palette.color(QPalette::Disabled, QPalette::Text));
    // Lightness runs from 0 to 255, so a base above the middle means a light theme. It gets the
    // darker shades, and a dark theme the brighter ones, to keep the text readable on either.
    if (palette.color(QPalette::Base).lightness() > 127) {
        colours.amber = QBrush(QColor(178, 107, 0));
        colours.red = QBrush(QColor(192, 57, 43));
    } else {
        colours.amber = QBrush(QColor(224, 160, 48));
        colours.red = QBrush(QColor(224, 108, 90));
    }
    return colours;
}

// For display only. Paths inside the dialog keep forward slashes, because the tree is built by
// splitting on them.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The selected folder counts only when organizing, when a folder was given and when the root
// button is unchecked; otherwise the base is the library root. The test of the button pointer lets
// this be called before buildBaseRow() has run.
QString OrganizeFilesDialog::currentBase() const
{
    if (isOrganize() && !m_folderPath.isEmpty() && m_libraryRootButton && !m_libraryRootButton->isChecked())
        return m_folderPath;
    return m_libraryPath;
}

QWidget *OrganizeFilesDialog::buildBaseRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Move into")));
    layout->addSpacing(8);

    m_baseSwitch = new QWidget;
    m_baseSwitch->setObjectName(QStringLiteral("baseSwitch"));
    auto *switchLayout = new QHBoxLayout(m_baseSwitch);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(0);
    m_selectedFolderButton = new QPushButton(tr("selected folder"));
    m_selectedFolderButton->setObjectName(QStringLiteral("organizeBaseLeft"));
    m_selectedFolderButton->setToolTip(nativePath(m_folderPath));
    m_libraryRootButton = new QPushButton(tr("library root"));
    m_libraryRootButton->setObjectName(QStringLiteral("organizeBaseRight"));
    m_libraryRootButton->setToolTip(nativePath(m_libraryPath));
    m_baseGroup = new QButtonGroup(this);
    m_baseGroup->setExclusive(true);
    for (QPushButton *button : { m_selectedFolderButton, m_libraryRootButton }) {
        button->setCheckable(true);
        // Push buttons in a dialog are auto-default, so without this Enter pressed in another
        // field could click one of them.
        button->setAutoDefault(false);
        m_baseGroup->addButton(button);
        switchLayout->addWidget(button);
    }
    // A style sheet replaces the native look of the buttons, so their colours are taken from the
    // palette to stay in keeping with the theme. %5 appears twice and is filled both times by the
    // one highlight colour.
    const QPalette pal = palette();
    auto colour = [&pal](QPalette::ColorRole role) { return pal.color(role).name(); };
    m_baseSwitch->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; padding: 4px 14px; background: %2; color: %3; }"
                           "QPushButton:hover { background: %4; }"
                           "QPushButton:checked { background: %5; color: %6; border-color: %5; }"
                           "QPushButton#organizeBaseLeft { border-top-left-radius: 4px; "
                           "border-bottom-left-radius: 4px; border-right: none; }"
                           "QPushButton#organizeBaseRight { border-top-right-radius: 4px; "
                           "border-bottom-right-radius: 4px; }")
                    .arg(colour(QPalette::Mid), colour(QPalette::Button), colour(QPalette::ButtonText),
                         colour(QPalette::Midlight), colour(QPalette::Highlight), colour(QPalette::HighlightedText)));
    // Without a selected folder there is nothing to choose. The root button is still checked, so
    // that the state of the switch agrees with currentBase().
    if (m_folderPath.isEmpty()) {
        m_baseSwitch->hide();
        m_libraryRootButton->setChecked(true);
    } else {
        const bool root = m_settings
                ? m_settings->value(QStringLiteral("ORGANIZE_FILES_RELATIVE_TO_ROOT"), true).toBool()
                : true;
        (root ? m_libraryRootButton : m_selectedFolderButton)->setChecked(true);
    }
    // Connected after the initial setChecked(), so that setting up the row does not reach
    // planChangedByHand(), which uses the start button and the timer. The group is exclusive, so
    // this one button toggles on a switch in either direction and the other needs no connection.
    connect(m_libraryRootButton, &QPushButton::toggled, this, [this] {
        updateBaseLabel();
        planChangedByHand();
    });
    layout->addWidget(m_baseSwitch);
    layout->addSpacing(12);
    m_baseLabel = new QLabel;
    m_baseLabel->setObjectName(QStringLiteral("baseLabel"));
    // The label's own text must not ask for width: a long path would widen the window, and
    // updateBaseLabel() shortens the text to the width the layout gives it.
    m_baseLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_baseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_baseLabel, 1);
    return row;
}

QWidget *OrganizeFilesDialog::buildListRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_removeSelectedButton = new QPushButton(tr("Remove selected"));
    m_removeSelectedButton->setObjectName(QStringLiteral("removeSelectedButton"));
    m_removeSelectedButton->setAutoDefault(false);
    m_removeSelectedButton->setEnabled(false);
    connect(m_removeSelectedButton, &QPushButton::clicked, this, &OrganizeFilesDialog::removeSelectedItems);
    m_showUnchangedCheck = new QCheckBox(tr("Show unchanged"));
    m_showUnchangedCheck->setObjectName(QStringLiteral("showUnchangedCheck"));
    m_showUnchangedCheck->setChecked(
            m_settings ? m_settings->value(QStringLiteral("ORGANIZE_FILES_SHOW_UNCHANGED"), false).toBool() : false);
    // Showing or hiding unchanged files alters the view and not the plan, so no build is
    // requested. The summary follows because the count of new folders is taken from the rows
    // shown. Connected after setChecked() so that the stored value does not trigger a rebuild
    // during setup.
    connect(m_showUnchangedCheck, &QCheckBox::toggled, this, [this] {
        rebuildPreview();
        updateSummary();
    });
    m_manualChangesLabel = new QLabel;
    m_manualChangesLabel->setObjectName(QStringLiteral("manualChangesLabel"));
    // updateSummary() shows this label and the reset button once there are overrides.
    m_manualChangesLabel->hide();
    m_resetChangesButton = new QPushButton(tr("Reset changes"));
    m_resetChangesButton->setObjectName(QStringLiteral("resetChangesButton"));
    m_resetChangesButton->setAutoDefault(false);
    m_resetChangesButton->hide();
    connect(m_resetChangesButton, &QPushButton::clicked, this, &OrganizeFilesDialog::resetOverrides);
    layout->addWidget(m_removeSelectedButton);
    layout->addWidget(m_showUnchangedCheck);
    layout->addStretch();
    layout->addWidget(m_manualChangesLabel);
    layout->addWidget(m_resetChangesButton);
    return row;
}

void OrganizeFilesDialog::buildPreviewTree()
{
    m_previewTree = new QTreeWidget;
    m_previewTree->setObjectName(QStringLiteral("previewTree"));
    m_previewTree->setAccessibleName(tr("Preview"));
    m_previewTree->setColumnCount(3);
    m_previewTree->setHeaderLabels(isOrganize() ? QStringList { tr("New location"), tr("Moved from"), QString() }
                                                : QStringList { tr("New name"), tr("Renamed from"), QString() });
    m_previewTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                   | QAbstractItemView::EditKeyPressed);
    // A view does not take ownership of its delegate, so the tree is made its parent and deletes
    // it.
    m_previewTree->setItemDelegate(new SegmentEditDelegate(m_previewTree));
    // Lets the view measure one row instead of thousands, on the condition that all rows are
    // equally high. rebuildPreview() gives the status font the tree's own point size.
    m_previewTree->setUniformRowHeights(true);
    m_previewTree->setAlternatingRowColors(true);
    m_previewTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The spare width goes to the middle column instead of the last one. Column 2 fits its
    // contents, and rebuildPreview() sets the width of column 0.
    m_previewTree->header()->setStretchLastSection(false);
    m_previewTree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_previewTree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(m_previewTree, &QTreeWidget::itemChanged, this, &OrganizeFilesDialog::itemChanged);
    connect(m_previewTree, &QTreeWidget::itemSelectionChanged, this, &OrganizeFilesDialog::updateSelectionState);
    auto *remove = new QAction(tr("Remove from list"), m_previewTree);
    remove->setShortcut(QKeySequence::Delete);
    // Delete acts only while the tree itself has the focus, so it still deletes characters in a
    // name being edited or in the pattern field.
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, &OrganizeFilesDialog::removeSelectedItems);
    m_previewTree->addAction(remove);
    // Makes the context menu out of the tree's actions, so the menu entry and the Delete key share
    // one action.
    m_previewTree->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void OrganizeFilesDialog::updateBaseLabel()
{
    // A resize event can arrive before the base row has been built.
    if (!m_baseLabel)
        return;
    const QString base = nativePath(currentBase());
    m_baseLabel->setToolTip(base);
    // A label not yet laid out can be very narrow; the minimum keeps some of the path visible. The
    // tooltip carries the path in full.
    const int width = std::max(120, m_baseLabel->width());
    m_baseLabel->setText(m_baseLabel->fontMetrics().elidedText(base, Qt::ElideMiddle, width));
}

void OrganizeFilesDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The path is shortened to fit the label, so it has to be cut again for each new width.
    updateBaseLabel();
}

void OrganizeFilesDialog::scheduleBuild()
{
    m_planOutdated = true;
    m_startButton->setEnabled(false);
    // Starting a running timer begins the wait again: changes at 0, 100 and 200 ms lead to one
    // timeout at 500 ms and not to three.
    m_buildTimer->start(300);
}

// Changes that must show at once: the base, edits, removals and resets.
void OrganizeFilesDialog::planChangedByHand()
{
    m_planOutdated = true;
    m_startButton->setEnabled(false);
    // A timeout of 0 fires once control is back in the event loop. Several changes made in one
    // handler thus share one build, and the handler finishes with its tree items before a new plan
    // can clear them. Until then the active timer makes planBuilt() refuse older results.
    m_buildTimer->start(0);
}

void OrganizeFilesDialog::startBuild()
{
    // planBuilt() refuses results while the timer is active, so a timer left running would cost
    // this build its answer.
    m_buildTimer->stop();
    // Raised before the signal, so that results of earlier requests are stale from here on.
    ++m_generation;
    emit buildRequested(m_patternEdit->text(), currentBase(), m_overrides, m_generation);
}

void OrganizeFilesDialog::planBuilt(const QList<OrganizeFiles::PlannedMove> &moves, qulonglong buildGeneration)
{
    // If build 4 is still running when build 5 is sent, the result of 4 no longer matches and is
    // dropped. The timer test covers the gap before that, when a change is waiting but the number
    // has not been raised yet.
    if (buildGeneration != m_generation || m_buildTimer->isActive())
        return;
    m_plan = moves;
    // Cleared before updateSummary(), which keeps the start button disabled for an outdated plan.
    m_planOutdated = false;
    m_plannedTargets.clear();
    for (const OrganizeFiles::PlannedMove &move : std::as_const(m_plan))
        m_plannedTargets.insert(move.sourcePath, move.targetPath);
    // The rebuild comes first because it counts the new folders that the summary reports.
    rebuildPreview();
    updateSummary();
    // Only page 0 is left this way. A result that arrives while a later page is showing does not
    // pull the user away from it.
    if (m_pages->currentIndex() == 0)
        m_pages->setCurrentIndex(1);
}

bool OrganizeFilesDialog::folderExists(const QString &absolutePath)
{
    auto it = m_folderExists.constFind(absolutePath);
    if (it != m_folderExists.constEnd())
        return *it;
    // isDir() is also false for a plain file of that name.
    const bool exists = QFileInfo(absolutePath).isDir();
    m_folderExists.insert(absolutePath, exists);
    return exists;
}

// Fills the tree from m_plan in one pass: filter and sort the moves, create the folder rows on the
// way to each target, then the file row with its status. The finished top-level rows go into the
// tree together at the end.
void OrganizeFilesDialog::rebuildPreview()
{
    // Until this is reset below, itemChanged() ignores what happens to the rows; otherwise filling
    // the tree could record overrides and request another build.
    m_populating = true;
    m_previewTree->clear();
    m_newFolderCount = 0;
    const StatusColours colours = statusColours(m_previewTree->palette());
    QFont statusFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    statusFont.setPointSizeF(m_previewTree->font().pointSizeF());

    // Sorted by the target without regard to case; the folded keys are made
    // once, so the sort itself compares plain strings.
    QList<QPair<QString, const OrganizeFiles::PlannedMove *>> sorted;
    sorted.reserve(m_plan.size());
    const bool showUnchanged = m_showUnchangedCheck->isChecked();
    for (const OrganizeFiles::PlannedMove &move : std::as_const(m_plan)) {
        // Removed files never get a row, whatever the checkbox says; they appear only in the count
        // of the summary.
        if (move.status == OrganizeFiles::PlannedMove::Removed)
            continue;
        if (move.status == OrganizeFiles::PlannedMove::AlreadyThere && !showUnchanged)
            continue;
        // Stores the address of the entry in m_plan, which holds because the plan is not altered
        // during this call.
        sorted.append({ OrganizeFiles::lowerCasePath(move.targetPath), &move });
    }
    // Stable, so targets with equal keys, such as two that differ only in case, keep the order of
    // the plan.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<const OrganizeFiles::PlannedMove *> shown;
    shown.reserve(sorted.size());
    for (const auto &entry : std::as_const(sorted))
        shown.append(entry.second);

    const QString base = currentBase();
    // The closing slash stops "/comics" from matching a file in "/comics2".
    const QString libraryPrefix
            = m_libraryPath.endsWith(QLatin1Char('/')) ? m_libraryPath : m_libraryPath + QLatin1Char('/');
    auto setStatus = [&](QTreeWidgetItem *item, const QString &text, const QBrush &colour) {
        item->setText(2, text);
        item->setForeground(2, colour);
        item->setFont(2, statusFont);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    };
    // The status texts, translated once per rebuild rather than per row.
    const QString editedText = tr("edited");
    const QString alreadyHereText = QStringLiteral("= ") + tr("already here");
    const QString alreadyHereTip = tr("This file is already in the right place.");
    const QString nameInUseText = QStringLiteral("! ") + tr("name in use");
    const QString noMetadataText = QStringLiteral("? ") + tr("no metadata");
    const QString fileNotFoundText = QStringLiteral("x ") + tr("file not found");
    const QString fileNotFoundTip = tr("This comic is in the library but not on disk. It is skipped.");
    // Rows by their path below the base, so each folder gets a single row however many files lie
    // in it. "Marvel/X/1.cbz" adds the keys "Marvel" and "Marvel/X".
    QHash<QString, QTreeWidgetItem *> folders;
    QList<QTreeWidgetItem *> topLevel;
    // Sorted rows come folder by folder: a row in the folder of the row
    // before it takes that row's parent without splitting its path again.
    QStringView previousFolder;
    QTreeWidgetItem *previousParent = nullptr;
    for (const OrganizeFiles::PlannedMove *move : std::as_const(shown)) {
        const qsizetype slash = move->targetPath.lastIndexOf(QLatin1Char('/'));
        // Without a slash the index is -1, which becomes an empty folder part. The view points
        // into the target string in m_plan, so it stays valid when kept as previousFolder for the
        // next round.
        const QStringView folderPart = QStringView(move->targetPath).first(std::max<qsizetype>(slash, 0));
        // The shortcut needs a parent row and a name after the slash. Files directly under the
        // base, and targets ending in a slash, take the full split.
        const bool sameFolder
                = previousParent && slash > 0 && folderPart == previousFolder && slash + 1 < move->targetPath.size();
        // After "A/B/1.cbz", split into three parts, "A/B/2.cbz" yields just "2.cbz". With one
        // part the folder loop below does not run, and the parent set from the previous row
        // stands.
        const QStringList parts = sameFolder ? QStringList { move->targetPath.sliced(slash + 1) }
                                             : move->targetPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // An empty target, or one made of slashes alone, has no name to show.
        if (parts.isEmpty())
            continue;
        QTreeWidgetItem *parent = sameFolder ? previousParent : nullptr;
        QString cumulative;
        // Stops before the last part, which is the file name.
        for (int i = 0; i + 1 < parts.size(); ++i) {
            cumulative = cumulative.isEmpty() ? parts.at(i) : cumulative + QLatin1Char('/') + parts.at(i);
            // The lookup inserts a null pointer for an unknown folder, and the reference lets the
            // new row be stored in the same slot. Nothing else may be added to this hash while the
            // reference is in use.
            QTreeWidgetItem *&folder = folders[cumulative];
            if (!folder) {
                folder = new QTreeWidgetItem;
                folder->setText(0, parts.at(i));
                folder->setData(0, folderRole, cumulative);
                QFont bold = folder->font(0);
                bold.setBold(true);
                folder->setFont(0, bold);
                // When only names change, folders stay as they are, so their rows are neither
                // editable nor checked on disk.
                if (isOrganize()) {
                    folder->setFlags(folder->flags() | Qt::ItemIsEditable);
                    // Runs once for each folder row. If neither "Marvel" nor "Marvel/X" exists
                    // below the base, both are marked and the count rises by 2.
                    if (!folderExists(base + QLatin1Char('/') + cumulative)) {
                        ++m_newFolderCount;
                        setStatus(folder, tr("new folder"), colours.dim);
                        folder->setToolTip(2, tr("This folder does not exist yet. It will be created."));
                    }
                }
                if (parent)
                    parent->addChild(folder);
                else
                    topLevel.append(folder);
            }
            parent = folder;
        }
        previousParent = parent;
        // A file directly under the base has no parent row, so the next row must not reuse
        // anything from it.
        previousFolder = parent ? folderPart : QStringView();
        auto *file = new QTreeWidgetItem;
        const QString name = parts.last();
        // The extension starts at the last dot: "Saga 01.5.cbz" gives ".cbz". A name without a dot
        // gets an empty one, and the editor then shows it whole.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        file->setText(0, name);
        file->setData(0, sourceRole, move->sourcePath);
        file->setData(0, extensionRole, dot < 0 ? QString() : name.mid(dot));
        // Cutting off the prefix is the quick way for files inside the library; relativeFilePath()
        // serves for the rest. When only names change, the folder is the same on both sides and
        // the file name is enough.
        const QString from = isOrganize()
                ? (move->sourcePath.startsWith(libraryPrefix) ? move->sourcePath.mid(libraryPrefix.size())
                                                              : QDir(m_libraryPath).relativeFilePath(move->sourcePath))
                : QFileInfo(move->sourcePath).fileName();
        file->setText(1, from);
        file->setForeground(1, colours.dim);
        file->setToolTip(1, nativePath(move->sourcePath));
        // Set before the switch, where the unchanged and not-found cases replace it with their own
        // text.
        if (!move->message.isEmpty())
            file->setToolTip(2, move->message);
        switch (move->status) {
        case OrganizeFiles::PlannedMove::Move:
            // An ordinary move has an empty status column, so that the exceptions stand out.
            if (move->edited)
                setStatus(file, editedText, colours.dim);
            break;
        case OrganizeFiles::PlannedMove::AlreadyThere:
            setStatus(file, alreadyHereText, colours.dim);
            file->setToolTip(2, alreadyHereTip);
            break;
        case OrganizeFiles::PlannedMove::NameInUse:
            setStatus(file, nameInUseText, colours.amber);
            break;
        case OrganizeFiles::PlannedMove::MissingMetadata:
            setStatus(file, noMetadataText, colours.amber);
            break;
        case OrganizeFiles::PlannedMove::FileMissing:
            setStatus(file, fileNotFoundText, colours.red);
            file->setToolTip(2, fileNotFoundTip);
            break;
        default:
            break;
        }
        // A disabled row can be neither selected nor edited, which fits a file that is not there
        // to be moved.
        if (move->status == OrganizeFiles::PlannedMove::FileMissing)
            file->setDisabled(true);
        else
            file->setFlags(file->flags() | Qt::ItemIsEditable);
        if (parent)
            parent->addChild(file);
        else
            topLevel.append(file);
    }
    // Added before the two calls below, as both expanding and measuring need the rows to be in the
    // tree.
    m_previewTree->addTopLevelItems(topLevel);
    m_previewTree->expandAll();
    m_previewTree->resizeColumnToContents(0);
    const int viewport = m_previewTree->viewport()->width();
    // With a viewport of 1000 the limit is 600: contents of 500 get 556, contents of 580 are held
    // at 600. A viewport without a width yet falls back to 420.
    const int limit = viewport < 1 ? 420 : viewport * 3 / 5;
    m_previewTree->setColumnWidth(0, std::min(m_previewTree->columnWidth(0) + 56, limit));
    m_populating = false;
    // Clearing the tree took the selection with it, so the button is brought into line here.
    m_removeSelectedButton->setEnabled(!m_previewTree->selectedItems().isEmpty());
}

void OrganizeFilesDialog::updateSummary()
{
    int unchanged = 0;
    int missing = 0;
    int renamed = 0;
    int removed = 0;
    int moving = 0;
    for (const OrganizeFiles::PlannedMove &move : std::as_const(m_plan)) {
        switch (move.status) {
        case OrganizeFiles::PlannedMove::AlreadyThere:
            ++unchanged;
            break;
        case OrganizeFiles::PlannedMove::FileMissing:
            ++missing;
            break;
        case OrganizeFiles::PlannedMove::Removed:
            ++removed;
            break;
        case OrganizeFiles::PlannedMove::NameInUse:
            // Counted twice on purpose of the totals: the file still moves, but under another
            // name. Ten plain moves and two of these read as 12 moving and 2 renamed.
            ++renamed;
            ++moving;
            break;
        // Plain moves and files without metadata both land here. A status added later would count
        // as moving too unless it gets a case of its own.
        default:
            ++moving;
            break;
        }
    }
    QStringList parts;
    parts.append(isOrganize() ? tr("%n will move", nullptr, moving) : tr("%n will be renamed", nullptr, moving));
    parts.append(tr("%n unchanged", nullptr, unchanged));
    if (renamed > 0)
        parts.append(tr("%n renamed", nullptr, renamed));
    if (removed > 0)
        parts.append(tr("%n removed", nullptr, removed));
    if (missing > 0)
        parts.append(tr("%n missing", nullptr, missing));
    if (m_newFolderCount > 0)
        parts.append(tr("%n new folder(s)", nullptr, m_newFolderCount));
    m_summaryLabel->setText(parts.join(QStringLiteral(" \u00b7 ")));

    // Counts files with an override, not edits: renaming a folder with 12 files under it adds up
    // to 12.
    m_manualChangesLabel->setText(tr("%n manual change(s) kept", nullptr, int(m_overrides.size())));
    m_manualChangesLabel->setVisible(!m_overrides.isEmpty());
    m_resetChangesButton->setVisible(!m_overrides.isEmpty());

    if (moving > 0) {
        m_explanationLabel->setText(
                isOrganize() ? tr("%n file(s) will move into %1. This changes your files on disk. You can undo it "
                                  "afterwards.",
                                  nullptr, moving)
                                       .arg(nativePath(currentBase()))
                             : tr("%n file(s) will be renamed. The folders do not change. You can undo it afterwards.",
                                  nullptr, moving));
        // The test for an outdated plan matters because the checkbox for unchanged files also
        // calls this method, possibly while a build is pending.
        m_startButton->setEnabled(m_patternValid && !m_moving && !m_undoing && !m_planOutdated);
    } else {
        m_explanationLabel->setText(isOrganize() ? tr("Nothing would move with this format.")
                                                 : tr("Nothing would be renamed with this format."));
        m_startButton->setEnabled(false);
    }
}

void OrganizeFilesDialog::itemChanged(QTreeWidgetItem *item, int column)
{
    // Names are edited in column 0; changes to the text, colour or font of the other columns carry
    // no edit.
    if (m_populating || column != 0)
        return;
    // The override must be stored before the build is requested, since startBuild() sends the
    // overrides as they stand.
    applyItemEdit(item);
    planChangedByHand();
}

bool OrganizeFilesDialog::isFileItem(const QTreeWidgetItem *item) const
{
    return item && item->data(0, sourceRole).isValid();
}

// Joins the texts of the row and its ancestors, topmost first, so an edit to the row is already
// included. Each part is sanitised, and one that comes out empty is dropped instead of leaving a
// double slash.
QString OrganizeFilesDialog::itemPath(const QTreeWidgetItem *item) const
{
    QStringList parts;
    for (const QTreeWidgetItem *at = item; at; at = at->parent()) {
        const QString part = OrganizeFiles::sanitizePathPart(at->text(0));
        if (!part.isEmpty())
            parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

void OrganizeFilesDialog::applyItemEdit(QTreeWidgetItem *item)
{
    if (isFileItem(item)) {
        const QString source = item->data(0, sourceRole).toString();
        const QString path = itemPath(item);
        const auto planned = m_plannedTargets.constFind(source);
        // The override holds the whole path below the base, folders included. An edit that ends on
        // the planned path adds nothing, so it is not counted as a manual change.
        if (!path.isEmpty() && (planned == m_plannedTargets.constEnd() || *planned != path))
            m_overrides[source].path = path;
        return;
    }
    if (!isOrganize())
        return;
    // The role still holds the path from when the row was built, while itemPath() reads the text
    // just typed. Renaming "X" under "Marvel" to "Y" gives "Marvel/X" and "Marvel/Y".
    const QString oldPath = item->data(0, folderRole).toString();
    const QString newPath = itemPath(item);
    if (oldPath.isEmpty() || newPath.isEmpty() || oldPath == newPath)
        return;
    // The slash keeps "Marvel/X" from also catching files in "Marvel/X-Men".
    const QString prefix = oldPath + QLatin1Char('/');
    // Goes through the plan instead of the rows, so unchanged files hidden from the view follow
    // their folder as well. "Marvel/X/1.cbz" becomes "Marvel/Y/1.cbz".
    for (const OrganizeFiles::PlannedMove &move : std::as_const(m_plan)) {
        if (move.status == OrganizeFiles::PlannedMove::FileMissing || !move.targetPath.startsWith(prefix))
            continue;
        m_overrides[move.sourcePath].path = newPath + QLatin1Char('/') + move.targetPath.mid(prefix.size());
    }
}

// Gathers the file rows at or below an item. A file selected together with its folder is listed
// twice, which does no harm because the caller only sets a flag.
void OrganizeFilesDialog::collectFileItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &items) const
{
    if (isFileItem(item)) {
        items.append(item);
        return;
    }
    for (int i = 0; i < item->childCount(); ++i)
        collectFileItems(item->child(i), items);
}

void OrganizeFilesDialog::removeSelectedItems()
{
    const QList<QTreeWidgetItem *> selected = m_previewTree->selectedItems();
    if (selected.isEmpty())
        return;
    QList<QTreeWidgetItem *> files;
    for (QTreeWidgetItem *item : selected)
        collectFileItems(item, files);
    // Only flags the files; the rows stay until the next accepted plan. A path override in the
    // same entry is kept.
    for (QTreeWidgetItem *file : std::as_const(files))
        m_overrides[file->data(0, sourceRole).toString()].removed = true;
    planChangedByHand();
}

void OrganizeFilesDialog::resetOverrides()
{
    // Drops renames and removals alike, so removed files return with the next plan.
    m_overrides.clear();
    planChangedByHand();
}

void OrganizeFilesDialog::updateSelectionState()
{
    m_removeSelectedButton->setEnabled(!m_previewTree->selectedItems().isEmpty());
}
