#pragma once

// What the scene tests add to the comic model changes fixture so that the
// scenes have something to draw: real cover files for the comics, the
// placeholders and the sub-folders, and full metadata for c1. Everything
// here writes the library database directly, before its models load.

#include "library_models/comicchangesfixture.h"

#include "db/descriptivecomicmetadata.h"
#include "db/metadatacolumns.h"
#include "util/librarypaths.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>

namespace SceneFixture {

// A cover of that size in its own colour with its name on it, as JPEG.
inline bool writeCover(const QString &path, const QString &name, QColor color, QSize size = QSize(300, 450))
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, color.lighter(140));
    gradient.setColorAt(1, color.darker(160));
    painter.fillRect(image.rect(), gradient);
    if (size.width() > 20) {
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(size.width() / 7);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(image.rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, name);
    }
    painter.end();
    return image.save(path, "JPG", 85);
}

inline void setMetadata(DBHelperTest::Library &library, quint64 comicId,
                        const QList<std::pair<MetadataField, QVariant>> &fields)
{
    DescriptiveComicMetadataUpdate update;
    for (const auto &[field, value] : fields)
        update.setField(field, value);
    DBHelper::updateComicMetadata(library.comicInfoIdOf(comicId), update, library.db());
}

// A synopsis long enough to scroll in the banner.
inline QString longSynopsis()
{
    QString text = QStringLiteral("<p>Two travellers cross a country at war, carrying a child and a <a "
                                  "href=\"https://example.org/map\">map</a> that everybody wants.</p>");
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("<p>Chapter %1: the road bends through hills and ruined towns, where old friends "
                               "turn up with new faces and every bridge has a price.</p>")
                        .arg(i + 1);
    return text;
}

// Covers for c1, c3, one and the two placeholders, full metadata for c1,
// and the sub-folders (given) shown with covers and times.
inline void decorate(DBHelperTest::Library &library, const ComicChangesTest::Fixture &f,
                     const QList<quint64> &subFolders = {})
{
    library.reopen();
    const QString data = library.dataFolder();
    writeCover(coverPathForComicHash(data, DBHelperTest::hashFor(1)), QStringLiteral("Saga 1"), QColor(0x2f6f9f));
    writeCover(coverPathForComicHash(data, DBHelperTest::hashFor(3)), QStringLiteral("Saga 3"), QColor(0x9f4f2f));
    writeCover(coverPathForComicHash(data, DBHelperTest::hashFor(4)), QStringLiteral("One"), QColor(0x4f8f3f));
    writeCover(placeholderCoverPath(data, QStringLiteral("k5")), QStringLiteral("Five"), QColor(0x7f5f9f));
    writeCover(placeholderCoverPath(data, QStringLiteral("k9")), QStringLiteral("Nine"), QColor(0x8f8f3f));

    setMetadata(library, f.c1,
                { { MetadataField::Title, QStringLiteral("The Long Road") },
                  { MetadataField::Count, 12 },
                  { MetadataField::Volume, QStringLiteral("Volume 2") },
                  { MetadataField::StoryArc, QStringLiteral("Crossing") },
                  { MetadataField::ArcNumber, 1 },
                  { MetadataField::ArcCount, 3 },
                  { MetadataField::Genere, QStringLiteral("Adventure") },
                  { MetadataField::Date, QStringLiteral("12/3/2019") },
                  { MetadataField::Synopsis, longSynopsis() },
                  { MetadataField::Characters, QStringLiteral("Alana\nMarko\nHazel") },
                  { MetadataField::MainCharacterOrTeam, QStringLiteral("Hazel") },
                  { MetadataField::Teams, QStringLiteral("The Will") },
                  { MetadataField::Locations, QStringLiteral("Landfall\nWreath") },
                  { MetadataField::Writer, QStringLiteral("Brian") },
                  { MetadataField::Penciller, QStringLiteral("Fiona") },
                  { MetadataField::Publisher, QStringLiteral("North Press") },
                  { MetadataField::Format, QStringLiteral("Trade") },
                  { MetadataField::Color, true },
                  { MetadataField::AgeRating, QStringLiteral("Mature") },
                  { MetadataField::ComicVineID, QStringLiteral("123456") } });

    const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 400 * 86400;
    // The folder of the comics shows the first one's cover.
    library.exec(QStringLiteral("UPDATE folder SET firstChildHash = '%1', added = %2, updated = %2 WHERE id = %3")
                         .arg(DBHelperTest::hashFor(1))
                         .arg(longAgo)
                         .arg(f.folder));
    const QStringList hashes { DBHelperTest::hashFor(1), DBHelperTest::hashFor(3), DBHelperTest::hashFor(4) };
    for (int i = 0; i < subFolders.size(); ++i) {
        // "A" was added long ago but updated now: it carries the new dot.
        const qint64 updated = i == 0 ? QDateTime::currentSecsSinceEpoch() : longAgo;
        library.exec(QStringLiteral("UPDATE folder SET firstChildHash = '%1', numChildren = %2, added = %3, "
                                    "updated = %4 WHERE id = %5")
                             .arg(hashes.at(i % hashes.size()))
                             .arg(i + 2)
                             .arg(longAgo)
                             .arg(updated)
                             .arg(subFolders.at(i)));
    }
    library.release();
}

// Whether a one-line text shows the picture that answered imageTag(): a
// rich text lays an image of no height out 16 pixels high until its picture
// is in, and keeps that when none comes; a square one is as high as wide.
inline bool showsImageTagPicture(const QQuickItem *text)
{
    return text && text->property("contentHeight").toReal() >= 40;
}

// A loopback port that counts the connections made to it.
class ConnectionCounter
{
public:
    ConnectionCounter()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                socket->close();
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    // A remote image 40 pixels wide, of no given height.
    QString imageTag() const
    {
        return QStringLiteral("<img src=\"http://127.0.0.1:%1/x.png\" width=\"40\">").arg(port());
    }
    int connections = 0;

private:
    QTcpServer server;
};

} // namespace SceneFixture
