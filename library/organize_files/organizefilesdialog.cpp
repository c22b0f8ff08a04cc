/*
 * Lets the user edit a format for file names or folder paths, previews the result and starts the
 * move, on four stacked pages of one modal dialog. An edit goes through patternEdited, which
 * checks the text and, if it holds, starts a short timer that leads to startBuild. The plan is
 * built by a worker on its own thread, with queued signals carrying the request there and the plan
 * back. Formats, presets and switches are kept in a QSettings that may be null, in which case
 * defaults are used and nothing is stored. The mode chooses labels, settings keys and which rows
 * exist, so code touching the base row must check it.
 */
#include "organize_files/organizefilesdialog.h"

#include "gui/dialogs/textinputbox.h"
#include "gui/widgets/busyindicator.h"
#include "organize_files/moveworker.h"
#include "organize_files/namingpattern.h"
#include "organize_files/planworker.h"
#include "organize_files/undoworker.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Paths and file names have separate keys, so a format saved in one mode never replaces that of
// the other. Changing the text of a key loses what users have stored under it.
const char *const filenamePatternKey = "ORGANIZE_FILES_FILENAME_PATTERN";
const char *const pathPatternKey = "ORGANIZE_FILES_PATH_PATTERN";
const char *const showUnchangedKey = "ORGANIZE_FILES_SHOW_UNCHANGED";
const char *const relativeToRootKey = "ORGANIZE_FILES_RELATIVE_TO_ROOT";

} // namespace

// The order of the steps matters: types are registered before queued signals are connected, the
// pages exist before the timer and the worker, and the first build is requested last, when both
// ends of the signals are in place.
OrganizeFilesDialog::OrganizeFilesDialog(const OrganizeFiles::Request &request, QSettings *settings, QWidget *parent)
    : QDialog(parent)
    , m_mode(request.mode)
    , m_libraryPath(request.libraryPath)
    , m_folderPath(request.folderPath)
    , m_comics(request.comics)
    , m_settings(settings)
{
    OrganizeFiles::registerMetaTypes();
    // An empty optional means the question was cancelled, unlike an accepted but empty name.
    // saveCurrentPatternAsPreset calls this through the member and does nothing when it is unset.
    m_askPresetName = [this]() -> std::optional<QString> {
        bool accepted = false;
        const QString name = Tessary::askForText(this, tr("Save preset"), tr("Preset name:"), QString(), &accepted);
        if (!accepted)
            return std::nullopt;
        return name;
    };

    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("pages"));
    // The order fixes the page numbers: 0 preparing, 1 form, 2 progress, 3 result.
    // setCurrentIndex(0) below relies on it.
    m_pages->addWidget(buildPreparingPage());
    m_pages->addWidget(buildFormPage());
    m_pages->addWidget(buildProgressPage());
    m_pages->addWidget(buildResultPage());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    m_buildTimer = new QTimer(this);
    // Single shot, so a burst of edits that keeps restarting the timer ends in one build.
    m_buildTimer->setSingleShot(true);
    connect(m_buildTimer, &QTimer::timeout, this, &OrganizeFilesDialog::startBuild);
    startPlanWorker();

    setModal(true);
    setWindowTitle(isOrganize() ? tr("Organize files") : tr("Rename files"));
    resize(760, 560);
    m_pages->setCurrentIndex(0);

    updateBaseLabel();
    // The stored format is planned as it is; it is checked on each edit.
    startBuild();
}

OrganizeFilesDialog::~OrganizeFilesDialog()
{
    // The widgets die after this destructor: their last signals (a tree's
    // selection emptied, say) must not reach a dialog that is half gone.
    for (QObject *object : findChildren<QObject *>())
        QObject::disconnect(object, nullptr, this, nullptr);
    // quit only ends the event loop once the running slot returns, so wait can block until a
    // worker has finished its current job. The workers may be deleted only after that, as their
    // code runs on these threads.
    for (QThread *thread : findChildren<QThread *>()) {
        thread->quit();
        thread->wait();
    }
    // The plan worker has no parent that would delete it, so the dialog has to.
    delete m_planWorker;
    delete m_moveWorker;
    delete m_undoWorker;
}

void OrganizeFilesDialog::startPlanWorker()
{
    m_planThread = new QThread(this);
    // Made without a parent, because Qt does not move an object that has one to another thread.
    m_planWorker = new OrganizeFiles::PlanWorker(m_comics, currentBase(), m_mode);
    m_planWorker->moveToThread(m_planThread);
    // The connection makes build run on the plan thread, so the window stays responsive. Nothing
    // here calls the worker directly after it has been moved.
    connect(this, &OrganizeFilesDialog::buildRequested, m_planWorker, &OrganizeFiles::PlanWorker::build,
            Qt::QueuedConnection);
    // Queued back to the dialog's thread, since planBuilt belongs to the side that owns the
    // widgets.
    connect(m_planWorker, &OrganizeFiles::PlanWorker::built, this, &OrganizeFilesDialog::planBuilt,
            Qt::QueuedConnection);
    m_planThread->start(QThread::InheritPriority);
}

QWidget *OrganizeFilesDialog::buildPreparingPage()
{
    // Widgets in the page builders start without a parent. Their layout gives them the page, and
    // the stack then takes the page, so they are deleted with the dialog.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    m_busy = new TessaryBusyWidget(nullptr);
    // The arc is white by itself; on a light window it would not be seen.
    m_busy->setColor(palette().color(QPalette::WindowText));
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    m_preparingLabel = new QLabel(tr("Preparing the preview..."));
    m_preparingLabel->setObjectName(QStringLiteral("preparingLabel"));
    m_preparingLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_preparingLabel);
    layout->addStretch();
    return page;
}

// The line edit comes before the two menus, whose actions write into it.
QWidget *OrganizeFilesDialog::buildFormPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *formatRow = new QHBoxLayout;
    auto *formatLabel = new QLabel(isOrganize() ? tr("&Path format:") : tr("&Filename format:"));
    m_patternEdit = new QLineEdit;
    m_patternEdit->setObjectName(QStringLiteral("patternEdit"));
    m_patternEdit->setAccessibleName(isOrganize() ? tr("Path format") : tr("Filename format"));
    // The letter after "&" in the label is a shortcut that moves the focus to its buddy, the line
    // edit.
    formatLabel->setBuddy(m_patternEdit);
    const char *key = isOrganize() ? pathPatternKey : filenamePatternKey;
    const QString fallback = OrganizeFiles::defaultPattern(isOrganize());
    // Set before textChanged is connected. Otherwise patternEdited would run at once and use the
    // validation label, the start button and the timer, which are created later.
    m_patternEdit->setText(m_settings ? m_settings->value(QLatin1String(key), fallback).toString() : fallback);
    connect(m_patternEdit, &QLineEdit::textChanged, this, &OrganizeFilesDialog::patternEdited);
    auto *insertButton = new QPushButton(tr("Insert"));
    insertButton->setObjectName(QStringLiteral("insertButton"));
    // Push buttons in a dialog are auto-default unless told otherwise. Turned off here, so that
    // Enter does not open this menu instead of pressing the start button.
    insertButton->setAutoDefault(false);
    m_insertMenu = new QMenu(insertButton);
    buildInsertMenu();
    insertButton->setMenu(m_insertMenu);
    auto *presetsButton = new QPushButton(tr("Presets"));
    presetsButton->setObjectName(QStringLiteral("presetsButton"));
    presetsButton->setAutoDefault(false);
    m_presetMenu = new QMenu(presetsButton);
    presetsButton->setMenu(m_presetMenu);
    // Later changes refill this same menu, so the button never needs a new one.
    rebuildPresetMenu();
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(m_patternEdit, 1);
    formatRow->addWidget(insertButton);
    formatRow->addWidget(presetsButton);
    layout->addLayout(formatRow);

    m_validationLabel = new QLabel;
    m_validationLabel->setObjectName(QStringLiteral("validationLabel"));
    m_validationLabel->setWordWrap(true);
    m_validationLabel->hide();
    layout->addWidget(m_validationLabel);

    // Built in organize mode only. saveSettings therefore checks the mode before it reads the
    // button for the library root.
    if (isOrganize())
        layout->addWidget(buildBaseRow());
    layout->addWidget(buildListRow());
    buildPreviewTree();
    // The stretch of 1 gives the preview the spare height; the other rows keep their own.
    layout->addWidget(m_previewTree, 1);
    m_explanationLabel = new QLabel;
    m_explanationLabel->setObjectName(QStringLiteral("explanationLabel"));
    m_explanationLabel->setWordWrap(true);
    layout->addWidget(m_explanationLabel);

    auto *bottomRow = new QHBoxLayout;
    m_summaryLabel = new QLabel;
    m_summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    m_startButton = new QPushButton(isOrganize() ? tr("Move files") : tr("Rename files"));
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setDefault(true);
    // Disabled at first and again by patternEdited on each edit, so a plan made for an older text
    // cannot be started.
    m_startButton->setEnabled(false);
    m_cancelButton = new QPushButton(tr("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this, &OrganizeFilesDialog::reject);
    connect(m_startButton, &QPushButton::clicked, this, &OrganizeFilesDialog::startMove);
    bottomRow->addWidget(m_summaryLabel);
    bottomRow->addStretch();
    bottomRow->addWidget(m_startButton);
    bottomRow->addWidget(m_cancelButton);
    layout->addLayout(bottomRow);
    return page;
}

// Holds only a bar and a label: there is no button here to end a run with.
QWidget *OrganizeFilesDialog::buildProgressPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setAccessibleName(tr("Progress"));
    layout->addWidget(m_progressBar);
    m_progressLabel = new QLabel;
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    // A wrapped label grows in height, so a long text does not force the dialog wider.
    m_progressLabel->setWordWrap(true);
    m_progressLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_progressLabel);
    layout->addStretch();
    return page;
}

// The tree, the list and the copy button start hidden and undo starts disabled, so code that fills
// this page has to turn on what applies to its result.
QWidget *OrganizeFilesDialog::buildResultPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_resultLabel = new QLabel;
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    m_resultLabel->setWordWrap(true);
    m_resultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label gets no more height than its text needs, which leaves the rest to the tree and the
    // list.
    m_resultLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(m_resultLabel);
    m_resultTree = new QTreeWidget;
    m_resultTree->setObjectName(QStringLiteral("resultTree"));
    m_resultTree->setAccessibleName(tr("Results"));
    m_resultTree->setColumnCount(3);
    m_resultTree->setRootIsDecorated(false);
    // Lets the view measure one row and use its height for the others, so rows of differing
    // heights must not be added.
    m_resultTree->setUniformRowHeights(true);
    m_resultTree->setAlternatingRowColors(true);
    m_resultTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_resultTree->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Without the stretch, columns keep their own widths and long entries can be reached by
    // scrolling sideways.
    m_resultTree->header()->setStretchLastSection(false);
    m_resultTree->hide();
    // Tree and list have the same stretch: they share the height when both are visible, and a
    // hidden one takes no room.
    layout->addWidget(m_resultTree, 1);
    m_failureList = new QListWidget;
    m_failureList->setObjectName(QStringLiteral("failureList"));
    m_failureList->hide();
    layout->addWidget(m_failureList, 1);
    auto *row = new QHBoxLayout;
    m_copyFailuresButton = new QPushButton(tr("Copy failure details"));
    m_copyFailuresButton->setObjectName(QStringLiteral("copyFailuresButton"));
    m_copyFailuresButton->setAutoDefault(false);
    m_copyFailuresButton->hide();
    m_undoButton = new QPushButton(tr("Undo"));
    m_undoButton->setObjectName(QStringLiteral("undoButton"));
    m_undoButton->setAutoDefault(false);
    m_undoButton->setEnabled(false);
    m_finishButton = new QPushButton(tr("Finish"));
    m_finishButton->setObjectName(QStringLiteral("finishButton"));
    // Enter finishes the dialog. Undo is not auto-default, so it takes a deliberate click or key
    // press on that button.
    m_finishButton->setDefault(true);
    connect(m_finishButton, &QPushButton::clicked, this, &OrganizeFilesDialog::accept);
    connect(m_copyFailuresButton, &QPushButton::clicked, this, &OrganizeFilesDialog::copyFailures);
    connect(m_undoButton, &QPushButton::clicked, this, &OrganizeFilesDialog::undo);
    row->addWidget(m_copyFailuresButton);
    row->addStretch();
    row->addWidget(m_undoButton);
    row->addWidget(m_finishButton);
    layout->addLayout(row);
    return page;
}

void OrganizeFilesDialog::buildInsertMenu()
{
    // Built from the same list of names that the help shows, so a new field appears in both
    // without a change here.
    for (const QString &name : OrganizeFiles::fieldNames()) {
        const QString field = QLatin1Char('{') + name + QLatin1Char('}');
        // The field is captured by value, because the loop's variable is gone when the action
        // fires. insert replaces a selection, and the change reaches patternEdited as typing does.
        m_insertMenu->addAction(field, this, [this, field] {
            m_patternEdit->insert(field);
            m_patternEdit->setFocus();
        });
    }
    m_insertMenu->addSeparator();
    QAction *optional = m_insertMenu->addAction(tr("Optional part < >"), this,
                                                &OrganizeFilesDialog::wrapSelectionInOptionalGroup);
    optional->setToolTip(tr("Disappears completely when the fields inside it are empty."));
    // Menus do not show the tooltips of their actions by default; without this the hint above
    // would never be seen.
    m_insertMenu->setToolTipsVisible(true);
    m_insertMenu->addAction(tr("Padded number {number:000}"), this, [this] {
        m_patternEdit->insert(QStringLiteral("{number:000}"));
        m_patternEdit->setFocus();
    });
    m_insertMenu->addSeparator();
    m_insertMenu->addAction(tr("Format help..."), this, &OrganizeFilesDialog::showFormatHelp);
}

// With nothing selected, "ab" and "cd" around the cursor become "ab<>cd", and the cursor goes from
// 2 to 3, between the signs. In "{series} ({year})" with "({year})" selected, start is 9 and
// length 8: the signs go in at 17 and 9, and the cursor lands at 19, behind ">".
void OrganizeFilesDialog::wrapSelectionInOptionalGroup()
{
    QString text = m_patternEdit->text();
    int cursor = 0;
    if (!m_patternEdit->hasSelectedText()) {
        const int position = m_patternEdit->cursorPosition();
        text.insert(position, QStringLiteral("<>"));
        cursor = position + 1;
    } else {
        const int start = m_patternEdit->selectionStart();
        const int length = int(m_patternEdit->selectedText().size());
        // The closing sign goes in first; inserting "<" earlier would move the end of the
        // selection by one.
        text.insert(start + length, QLatin1Char('>'));
        text.insert(start, QLatin1Char('<'));
        cursor = start + length + 2;
    }
    // setText drops the selection and puts the cursor at the end, so the position is set
    // afterwards. It is also why the selection was read before.
    m_patternEdit->setText(text);
    m_patternEdit->setCursorPosition(cursor);
    m_patternEdit->setFocus();
}

QString OrganizeFilesDialog::presetsKey() const
{
    return isOrganize() ? QStringLiteral("ORGANIZE_FILES_PATH_PRESETS")
                        : QStringLiteral("ORGANIZE_FILES_FILENAME_PRESETS");
}

// Presets come back in stored order, and entries without a name or a pattern are left out. Without
// settings the list is empty, and the menu then offers only the built-in ones.
QList<QPair<QString, QString>> OrganizeFilesDialog::loadPresets() const
{
    QList<QPair<QString, QString>> presets;
    if (!m_settings)
        return presets;
    const int size = m_settings->beginReadArray(presetsKey());
    for (int i = 0; i < size; ++i) {
        m_settings->setArrayIndex(i);
        const QString name = m_settings->value(QStringLiteral("name")).toString();
        const QString pattern = m_settings->value(QStringLiteral("pattern")).toString();
        if (!name.isEmpty() && !pattern.isEmpty())
            presets.append({ name, pattern });
    }
    // Closes the group opened by beginReadArray. Without it, later reads and writes would land
    // under the array's key.
    m_settings->endArray();
    return presets;
}

void OrganizeFilesDialog::savePresets(const QList<QPair<QString, QString>> &presets)
{
    if (!m_settings)
        return;
    // The old array is cleared first: going from three presets to two would otherwise leave the
    // keys of the third in the settings.
    m_settings->remove(presetsKey());
    // The size is passed explicitly, so an empty list is stored as an array of size 0.
    m_settings->beginWriteArray(presetsKey(), int(presets.size()));
    for (int i = 0; i < presets.size(); ++i) {
        m_settings->setArrayIndex(i);
        m_settings->setValue(QStringLiteral("name"), presets.at(i).first);
        m_settings->setValue(QStringLiteral("pattern"), presets.at(i).second);
    }
    m_settings->endArray();
}

void OrganizeFilesDialog::removePreset(const QString &name)
{
    QList<QPair<QString, QString>> presets = loadPresets();
    // Drops all presets with this name, not just the first, which is why the menu can list a
    // repeated name once.
    presets.removeIf([&name](const QPair<QString, QString> &preset) { return preset.first == name; });
    savePresets(presets);
    rebuildPresetMenu();
}

// Fills the menu from the settings each time, so a caller that changes presets must save before
// calling this. The user's presets come first, then their removal menu, the built-in ones, and the
// save and reset actions.
void OrganizeFilesDialog::rebuildPresetMenu()
{
    m_presetMenu->clear();
    const QList<QPair<QString, QString>> presets = loadPresets();
    for (const auto &preset : presets) {
        const QString pattern = preset.second;
        // Setting the text goes through textChanged, so a chosen preset is checked and planned
        // like a typed format.
        m_presetMenu->addAction(preset.first, this, [this, pattern] { m_patternEdit->setText(pattern); });
    }
    if (!presets.isEmpty()) {
        QMenu *remove = m_presetMenu->addMenu(tr("Remove preset"));
        QStringList names;
        for (const auto &preset : presets) {
            if (names.contains(preset.first))
                continue;
            names.append(preset.first);
            const QString name = preset.first;
            // Queued: the menu that holds the action is rebuilt by it.
            remove->addAction(name, this, [this, name] {
                QMetaObject::invokeMethod(
                        this, [this, name] { removePreset(name); }, Qt::QueuedConnection);
            });
        }
        m_presetMenu->addSeparator();
    }
    // Built-in presets are not offered for removal, as they do not come from the settings.
    for (const auto &preset : OrganizeFiles::builtInPresets(isOrganize())) {
        const QString pattern = preset.second;
        m_presetMenu->addAction(preset.first, this, [this, pattern] { m_patternEdit->setText(pattern); });
    }
    m_presetMenu->addSeparator();
    QAction *save = m_presetMenu->addAction(tr("Save current format as preset..."), this,
                                            &OrganizeFilesDialog::saveCurrentPatternAsPreset);
    // Without settings there is nowhere to store a preset, so the action is shown but cannot be
    // used.
    save->setEnabled(m_settings != nullptr);
    m_presetMenu->addAction(tr("Reset to default format"), this,
                            [this] { m_patternEdit->setText(OrganizeFiles::defaultPattern(isOrganize())); });
}

void OrganizeFilesDialog::saveCurrentPatternAsPreset()
{
    if (!m_settings || !m_askPresetName)
        return;
    const std::optional<QString> answer = m_askPresetName();
    if (!answer)
        return;
    // Trimmed before it is compared, so " A " replaces an existing "A"; a name of blanks alone is
    // ignored.
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    QList<QPair<QString, QString>> presets = loadPresets();
    // Saving under a used name replaces that preset and moves it to the end of the list. Names
    // differing only in case are kept apart.
    presets.removeIf([&name](const QPair<QString, QString> &preset) { return preset.first == name; });
    presets.append({ name, m_patternEdit->text() });
    savePresets(presets);
    rebuildPresetMenu();
}

void OrganizeFilesDialog::patternEdited()
{
    const QString text = m_patternEdit->text();
    const QStringList problems = OrganizeFiles::patternErrors(text);
    const bool filenameProblem = !isOrganize() && (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')));
    // Set before the outcome is known: whether the new text is valid or not, the plan on screen no
    // longer belongs to it.
    m_planOutdated = true;
    m_startButton->setEnabled(false);
    if (!problems.isEmpty() || filenameProblem) {
        m_patternValid = false;
        // When a file name format has a slash and other errors too, only the message about the
        // slash is shown.
        m_validationLabel->setText(
                filenameProblem ? tr("A filename format cannot contain \"/\". Use Organize files to move comics into "
                                     "folders.")
                                : tr("This format cannot be used: %1").arg(problems.join(QLatin1Char(' '))));
        m_validationLabel->show();
        // A plan under way for an earlier text is dropped when it arrives.
        ++m_generation;
        // A valid edit less than 300 ms earlier may have left the timer running; it would start a
        // build for a text that has since been refused.
        m_buildTimer->stop();
        return;
    }
    m_patternValid = true;
    m_validationLabel->hide();
    // start on a running timer begins the wait again: edits at 0, 200 and 400 ms lead to one build
    // at 700 ms.
    m_buildTimer->start(300);
}

void OrganizeFilesDialog::saveSettings()
{
    if (!m_settings)
        return;
    // A refused format is not stored, so the last good one is still there the next time the dialog
    // opens.
    if (m_patternValid)
        m_settings->setValue(QLatin1String(isOrganize() ? pathPatternKey : filenamePatternKey), m_patternEdit->text());
    m_settings->setValue(QLatin1String(showUnchangedKey), m_showUnchangedCheck->isChecked());
    // Without a folder in the request the choice of base is not stored, and the earlier setting
    // stays as it was.
    if (isOrganize() && !m_folderPath.isEmpty())
        m_settings->setValue(QLatin1String(relativeToRootKey), m_libraryRootButton->isChecked());
}

// QDialog's accept and reject both end in done, so settings are saved on Cancel as well as on
// Finish.
void OrganizeFilesDialog::done(int result)
{
    saveSettings();
    QDialog::done(result);
}

void OrganizeFilesDialog::showFormatHelp()
{
    auto *help = new QDialog(this);
    // open below returns at once, so the help window has to outlive this function; it deletes
    // itself when closed.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(tr("Format help"));
    auto *layout = new QVBoxLayout(help);
    auto section = [layout](const QString &title, const QString &explanation, const QString &example) {
        auto *box = new QGroupBox(title);
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto *boxLayout = new QVBoxLayout(box);
        auto *text = new QLabel(explanation);
        text->setWordWrap(true);
        boxLayout->addWidget(text);
        auto *sample = new QLabel(example);
        // A fixed-width font keeps the results in the samples aligned, as they are spaced with
        // blanks.
        sample->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        sample->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        sample->setMargin(6);
        sample->setTextInteractionFlags(Qt::TextSelectableByMouse);
        boxLayout->addWidget(sample);
        layout->addWidget(box);
    };
    const auto quoted = [](const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
    section(tr("Fields"),
            tr("Every field is written between braces and is replaced by the metadata of the comic. The Insert menu "
               "lists all of them."),
            OrganizeFiles::fieldNames().join(QStringLiteral("  ")) + QLatin1Char('\n')
                    + tr("{series} gives %1").arg(quoted(QStringLiteral("The Amazing Spider-Man"))));
    // The results in this sample are written out by hand and not produced by the planner, so a
    // change in how optional parts work must be repeated here.
    section(tr("Optional parts"),
            tr("A part written between the signs < and > disappears completely when every field inside it is empty. "
               "Use it for punctuation that belongs to a field, such as brackets or a leading number sign. Text at "
               "the start or the end of a name is trimmed without it."),
            tr("{series} ({year})     with no year gives %1").arg(quoted(QStringLiteral("Series ()")))
                    + QLatin1Char('\n')
                    + tr("{series}< ({year})>   with no year gives %1").arg(quoted(QStringLiteral("Series"))));
    // Both samples are padded to 14 characters, 8 plus 6 and 12 plus 2, so the results start in
    // the same column.
    section(tr("Numbers"),
            tr("Write a colon and some zeros to pad the issue number. This keeps the issues in order in a file "
               "browser."),
            QStringLiteral("{number}      ") + quoted(QStringLiteral("42")) + QLatin1Char('\n')
                    + QStringLiteral("{number:000}  ") + quoted(QStringLiteral("042")));
    if (isOrganize()) {
        section(tr("Folders"),
                tr("Each part separated by a slash becomes a folder. The last part becomes the file name. The "
                   "original extension is always kept."),
                QStringLiteral("{publisher}/{series}/{number:000}"));
    } else {
        section(tr("Folders"),
                tr("A filename format cannot contain a slash. Every comic keeps its current folder. Use Organize into "
                   "folders to move comics."),
                QStringLiteral("{series} #{number:000}"));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so it is rejected, and not accepted, that has to be
    // connected.
    connect(buttons, &QDialogButtonBox::rejected, help, &QDialog::reject);
    layout->addWidget(buttons);
    help->resize(540, help->sizeHint().height());
    help->setWindowModality(Qt::WindowModal);
    help->open();
}
