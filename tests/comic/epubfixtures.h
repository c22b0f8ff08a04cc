/*
 * Builds an EPUB in memory as a list of named byte arrays, ready to be handed to an archive writer
 * or read back by index. The small XML builders return one document each, and the book builder
 * joins them: it stores the container, then an image and an XHTML page per page number, while it
 * gathers the manifest and spine. The package document comes last, from those two lists. The
 * container's path, the package's entry name and the relative links between entries have to agree,
 * because they are plain strings that nothing here checks against each other.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Fixtures {

// An EPUB's entries built in memory: a container, a package document and
// its pages.
struct Book
{
    // Kept in the order of the add() calls, which is also the order read() indexes. A name added
    // twice stays as two entries.
    QList<QPair<QString, QByteArray>> entries;

    void add(const QString &name, const QByteArray &data) { entries.append({ name, data }); }
    QStringList names() const
    {
        QStringList list;
        for (const auto &e : entries)
            list.append(e.first);
        return list;
    }
    // An index outside the list gives an empty array, the same as an entry that holds no data.
    QByteArray read(int index) const { return index >= 0 && index < entries.size() ? entries.at(index).second : QByteArray(); }
};

// The path goes into the attribute as it is, without XML escaping. The default must match the name
// under which imageBook() stores its package document.
inline QByteArray containerXml(const QString &packagePath = QStringLiteral("OEBPS/content.opf"))
{
    return "<?xml version=\"1.0\"?>\n<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
           "<rootfiles><rootfile full-path=\""
        + packagePath.toUtf8() + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

struct Item
{
    QString id;
    // Relative to the folder of the package document: "images/p01.png" stands for the entry
    // "OEBPS/images/p01.png".
    QString href;
    QString mediaType;
    // When empty, packageXml() leaves the attribute out instead of writing it with no value.
    QString properties;
};

// Spine entries are manifest ids. A leading '!' is a mark of this function and not part of the id:
// "!page02" becomes idref="page02" with linear="no".
inline QByteArray packageXml(const QList<Item> &manifest, const QStringList &spine, const QString &extraMetadata = {})
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
                     "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Book</dc:title>"
        + extraMetadata.toUtf8() + "</metadata><manifest>";
    for (const Item &item : manifest) {
        xml += "<item id=\"" + item.id.toUtf8() + "\" href=\"" + item.href.toUtf8() + "\" media-type=\""
            + item.mediaType.toUtf8() + "\"";
        if (!item.properties.isEmpty())
            xml += " properties=\"" + item.properties.toUtf8() + "\"";
        xml += "/>";
    }
    xml += "</manifest><spine>";
    for (const QString &idref : spine) {
        if (idref.startsWith(QLatin1Char('!')))
            xml += "<itemref idref=\"" + idref.mid(1).toUtf8() + "\" linear=\"no\"/>";
        else
            xml += "<itemref idref=\"" + idref.toUtf8() + "\"/>";
    }
    return xml + "</spine></package>";
}

inline QByteArray xhtmlPage(const QByteArray &body)
{
    // The title and the style text lie outside the body, so a reader that measures a page's text
    // by its body finds none on an image page.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
           "<head><title>A page title that is long enough to count if it were counted</title>"
           "<style>body { margin: 0 }</style></head><body>"
        + body + "</body></html>";
}

inline QByteArray imagePage(const QString &src)
{
    return xhtmlPage("<div><img src=\"" + src.toUtf8() + "\" alt=\"\"/></div>");
}

// A book of n single-image XHTML pages, images/pNN.png, in spine order.
inline Book imageBook(int pages, const QList<int> &textPages = {})
{
    Book book;
    // EPUB wants the mimetype entry first in the archive, so it is added before the others.
    book.add(QStringLiteral("mimetype"), "application/epub+zip");
    book.add(QStringLiteral("META-INF/container.xml"), containerXml());
    QList<Item> manifest;
    QStringList spine;
    for (int i = 1; i <= pages; ++i) {
        // Pads to two digits, so page 3 is "03" and sorts before "10". A three-digit number stays
        // as it is.
        const QString number = QString::number(i).rightJustified(2, QLatin1Char('0'));
        const QString image = QStringLiteral("images/p%1.png").arg(number);
        const QString page = QStringLiteral("text/page%1.xhtml").arg(number);
        // The image data is just the three letters "png": enough for finding pages, not for
        // decoding them.
        book.add(QStringLiteral("OEBPS/") + image, "png");
        // textPages counts from 1, like the loop. The page lies in OEBPS/text, so
        // "../images/p03.png" leads to OEBPS/images/p03.png.
        book.add(QStringLiteral("OEBPS/") + page,
                 textPages.contains(i) ? xhtmlPage("<p>This page is a colophon with a good deal of text on it.</p>")
                                       : imagePage(QStringLiteral("../") + image));
        // A text page's image is listed too, although its page does not refer to it.
        manifest.append({ QStringLiteral("img%1").arg(number), image, QStringLiteral("image/png"), {} });
        manifest.append({ QStringLiteral("page%1").arg(number), page, QStringLiteral("application/xhtml+xml"), {} });
        spine.append(QStringLiteral("page%1").arg(number));
    }
    book.add(QStringLiteral("OEBPS/content.opf"), packageXml(manifest, spine));
    return book;
}

} // namespace Fixtures
