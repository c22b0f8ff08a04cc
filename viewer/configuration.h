#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

namespace Tessary {

// The viewer's access to "Tessary.ini". The settings object belongs to the
// main window; this singleton only points at it, fills in the defaults of the
// keys the rest of the viewer expects to find written, and answers the typed
// reads. Keys without a written default take theirs at every read, so a
// missing or partial file behaves like a fresh one.
class Configuration : public QObject
{
    Q_OBJECT

public:
    static Configuration &instance();

    // Keeps the pointer (not owned) and writes the absent defaults; present
    // keys are never overwritten. Null only lets go of the previous file.
    void load(QSettings *settings);
    QSettings *getSettings() const { return settings; }

    int getFitMode() const;
    void setFitMode(int fitMode);
    bool getFullScreen() const;
    bool getDoublePage() const;
    bool getDoubleMangaPage() const;
    bool getContinuousScroll() const;
    bool getShowToolbars() const;
    bool getQuickNaviMode() const;
    int getMouseMode() const;
    int getEscapeKeyBehavior() const;
    int getScalingMethod() const;
    void setScalingMethod(int method);
    bool getCoverIsSp() const;
    bool getDisableMouseOverGoToFlow() const;
    bool getMagnifyingGlassCircular() const;
    bool getMagnifyingGlassRing() const;
    bool getMagnifyingGlassEdgeEase() const;
    int getSoftwareFlowType() const;
    bool getDoublePageShadow() const;
    bool getShowTimeInInformation() const;
    bool getDoNotTurnPageOnScroll() const;
    bool getUseSingleScrollStepToTurnPage() const;
    // The stored page background, else the theme's colour the caller passes.
    QColor getBackgroundColor(const QColor &defaultColor) const;
    void setNumDaysBetweenVersionChecks(int days);
    int getOpenRecentSize() const;

    QStringList openRecentList() const;
    void updateOpenRecentList(const QString &path);
    void clearOpenRecentList();

    // The first writable location of Pictures, Documents and Home, else the
    // current folder.
    static QString defaultPicturesFolder();
    // The folder stored under key while it still exists, else the default.
    static QString lastUsedFolder(const QSettings *settings, const QString &key);

private:
    Configuration() = default;

    QSettings *settings = nullptr;
};

} // namespace Tessary
