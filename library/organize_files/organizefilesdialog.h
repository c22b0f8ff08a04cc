/*
 * Turns a naming pattern, a base folder and manual overrides into a list of planned moves that can
 * be edited row by row. A change marks the plan outdated, disables the start button and restarts
 * the build timer. startBuild() then sends the inputs out through buildRequested() under a new
 * generation number, and planBuilt() takes a result only if it carries the latest number and no
 * further change is waiting. Edits made in the tree are not written to the plan: they become
 * entries in the overrides, and the next build brings them back as planned targets.
 */
#pragma once

#include "organize_files/filemove.h"
#include "organize_files/override.h"
#include "organize_files/plannedmove.h"
#include "organize_files/request.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSettings;
class QStackedWidget;
class QThread;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TessaryBusyWidget;

namespace OrganizeFiles {
// Declared only, since the header holds the workers by pointer; files that call them need their
// full definitions.
class MoveWorker;
class PlanWorker;
class UndoWorker;
} // namespace OrganizeFiles

// The organizer's window: the format of the new names or paths, the preview
// of the plan kept current as the format changes, and the controls that
// change the plan by hand. Runs modally on the GUI thread; the plan is built
// on a thread of its own. The settings object is the caller's, not owned;
// without one nothing is read or written.
class OrganizeFilesDialog : public QDialog
{
    Q_OBJECT

public:
    using ProgressCallback = std::function<void(int done, int total, const QString &currentFile)>;
    // (moved files, removed folders, run record path, error out) -> stored.
    using UpdateLibraryFunction = std::function<bool(const QList<OrganizeFiles::FileMove> &, const QStringList &,
                                                     const QString &, QString *)>;
    // (record path, failures out, error out, progress, updating) -> all back.
    using UndoFunction = std::function<bool(const QString &, QList<OrganizeFiles::FileFailure> *, QString *,
                                            const ProgressCallback &, const std::function<void()> &)>;

    OrganizeFilesDialog(const OrganizeFiles::Request &request, QSettings *settings, QWidget *parent);
    ~OrganizeFilesDialog() override;

    // Set by the coordinator before exec(). Undo is offered only with undoRun.
    void setUpdateLibrary(UpdateLibraryFunction updateLibrary) { m_updateLibrary = std::move(updateLibrary); }
    void setUndoRun(UndoFunction undoRun) { m_undoRun = std::move(undoRun); }
    // Read by the coordinator after exec(): the files or the database changed.
    bool libraryChanged() const { return m_libraryChanged; }
    // Asks for a preset name; no value when cancelled. Tests answer it.
    void setPresetNameQuestion(std::function<std::optional<QString>()> question)
    {
        m_askPresetName = std::move(question);
    }

    QString currentBase() const;
    // A reference to the live list, which the next accepted build replaces; copy it to keep a plan
    // for longer.
    const QList<OrganizeFiles::PlannedMove> &plan() const { return m_plan; }
    const OrganizeFiles::Overrides &overrides() const { return m_overrides; }
    // True from a change until planBuilt() accepts a result that covers it. While it is true,
    // plan() still returns the older list.
    bool isPlanOutdated() const { return m_planOutdated; }
    bool isPatternValid() const { return m_patternValid; }
    // The number of the last build sent, or 0 before the first one.
    qulonglong generation() const { return m_generation; }
    QMenu *insertMenu() const { return m_insertMenu; }
    QMenu *presetMenu() const { return m_presetMenu; }

signals:
    // The generation has to come back unchanged through planBuilt(), which matches results to
    // requests by it. A queued connection copies the arguments, so edits made after the signal do
    // not reach a build already under way.
    void buildRequested(const QString &pattern, const QString &base, const OrganizeFiles::Overrides &overrides,
                        qulonglong generation);

public slots:
    void patternEdited();
    void wrapSelectionInOptionalGroup();
    void showFormatHelp();
    void saveCurrentPatternAsPreset();

    void scheduleBuild();
    void startBuild();
    // Takes the moves together with the generation they were built for. A result that is out of
    // date is dropped without touching the plan or the tree.
    void planBuilt(const QList<OrganizeFiles::PlannedMove> &moves, qulonglong buildGeneration);
    void itemChanged(QTreeWidgetItem *item, int column);
    void removeSelectedItems();
    void resetOverrides();
    void updateSelectionState();

    void startMove();
    void moveProgress(int done, int total, const QString &currentFile);
    void showUpdatingLibrary();
    void moveFinished();
    void undo();
    void undoProgress(int done, int total, const QString &currentFile);
    void undoFinished();
    void copyFailures();

    void reject() override;
    void done(int result) override;

    bool isMoving() const { return m_moving; }
    bool isUndoing() const { return m_undoing; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool isOrganize() const { return m_mode == OrganizeFiles::OrganizeMode; }
    QWidget *buildPreparingPage();
    QWidget *buildFormPage();
    QWidget *buildProgressPage();
    QWidget *buildResultPage();
    QWidget *buildBaseRow();
    QWidget *buildListRow();
    void buildPreviewTree();
    void buildInsertMenu();
    void startPlanWorker();

    QString presetsKey() const;
    QList<QPair<QString, QString>> loadPresets() const;
    void savePresets(const QList<QPair<QString, QString>> &presets);
    void rebuildPresetMenu();
    void removePreset(const QString &name);
    void saveSettings();

    void updateBaseLabel();
    void rebuildPreview();
    void updateSummary();
    void applyItemEdit(QTreeWidgetItem *item);
    // Unlike scheduleBuild(), this does not wait for a pause in typing.
    void planChangedByHand();
    bool isFileItem(const QTreeWidgetItem *item) const;
    void collectFileItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &items) const;
    QString itemPath(const QTreeWidgetItem *item) const;
    // Not const, because the first question about a path stores its answer in m_folderExists.
    bool folderExists(const QString &absolutePath);

    QList<OrganizeFiles::FileMove> collectMoves() const;
    void showFailures(const QList<OrganizeFiles::FileFailure> &failures);
    void showResults(const QList<OrganizeFiles::FileMove> &moves, const QList<OrganizeFiles::FileFailure> &failures,
                     bool undoForm);
    QString displayPath(const QString &path) const;
    void fitResultColumns();

    UpdateLibraryFunction m_updateLibrary;
    UndoFunction m_undoRun;
    std::function<std::optional<QString>()> m_askPresetName;

    OrganizeFiles::Mode m_mode;
    QString m_libraryPath;
    QString m_folderPath;
    QList<OrganizeFiles::ComicEntry> m_comics;
    QSettings *m_settings;

    QStackedWidget *m_pages = nullptr;
    TessaryBusyWidget *m_busy = nullptr;
    QLabel *m_preparingLabel = nullptr;
    QLineEdit *m_patternEdit = nullptr;
    QLabel *m_validationLabel = nullptr;
    QMenu *m_insertMenu = nullptr;
    QMenu *m_presetMenu = nullptr;
    QPushButton *m_selectedFolderButton = nullptr;
    QPushButton *m_libraryRootButton = nullptr;
    QWidget *m_baseSwitch = nullptr;
    QButtonGroup *m_baseGroup = nullptr;
    QLabel *m_baseLabel = nullptr;
    QLabel *m_manualChangesLabel = nullptr;
    QPushButton *m_resetChangesButton = nullptr;
    QPushButton *m_removeSelectedButton = nullptr;
    QCheckBox *m_showUnchangedCheck = nullptr;
    QTreeWidget *m_previewTree = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QLabel *m_explanationLabel = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_resultLabel = nullptr;
    QTreeWidget *m_resultTree = nullptr;
    QListWidget *m_failureList = nullptr;
    QPushButton *m_copyFailuresButton = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_finishButton = nullptr;

    QTimer *m_buildTimer = nullptr;
    QThread *m_planThread = nullptr;
    OrganizeFiles::PlanWorker *m_planWorker = nullptr;
    QThread *m_moveThread = nullptr;
    OrganizeFiles::MoveWorker *m_moveWorker = nullptr;
    QThread *m_undoThread = nullptr;
    OrganizeFiles::UndoWorker *m_undoWorker = nullptr;

    // Keyed by source path. An entry can hold a new target path, a removed flag or both, and it
    // outlives the builds until resetOverrides() clears the list.
    OrganizeFiles::Overrides m_overrides;
    // The last accepted plan. rebuildPreview() keeps pointers into it while it runs, so the list
    // must not change during that call.
    QList<OrganizeFiles::PlannedMove> m_plan;
    // Source path to target path for the accepted plan, filled along with m_plan. applyItemEdit()
    // uses it to tell a real change from an edit that ends on the name already planned.
    QHash<QString, QString> m_plannedTargets;
    // Answers already given by folderExists(), for missing folders as well as present ones, so
    // that a rebuild of the preview does not ask the disk again.
    QHash<QString, bool> m_folderExists;

    QString m_recordPath;
    QList<OrganizeFiles::FileMove> m_runMoves;
    QList<OrganizeFiles::FileMove> m_movedFiles;

    // Counted anew by rebuildPreview() and read by updateSummary(), so the two have to run in that
    // order. It stays 0 when only names change.
    int m_newFolderCount = 0;
    // Raised before each request, so the first build carries 1.
    qulonglong m_generation = 0;
    // Set while the code itself fills the tree, so that itemChanged() does not take those changes
    // for edits by the user.
    bool m_populating = false;
    bool m_libraryChanged = false;
    // One of the conditions for enabling the start button: a plan with files to move is not enough
    // while this is false.
    bool m_patternValid = true;
    bool m_moving = false;
    bool m_undoing = false;
    // Starts true because there is no plan before the first result.
    bool m_planOutdated = true;
};
