#pragma once

#include <QObject>

class ComicModel;
class FolderModel;
class QSettings;

// Keeps the "recent" marks of the folders tree and the comics views in step
// with two options: whether the marks show at all (DISPLAY_RECENTLY_INDICATOR)
// and how many days count as recent (NUM_DAYS_TO_CONSIDER_RECENT). It pushes
// their values into both models, each told only when its own value changed,
// and reads the "Recent" list again when it is shown and the days change.
// Owns nothing; main thread only.
class RecentVisibilityCoordinator : public QObject
{
    Q_OBJECT

public:
    // settings: the window's, in the group "libraryConfig". Brings both
    // models in line with the settings at once.
    RecentVisibilityCoordinator(QSettings *settings, FolderModel *folderModel, ComicModel *comicModel);

    // Pushes DISPLAY_RECENTLY_INDICATOR into both models.
    void updateVisibility();

public slots:
    // The "Show/Hide recent indicator" action: stores the choice, then
    // applies it.
    void toggleVisibility(bool visibility);
    // Pushes NUM_DAYS_TO_CONSIDER_RECENT into both models.
    void updateTimeRange();

private:
    QSettings *m_settings;
    FolderModel *m_folderModel;
    ComicModel *m_comicModel;
};
