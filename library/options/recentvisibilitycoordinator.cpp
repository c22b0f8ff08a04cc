/*
 * Reads two options from the settings and passes them to both models, once on construction and
 * then on each call. Nothing here watches the settings, so updateTimeRange must be called after
 * the day count changes.
 */
#include "options/recentvisibilitycoordinator.h"

#include "models/comicmodel.h"
#include "models/foldermodel.h"

#include <QSettings>

namespace {

const QString displayRecentKey = QStringLiteral("DISPLAY_RECENTLY_INDICATOR");
// The options dialog writes the same key; rename both together.
const QString recentDaysKey = QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT");

} // namespace

RecentVisibilityCoordinator::RecentVisibilityCoordinator(QSettings *settings, FolderModel *folderModel,
                                                         ComicModel *comicModel)
    : m_settings(settings)
    , m_folderModel(folderModel)
    , m_comicModel(comicModel)
{
    updateVisibility();
    updateTimeRange();
}

void RecentVisibilityCoordinator::toggleVisibility(bool visibility)
{
    // Stored first, because updateVisibility reads the settings back.
    m_settings->setValue(displayRecentKey, visibility);
    updateVisibility();
}

void RecentVisibilityCoordinator::updateVisibility()
{
    const bool show = m_settings->value(displayRecentKey, true).toBool();
    // Each model compares its own flag and tells its views only of a change.
    m_folderModel->setShowRecent(show);
    m_comicModel->setShowRecent(show);
}

void RecentVisibilityCoordinator::updateTimeRange()
{
    const int days = m_settings->value(recentDaysKey, 1).toInt();
    m_folderModel->setRecentRange(days);
    if (m_comicModel->recentDays() == days)
        return;
    // Set before the reload below, so that the list is read with the new range.
    m_comicModel->setRecentRange(days);
    // Which comics the "Recent" list holds depends on the days.
    if (m_comicModel->mode() == ComicModel::Recent)
        m_comicModel->reload();
}
