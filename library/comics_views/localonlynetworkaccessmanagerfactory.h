#pragma once

#include <QQmlNetworkAccessManagerFactory>

// Gives a scene's engine network managers that load nothing but files,
// compiled-in resources and data: URLs; any other address is answered on
// the spot with a clear pixel. Synopses come from ComicInfo.xml inside
// arbitrary comic files and from Comic Vine, and the scenes show them as
// rich text, which would otherwise fetch any <img src="http://..."> it
// names: a comic file could make the program contact a host of its choice.
//
// The engine calls create() on its loader threads; the factory keeps no state.
class LocalOnlyNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
