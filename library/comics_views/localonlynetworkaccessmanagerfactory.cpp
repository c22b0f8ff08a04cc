#include "comics_views/localonlynetworkaccessmanagerfactory.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// One fully transparent pixel, as PNG.
constexpr char clearPixel[]
        = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAA"
          "en63NgAAAAASUVORK5CYII=";

class LocalOnlyNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        const QString scheme = request.url().scheme();
        // A data: URL carries its bytes in itself and contacts nothing (the
        // grid hands list icons over that way).
        if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc") || scheme == QLatin1String("data"))
            return QNetworkAccessManager::createRequest(op, request, outgoingData);
        // Anything else is answered here, so nothing leaves the machine: with
        // one transparent pixel, because a rich text warns about every image
        // that fails to load or to decode, an empty one included.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QLatin1String(clearPixel)));
        return QNetworkAccessManager::createRequest(op, refused, outgoingData);
    }
};

} // namespace

QNetworkAccessManager *LocalOnlyNetworkAccessManagerFactory::create(QObject *parent)
{
    return new LocalOnlyNetworkAccessManager(parent);
}
