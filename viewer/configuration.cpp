/*
 * Reads and writes the viewer's settings through one process-wide object that holds a pointer to a
 * QSettings it does not own. load() must be given a live object before a getter or setter runs,
 * since these go straight through the pointer. It also writes the defaults of a fixed set of keys,
 * while the getters name a fallback of their own at the read. The recent files functions keep a
 * list with the newest first and cut it to a stored size. The static folder helpers use no state
 * of the object.
 */
#include "configuration.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>

namespace Tessary {

namespace {

// Shared by the read, the write and the removal of the list, so the three cannot drift apart.
const QString recentFilesKey = QStringLiteral("recentFiles");
const QString recentSizeKey = QStringLiteral("recentSize");
constexpr int defaultRecentSize = 25;

} // namespace

Configuration &Configuration::instance()
{
    // Built at the first call and kept until the process ends; C++ makes this initialisation
    // thread-safe.
    static Configuration configuration;
    return configuration;
}

void Configuration::load(QSettings *newSettings)
{
    settings = newSettings;
    // Null lets go of a file its owner is about to delete.
    if (!settings)
        return;

    // The order is the order the keys appear in a fresh file.
    const QList<std::pair<QString, QVariant>> defaults = {
        { QStringLiteral("PATH"), QStringLiteral(".") },
        { QStringLiteral("GO_TO_FLOW_SIZE"), QSize(126, 200) },
        { QStringLiteral("MAG_GLASS_SIZE"), QSize(350, 175) },
        { QStringLiteral("MAG_GLASS_ZOOM"), 0.5 },
        { QStringLiteral("MAG_GLASS_CIRCULAR"), false },
        { QStringLiteral("MAG_GLASS_RING"), true },
        { QStringLiteral("MAG_GLASS_EDGE_EASE"), true },
        { QStringLiteral("FLOW_TYPE"), 0 },
        { QStringLiteral("FULLSCREEN"), false },
        { QStringLiteral("DOUBLE_PAGE"), false },
        { QStringLiteral("SHOW_TOOLBARS"), true },
        { QStringLiteral("QUICK_NAVI_MODE"), false },
    };
    // A default written here and the fallback in its getter have to stay equal, as SHOW_TOOLBARS
    // is true in both; otherwise the answer would depend on whether the key had been written.
    for (const auto &[key, value] : defaults) {
        if (!settings->contains(key))
            settings->setValue(key, value);
    }
}

int Configuration::getFitMode() const
{
    // load() does not write this key, so 4 is the answer until setFitMode() stores a value.
    return settings->value(QStringLiteral("FITMODE"), 4).toInt();
}

void Configuration::setFitMode(int fitMode)
{
    settings->setValue(QStringLiteral("FITMODE"), fitMode);
}

bool Configuration::getFullScreen() const
{
    return settings->value(QStringLiteral("FULLSCREEN"), false).toBool();
}

bool Configuration::getDoublePage() const
{
    return settings->value(QStringLiteral("DOUBLE_PAGE"), false).toBool();
}

bool Configuration::getDoubleMangaPage() const
{
    return settings->value(QStringLiteral("DOUBLE_MANGA_PAGE"), false).toBool();
}

bool Configuration::getContinuousScroll() const
{
    return settings->value(QStringLiteral("CONTINUOUS_SCROLL"), false).toBool();
}

bool Configuration::getShowToolbars() const
{
    return settings->value(QStringLiteral("SHOW_TOOLBARS"), true).toBool();
}

bool Configuration::getQuickNaviMode() const
{
    return settings->value(QStringLiteral("QUICK_NAVI_MODE"), false).toBool();
}

int Configuration::getMouseMode() const
{
    return settings->value(QStringLiteral("MOUSE_MODE"), 0).toInt();
}

int Configuration::getEscapeKeyBehavior() const
{
    return settings->value(QStringLiteral("ESCAPE_KEY_BEHAVIOR"), 0).toInt();
}

int Configuration::getScalingMethod() const
{
    // PageScaleTask::scaled() tells the values 0 to 3 apart; the fallback 2 selects its Lanczos
    // scaling.
    return settings->value(QStringLiteral("SCALING_METHOD"), 2).toInt();
}

void Configuration::setScalingMethod(int method)
{
    settings->setValue(QStringLiteral("SCALING_METHOD"), method);
}

bool Configuration::getCoverIsSp() const
{
    return settings->value(QStringLiteral("COVER_IS_SP"), true).toBool();
}

bool Configuration::getDisableMouseOverGoToFlow() const
{
    return settings->value(QStringLiteral("DISABLE_MOUSE_OVER_GOTO_FLOW"), false).toBool();
}

bool Configuration::getMagnifyingGlassCircular() const
{
    return settings->value(QStringLiteral("MAG_GLASS_CIRCULAR"), false).toBool();
}

bool Configuration::getMagnifyingGlassRing() const
{
    return settings->value(QStringLiteral("MAG_GLASS_RING"), true).toBool();
}

bool Configuration::getMagnifyingGlassEdgeEase() const
{
    return settings->value(QStringLiteral("MAG_GLASS_EDGE_EASE"), true).toBool();
}

int Configuration::getSoftwareFlowType() const
{
    // FLOW_TYPE_SW is a separate key from the FLOW_TYPE that load() fills in.
    return settings->value(QStringLiteral("FLOW_TYPE_SW"), 0).toInt();
}

bool Configuration::getDoublePageShadow() const
{
    return settings->value(QStringLiteral("DOUBLE_PAGE_SHADOW"), false).toBool();
}

bool Configuration::getShowTimeInInformation() const
{
    return settings->value(QStringLiteral("SHOW_TIME_IN_INFO"), true).toBool();
}

bool Configuration::getDoNotTurnPageOnScroll() const
{
    return settings->value(QStringLiteral("DO_NOT_TURN_PAGE_ON_SCROLL"), false).toBool();
}

bool Configuration::getUseSingleScrollStepToTurnPage() const
{
    return settings->value(QStringLiteral("USE_SINGLE_SCROLL_STEP_TO_TURN_PAGE"), false).toBool();
}

QColor Configuration::getBackgroundColor(const QColor &defaultColor) const
{
    return settings->value(QStringLiteral("BACKGROUND_COLOR_10"), defaultColor).value<QColor>();
}

void Configuration::setNumDaysBetweenVersionChecks(int days)
{
    settings->setValue(QStringLiteral("NUM_DAYS_BETWEEN_VERSION_CHECKS"), days);
}

int Configuration::getOpenRecentSize() const
{
    // A lowered limit shortens the stored list only at the next updateOpenRecentList().
    return settings->value(recentSizeKey, defaultRecentSize).toInt();
}

QStringList Configuration::openRecentList() const
{
    return settings->value(recentFilesKey).toStringList();
}

void Configuration::updateOpenRecentList(const QString &path)
{
    QStringList list = openRecentList();
    // Taking the path out first moves a file opened again to the front: a, b, c becomes c, a, b
    // when c is opened. The comparison is exact, so two spellings of one path make two entries.
    list.removeAll(path);
    list.prepend(path);
    // A loop, because the limit may have been lowered since the last update: 25 entries against a
    // limit of 10 lose the 15 oldest.
    while (list.size() > getOpenRecentSize())
        list.removeLast();
    settings->setValue(recentFilesKey, list);
}

void Configuration::clearOpenRecentList()
{
    settings->remove(recentFilesKey);
}

QString Configuration::defaultPicturesFolder()
{
    for (const auto location :
         { QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation, QStandardPaths::HomeLocation }) {
        // An empty answer means the platform has no such location. The folder named need not exist
        // yet.
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            return folder;
    }
    return QDir::currentPath();
}

QString Configuration::lastUsedFolder(const QSettings *settings, const QString &key)
{
    const QString fallback = defaultPicturesFolder();
    const QString stored = settings->value(key, fallback).toString();
    // The disk is asked at each call, so a folder that was deleted gives way to the fallback. The
    // stored key is left as it is and counts again once the folder is back.
    return QFileInfo(stored).isDir() ? stored : fallback;
}

} // namespace Tessary
