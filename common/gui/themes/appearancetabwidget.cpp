/*
 * Builds the options page for themes and turns clicks into stored choices. Three rows of the same
 * make, each with a combo, a Remove button and a pointer to its setter, share their handlers. The
 * combos are filled from the repository with signals blocked; a later choice runs through the
 * row's handler into the configuration. Import and saving from the editor both refill the combos
 * first and then select the new theme with signals on, so that the same handler stores it. Editor
 * previews pass through a throttle, which is flushed before a choice is stored.
 */
#include "gui/themes/appearancetabwidget.h"

#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/themeeditordialog.h"
#include "gui/themes/themepreviewthrottle.h"
#include "gui/themes/themerepository.h"
#include "gui/widgets/comboboxaccessible.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initAppearanceImages()
{
    // The static local runs the lambda once per process, however many pages are built. Resources
    // linked in from a static library may go unregistered without this call, and the
    // ":/images/appearance_config/" icons would then not be found. The argument has to match the
    // name of the resource collection.
    static const bool done = [] {
        Q_INIT_RESOURCE(appearance_images);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

const QString userIdPrefix = QStringLiteral("user/");

QString currentThemeId(const QComboBox *combo)
{
    // With no current item the data is an invalid QVariant, which gives an empty id.
    return combo->currentData(Qt::UserRole).toString();
}

bool variantIsLight(const QJsonObject &json)
{
    // A missing "meta" or "variant" turns into an empty object or string on the way, so such a
    // theme counts as dark.
    return json.value(QLatin1String("meta")).toObject().value(QLatin1String("variant")).toString()
            == QLatin1String("light");
}

} // namespace

AppearanceTabWidget::AppearanceTabWidget(AppearanceConfiguration *configuration, ThemeRepository *repository,
                                         CurrentThemeJsonFunction currentThemeJson,
                                         ApplyThemeJsonFunction applyThemeJson, QWidget *parent)
    : QWidget(parent)
    , m_configuration(configuration)
    , m_repository(repository)
    , m_currentThemeJson(std::move(currentThemeJson))
    , m_applyThemeJson(std::move(applyThemeJson))
{
    initAppearanceImages();
    m_previewThrottle = new ThemePreviewThrottle(
            [this](const QJsonObject &json) {
                // The function is optional, and calling an empty std::function would throw.
                if (m_applyThemeJson)
                    m_applyThemeJson(json);
            },
            this);

    auto *colorSchemeBox = new QGroupBox(tr("Color scheme"), this);
    auto *colorSchemeLayout = new QHBoxLayout(colorSchemeBox);
    m_colorSchemeGroup = new QButtonGroup(this);
    m_colorSchemeGroup->setExclusive(true);
    struct ModeButton
    {
        ThemeMode mode;
        QString text;
        const char *icon;
    };
    const ModeButton modeButtons[] = {
        { ThemeMode::FollowSystem, tr("System"), ":/images/appearance_config/theme-mode-system.svg" },
        { ThemeMode::Light, tr("Light"), ":/images/appearance_config/theme-mode-light.svg" },
        { ThemeMode::Dark, tr("Dark"), ":/images/appearance_config/theme-mode-dark.svg" },
        { ThemeMode::ForcedTheme, tr("Custom"), ":/images/appearance_config/theme-mode-custom.svg" },
    };
    colorSchemeLayout->addStretch();
    for (const ModeButton &mode : modeButtons) {
        auto *button = new QToolButton(colorSchemeBox);
        button->setText(mode.text);
        button->setAccessibleName(mode.text);
        button->setIcon(QIcon(QLatin1String(mode.icon)));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(93, 58));
        button->setMinimumSize(115, 90);
        // The enum's number doubles as the button id: Dark is registered as 2, found again by that
        // number when the stored mode is checked below, and cast back in onColorSchemeClicked.
        // Mode values must not be -1, which tells QButtonGroup to pick an id itself.
        m_colorSchemeGroup->addButton(button, static_cast<int>(mode.mode));
        colorSchemeLayout->addWidget(button);
    }
    colorSchemeLayout->addStretch();

    auto *themeBox = new QGroupBox(tr("Theme"), this);
    auto *themeLayout = new QVBoxLayout(themeBox);
    // The setter passed here is what ties a row to its key; the shared handlers call it without
    // knowing which row they serve.
    m_lightRow = createThemeRow(tr("Light:"), &AppearanceConfiguration::setLightThemeId);
    m_darkRow = createThemeRow(tr("Dark:"), &AppearanceConfiguration::setDarkThemeId);
    m_customRow = createThemeRow(tr("Custom:"), &AppearanceConfiguration::setFixedThemeId);
    for (const ThemeRow *row : { &m_lightRow, &m_darkRow, &m_customRow })
        themeLayout->addWidget(row->widget);
    auto *importButton = new QPushButton(tr("Import theme..."), themeBox);
    themeLayout->addWidget(importButton, 0, Qt::AlignRight);

    auto *editorBox = new QGroupBox(tr("Theme editor"), this);
    auto *editorLayout = new QVBoxLayout(editorBox);
    auto *openEditorButton = new QPushButton(tr("Open Theme Editor..."), editorBox);
    editorLayout->addWidget(openEditorButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(colorSchemeBox);
    layout->addWidget(themeBox);
    layout->addWidget(editorBox);
    layout->addStretch();

    if (m_configuration) {
        if (QAbstractButton *button = m_colorSchemeGroup->button(static_cast<int>(m_configuration->selection().mode)))
            button->setChecked(true);
    }
    // Without both objects the combos stay empty, the Remove buttons keep their disabled state and
    // all three rows stay visible.
    if (m_configuration && m_repository) {
        const ThemeSelection selection = m_configuration->selection();
        populateThemeCombo(m_lightRow.combo, ThemeVariant::Light, selection.lightThemeId);
        populateThemeCombo(m_darkRow.combo, ThemeVariant::Dark, selection.darkThemeId);
        // No variant means no filter: the custom row offers light and dark themes alike.
        populateThemeCombo(m_customRow.combo, std::nullopt, selection.fixedThemeId);
        for (const ThemeRow *row : { &m_lightRow, &m_darkRow, &m_customRow })
            updateRemoveButton(row->combo, row->removeButton);
        updateThemeRowsVisibility();
    }

    // Only now: filling the combos above must store nothing.
    connect(m_colorSchemeGroup, &QButtonGroup::idClicked, this, &AppearanceTabWidget::onColorSchemeClicked);
    connectThemeRow(m_lightRow);
    connectThemeRow(m_darkRow);
    connectThemeRow(m_customRow);
    connect(importButton, &QPushButton::clicked, this, &AppearanceTabWidget::onImportClicked);
    connect(openEditorButton, &QPushButton::clicked, this, &AppearanceTabWidget::onOpenEditorClicked);
}

AppearanceTabWidget::ThemeRow
AppearanceTabWidget::createThemeRow(const QString &labelText, void (AppearanceConfiguration::*store)(const QString &))
{
    ThemeRow row;
    row.store = store;
    row.widget = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row.widget);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    row.label = new QLabel(labelText, row.widget);
    row.label->setFixedWidth(52);
    row.combo = new QComboBox(row.widget);
    row.combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row.label->setBuddy(row.combo);
    // "Light:" gives the name "Light" and so "Remove Light theme" below; a translation that does
    // not end in an ASCII colon is used whole.
    const QString name = labelText.endsWith(QLatin1Char(':')) ? labelText.chopped(1) : labelText;
    nameComboBox(row.combo, name);
    row.removeButton = new QPushButton(tr("Remove"), row.widget);
    // Three buttons read "Remove": a screen reader says which.
    row.removeButton->setAccessibleName(tr("Remove %1 theme").arg(name));
    row.removeButton->setToolTip(tr("Remove this user-imported theme"));
    row.removeButton->setEnabled(false);
    rowLayout->addWidget(row.label);
    rowLayout->addWidget(row.combo);
    rowLayout->addWidget(row.removeButton);
    return row;
}

void AppearanceTabWidget::connectThemeRow(ThemeRow &row)
{
    // The rows are members and never move, so the handlers may keep them.
    const ThemeRow *rowPointer = &row;
    // This signal comes from the user's choice and from setCurrentIndex in selectThemeInCombo
    // alike, so both take the same path to the configuration.
    connect(row.combo, &QComboBox::currentIndexChanged, this, [this, rowPointer] { onThemeChosen(*rowPointer); });
    connect(row.removeButton, &QPushButton::clicked, this, [this, rowPointer] { onRemoveClicked(*rowPointer); });
}

void AppearanceTabWidget::populateThemeCombo(QComboBox *combo, std::optional<ThemeVariant> variant,
                                             const QString &selectedId)
{
    // Clearing and filling move the current index, for instance from -1 to 0 with the first item.
    // On a refresh the handlers are already connected and would store that first theme over the
    // user's choice. As the block also silences onThemeChosen, callers have to update the Remove
    // button themselves.
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (m_repository) {
        const QList<ThemeListItem> themes = m_repository->availableThemes();
        for (const ThemeListItem &theme : themes) {
            if (!variant || theme.variant == *variant)
                combo->addItem(theme.displayName, theme.id);
        }
    }
    // A stored id that is no longer listed makes the combo show its first theme, while the
    // configuration keeps the old id. The display can therefore differ from what is stored.
    const int index = combo->findData(selectedId, Qt::UserRole, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void AppearanceTabWidget::refreshThemeCombos()
{
    if (!m_configuration)
        return;
    const ThemeSelection selection = m_configuration->selection();
    populateThemeCombo(m_lightRow.combo, ThemeVariant::Light, selection.lightThemeId);
    populateThemeCombo(m_darkRow.combo, ThemeVariant::Dark, selection.darkThemeId);
    populateThemeCombo(m_customRow.combo, std::nullopt, selection.fixedThemeId);
    for (const ThemeRow *row : { &m_lightRow, &m_darkRow, &m_customRow })
        updateRemoveButton(row->combo, row->removeButton);
}

void AppearanceTabWidget::updateRemoveButton(QComboBox *combo, QPushButton *button)
{
    const QString id = currentThemeId(combo);
    // "user/mine" enables the button, "builtin/light" does not.
    button->setEnabled(!id.isEmpty() && id.startsWith(userIdPrefix));
}

void AppearanceTabWidget::updateThemeRowsVisibility()
{
    if (!m_configuration)
        return;
    const ThemeMode mode = m_configuration->selection().mode;
    // FollowSystem shows the light and dark rows together, since either may be needed; each other
    // mode shows one row.
    m_lightRow.widget->setVisible(mode == ThemeMode::FollowSystem || mode == ThemeMode::Light);
    m_darkRow.widget->setVisible(mode == ThemeMode::FollowSystem || mode == ThemeMode::Dark);
    m_customRow.widget->setVisible(mode == ThemeMode::ForcedTheme);
}

void AppearanceTabWidget::selectThemeInCombo(QComboBox *combo, const QString &id)
{
    // With signals: the row's handler stores the choice.
    const int index = combo->findData(id, Qt::UserRole, Qt::MatchExactly);
    // An unlisted id leaves the choice alone. Selecting the item already shown emits no signal, so
    // nothing is stored then.
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void AppearanceTabWidget::selectAddedTheme(const QString &id, const QJsonObject &json)
{
    // The row is picked by the theme's variant, not by the mode: a dark theme added in Light mode
    // is stored as the dark choice although that row is hidden. Only in ForcedTheme mode does the
    // custom row take it as well.
    selectThemeInCombo(variantIsLight(json) ? m_lightRow.combo : m_darkRow.combo, id);
    if (m_configuration && m_configuration->selection().mode == ThemeMode::ForcedTheme)
        selectThemeInCombo(m_customRow.combo, id);
}

void AppearanceTabWidget::onColorSchemeClicked(int id)
{
    if (!m_configuration)
        return;
    // A preview still waiting comes first: the stored choice is what stays.
    m_previewThrottle->flush();
    // A click on the button already checked arrives here too; setMode ignores the unchanged mode.
    m_configuration->setMode(static_cast<ThemeMode>(id));
    updateThemeRowsVisibility();
}

void AppearanceTabWidget::onThemeChosen(const ThemeRow &row)
{
    m_previewThrottle->flush();
    // QPointer has no ->* operator, so the raw pointer is taken to call the row's setter.
    if (m_configuration)
        (m_configuration.data()->*row.store)(currentThemeId(row.combo));
    updateRemoveButton(row.combo, row.removeButton);
}

void AppearanceTabWidget::onRemoveClicked(const ThemeRow &row)
{
    const QString id = currentThemeId(row.combo);
    // The id is tested again here, so that a deletion does not depend on the button's state alone.
    if (!m_repository || !id.startsWith(userIdPrefix))
        return;
    m_previewThrottle->flush();
    const QList<ThemeEntry> &userThemes = m_repository->userThemes();
    for (const ThemeEntry &entry : userThemes) {
        if (entry.id != id)
            continue;
        // A file that cannot be deleted stays listed and chosen.
        if (QFile::remove(entry.path))
            m_repository->loadUserThemes();
        // Leaving at once matters: loadUserThemes() may have changed the very list this loop
        // walks, so neither the entry nor the iterator may be used again.
        break;
    }
    // After a removal the refill finds the old id gone and shows the row's first theme. Signals
    // were blocked, so the setter has to be called explicitly to store that replacement. If the
    // file stayed and the row still shows its stored id, the setter sees no change and writes
    // nothing.
    refreshThemeCombos();
    // Only this row's key: another row that showed the removed theme keeps
    // its stored id until it is changed.
    if (m_configuration)
        (m_configuration.data()->*row.store)(currentThemeId(row.combo));
    updateRemoveButton(row.combo, row.removeButton);
}

void AppearanceTabWidget::onImportClicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Import theme"), QString(),
                                                      tr("JSON files (*.json);;All files (*)"));
    if (path.isEmpty() || !m_repository)
        return;
    QString error;
    const QString id = m_repository->importTheme(path, &error);
    if (id.isEmpty()) {
        // The two-argument arg() fills both places in one pass, so a path that itself contains
        // "%2" is shown as it is.
        QMessageBox::warning(this, tr("Import failed"), tr("Could not import theme from:\n%1\n\n%2").arg(path, error));
        return;
    }
    const QJsonObject json = m_repository->themeJson(id);
    // The refill has to come before the selection, which can only find themes already listed.
    refreshThemeCombos();
    selectAddedTheme(id, json);
}

void AppearanceTabWidget::onOpenEditorClicked()
{
    // The editor deletes itself on close and the QPointer then turns null, so the next click
    // builds a new one from the theme in use. An editor still open is only brought to the front
    // and keeps its edits.
    if (!m_editor) {
        const QJsonObject json = m_currentThemeJson ? m_currentThemeJson() : QJsonObject();
        if (json.isEmpty()) {
            QMessageBox::critical(this, tr("Theme editor error"), tr("The current theme JSON could not be loaded."));
            return;
        }
        auto *editor = new ThemeEditorDialog(json, this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        connect(editor, &ThemeEditorDialog::themeJsonChanged, m_previewThrottle, &ThemePreviewThrottle::preview);
        connect(editor, &ThemeEditorDialog::saveToLibraryRequested, this, &AppearanceTabWidget::onSaveFromEditor);
        m_editor = editor;
    }
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
}

void AppearanceTabWidget::onSaveFromEditor(const QJsonObject &json)
{
    if (!m_repository)
        return;
    // Flushed before saving, so that no older preview is still waiting when the saved theme is
    // selected.
    m_previewThrottle->flush();
    const QString id = m_repository->saveUserTheme(json);
    refreshThemeCombos();
    selectAddedTheme(id, json);
    // A later save writes over the same user file.
    if (m_editor)
        m_editor->setThemeId(id);
}
