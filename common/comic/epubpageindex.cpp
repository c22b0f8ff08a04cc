/*
 * Decides whether an EPUB can be shown as a plain list of images and finds those images.
 * openPackage() follows META-INF/container.xml to the package document and fills a Package, which
 * the later steps only read. buildPageIndex() then walks the spine, sends XHTML and SVG items
 * through inspectPageDocument() and collects one image for each accepted item. buildScanInfo()
 * runs both steps and adds the choice of cover. Entry names and references go through the same
 * normalizing, which is what lets the lookups in entryMap match.
 */
#include "epubpageindex.h"

#include <QSet>
#include <QUrl>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

namespace {

// Page documents are XHTML written by hand and often use HTML's named
// entities without declaring them; they read as a space, so they neither
// break the parse nor count as text.
class HtmlEntityResolver : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &) override { return QStringLiteral(" "); }
};

// Compares the name without its prefix, so "href" also finds "xlink:href"; the first match wins.
// The present flag tells an empty attribute from a missing one, which the returned text alone
// cannot do.
QString attributeByLocalName(const QXmlStreamAttributes &attributes, QLatin1String localName, bool *present = nullptr)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == localName) {
            if (present)
                *present = true;
            return attribute.value().toString();
        }
    }
    if (present)
        *present = false;
    return QString();
}

// Text inside these elements is not drawn as part of the page, so counting it would make a pure
// image page look like a text page. The comparison is case-sensitive, as XML names are.
bool isSkippedElement(QStringView localName)
{
    return localName == QLatin1String("head") || localName == QLatin1String("script")
            || localName == QLatin1String("style") || localName == QLatin1String("title")
            || localName == QLatin1String("desc") || localName == QLatin1String("metadata");
}

// The hidden attribute counts by its presence, whatever its value. Only the inline style is looked
// at, with spaces removed so that "display: none" matches too; rules in style sheets have no
// effect here.
bool isHidden(const QXmlStreamAttributes &attributes)
{
    bool hasHidden = false;
    attributeByLocalName(attributes, QLatin1String("hidden"), &hasHidden);
    if (hasHidden)
        return true;
    QString style = attributeByLocalName(attributes, QLatin1String("style"));
    style.remove(QLatin1Char(' '));
    return style.contains(QLatin1String("display:none"), Qt::CaseInsensitive)
            || style.contains(QLatin1String("visibility:hidden"), Qt::CaseInsensitive);
}

// Counts UTF-16 units, so a character outside the basic plane counts as two. Format characters
// such as soft hyphens and zero-width spaces are left out along with white space.
qsizetype countVisibleCharacters(QStringView text)
{
    qsizetype count = 0;
    for (QChar c : text) {
        if (!c.isSpace() && c.category() != QChar::Other_Format)
            ++count;
    }
    return count;
}

std::optional<QString> parseContainer(const QByteArray &bytes, QString &error)
{
    QXmlStreamReader xml(bytes);
    QString firstPath;
    QString typedPath;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("rootfile")) {
            const QString fullPath = attributeByLocalName(xml.attributes(), QLatin1String("full-path"));
            const QString mediaType = attributeByLocalName(xml.attributes(), QLatin1String("media-type"));
            if (!fullPath.isEmpty()) {
                if (firstPath.isEmpty())
                    firstPath = fullPath;
                // A rootfile with the package media type is preferred even when another one comes
                // first; the first path is kept only as the fallback.
                if (typedPath.isEmpty() && mediaType == QLatin1String("application/oebps-package+xml"))
                    typedPath = fullPath;
            }
        }
    }
    // Checked after the loop because a parse error also ends it, and paths found before the error
    // must not be used. An entry that could not be read arrives as empty bytes and ends up here as
    // well.
    if (xml.hasError()) {
        error = QStringLiteral("Invalid META-INF/container.xml: %1").arg(xml.errorString());
        return std::nullopt;
    }
    if (firstPath.isEmpty()) {
        error = QStringLiteral("META-INF/container.xml does not name a package document");
        return std::nullopt;
    }
    const QString chosen = typedPath.isEmpty() ? firstPath : typedPath;
    // The referring path has no folder part, so the path is resolved from the archive root, with
    // the same decoding and the same refusal of paths that leave the archive.
    const std::optional<QString> resolved = TessaryEpub::resolveHref(QStringLiteral("package.opf"), chosen);
    if (!resolved) {
        error = QStringLiteral("Invalid package document path: %1").arg(chosen);
        return std::nullopt;
    }
    return resolved;
}

// The two flags make item count only inside the manifest and itemref only inside the spine. When
// an id occurs twice, the later item replaces the earlier one. The cover id comes from a meta
// element named "cover", the EPUB 2 way of marking it.
bool parsePackageDocument(const QByteArray &bytes, TessaryEpub::Package &package, QString &error)
{
    QXmlStreamReader xml(bytes);
    bool inManifest = false;
    bool inSpine = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == QLatin1String("manifest")) {
                inManifest = true;
            } else if (name == QLatin1String("spine")) {
                inSpine = true;
            } else if (name == QLatin1String("item") && inManifest) {
                package.manifest.insert(attributeByLocalName(attributes, QLatin1String("id")),
                                        { attributeByLocalName(attributes, QLatin1String("href")),
                                          attributeByLocalName(attributes, QLatin1String("media-type")),
                                          attributeByLocalName(attributes, QLatin1String("properties")) });
            } else if (name == QLatin1String("itemref") && inSpine) {
                // A missing linear attribute means the item is part of the reading order; only the
                // exact value "no" drops it.
                if (attributeByLocalName(attributes, QLatin1String("linear")) != QLatin1String("no"))
                    package.spine.append(attributeByLocalName(attributes, QLatin1String("idref")));
            } else if (name == QLatin1String("meta")
                       && attributeByLocalName(attributes, QLatin1String("name")) == QLatin1String("cover")) {
                package.coverId = attributeByLocalName(attributes, QLatin1String("content"));
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("manifest"))
                inManifest = false;
            else if (xml.name() == QLatin1String("spine"))
                inSpine = false;
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("Invalid package document: %1").arg(xml.errorString());
        return false;
    }
    if (package.manifest.isEmpty() || package.spine.isEmpty()) {
        error = QStringLiteral("Package document has no manifest or linear spine items");
        return false;
    }
    return true;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace

namespace TessaryEpub {

// Example: "a\b/./../c.jpg" is split into a, b, ".", ".." and c.jpg; the ".." removes b, and the
// result is "a/c.jpg".
QString normalizeEntryPath(const QString &path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList kept;
    for (const QString &segment : text.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        // A ".." cancels only a real folder before it. In "../../x" both stay, which leaves
        // resolveHref() a visible sign that the path climbs out of the archive.
        if (segment == QLatin1String("..") && !kept.isEmpty() && kept.last() != QLatin1String("..")) {
            kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    return kept.join(QLatin1Char('/'));
}

std::optional<QString> resolveHref(const QString &referringPath, const QString &href)
{
    // Tolerant parsing accepts hrefs with unescaped characters such as spaces. The decoded path
    // turns "page%201.jpg" into "page 1.jpg", as the entry is named, and leaves out query and
    // fragment.
    const QUrl url = QUrl::fromEncoded(href.toUtf8(), QUrl::TolerantMode);
    if (!url.isRelative())
        return std::nullopt;
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return std::nullopt;

    QString folder;
    if (path.startsWith(QLatin1Char('/'))) {
        // A leading slash means the archive root, so the folder of the referring document is not
        // put in front.
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
    } else {
        folder = folderOf(referringPath);
    }
    // From "OEBPS/text/p1.xhtml", "../images/1.jpg" becomes "OEBPS/images/1.jpg", while
    // "../../../1.jpg" becomes "../1.jpg" and is refused. Looking at the start is enough, since
    // normalizing leaves ".." segments only there.
    const QString resolved = normalizeEntryPath(folder.isEmpty() ? path : folder + QLatin1Char('/') + path);
    if (resolved == QLatin1String("..") || resolved.startsWith(QLatin1String("../")))
        return std::nullopt;
    return resolved;
}

// Whole words are compared: "nav" matches "nav" and "x:nav" but not "navigation".
bool hasPropertyToken(const QString &properties, const QString &word)
{
    const QString suffix = QLatin1Char(':') + word;
    for (const QString &token : properties.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == word || token.endsWith(suffix))
            return true;
    }
    return false;
}

std::optional<Package> openPackage(const QStringList &entryNames, const EntryReader &reader, QString &error)
{
    Package package;
    // The stored index is the position in entryNames, which is also what the reader is called
    // with. If two names normalize to the same path, the later one wins.
    for (int i = 0; i < entryNames.size(); ++i)
        package.entryMap.insert(normalizeEntryPath(entryNames.at(i)), i);

    const auto container = package.entryMap.constFind(QStringLiteral("META-INF/container.xml"));
    if (container == package.entryMap.cend()) {
        error = QStringLiteral("Missing META-INF/container.xml");
        return std::nullopt;
    }
    const std::optional<QString> packagePath = parseContainer(reader(container.value()), error);
    if (!packagePath)
        return std::nullopt;
    const auto packageEntry = package.entryMap.constFind(*packagePath);
    if (packageEntry == package.entryMap.cend()) {
        error = QStringLiteral("Package document not found: %1").arg(*packagePath);
        return std::nullopt;
    }
    package.packagePath = *packagePath;
    if (!parsePackageDocument(reader(packageEntry.value()), package, error))
        return std::nullopt;
    return package;
}

PageVerdict inspectPageDocument(const QByteArray &bytes, const QString &pagePath, const Package &package)
{
    // The reader holds only a pointer to the resolver, so the resolver is declared first and is
    // destroyed after it.
    HtmlEntityResolver resolver;
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(true);
    xml.setEntityResolver(&resolver);

    qsizetype characters = 0;
    int skipDepth = 0; // > 0 while inside a skipped element
    QSet<QString> images;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Every element nested in a skipped one raises the depth and its end lowers it, so
            // counting resumes only after the outermost one closes. For a title inside head the
            // depth goes 1, 2, 1, 0.
            if (skipDepth > 0) {
                ++skipDepth;
                continue;
            }
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (isSkippedElement(name) || isHidden(attributes)) {
                skipDepth = 1;
                continue;
            }
            // Covers img in XHTML, image in SVG, whose address may be in href or xlink:href, and
            // object.
            QString reference;
            if (name == QLatin1String("img"))
                reference = attributeByLocalName(attributes, QLatin1String("src"));
            else if (name == QLatin1String("image"))
                reference = attributeByLocalName(attributes, QLatin1String("href"));
            else if (name == QLatin1String("object"))
                reference = attributeByLocalName(attributes, QLatin1String("data"));
            if (!reference.isEmpty()) {
                const std::optional<QString> resolved = resolveHref(pagePath, reference);
                // References to other sites or to absent entries are ignored, and the set makes an
                // image shown twice count as one.
                if (resolved && package.entryMap.contains(*resolved))
                    images.insert(*resolved);
            }
        } else if (xml.isEndElement()) {
            if (skipDepth > 0)
                --skipDepth;
        } else if (xml.isCharacters() && skipDepth == 0) {
            characters += countVisibleCharacters(xml.text());
        }
    }

    // Exactly one of the two fields gets filled, and callers take an empty reason as success. A
    // parse error outweighs whatever was collected before it. Up to 32 visible characters pass,
    // enough for a page number or a short caption; 33 do not.
    PageVerdict verdict;
    if (xml.hasError())
        verdict.reason = QStringLiteral("%1 is malformed: %2").arg(pagePath, xml.errorString());
    else if (characters > 32)
        verdict.reason = QStringLiteral("%1 contains %2 characters of text").arg(pagePath).arg(characters);
    else if (images.size() == 1)
        verdict.imagePath = *images.cbegin();
    else
        verdict.reason = QStringLiteral("%1 references %2 usable images").arg(pagePath).arg(images.size());
    return verdict;
}

PageIndex buildPageIndex(const Package &package, const EntryReader &reader, const ImageTest &imageTest)
{
    // One spine item in twenty may fail, and at least one: 19 items allow 1 failure, 40 allow 2,
    // 200 allow 10. Failed items within the budget are simply left out of the pages.
    const qsizetype budget = std::max<qsizetype>(1, package.spine.size() / 20);
    qsizetype failures = 0;
    qsizetype checked = 0;
    QString firstReason;
    QList<PageEntry> pages;

    const auto fail = [&](const QString &reason) {
        ++failures;
        if (firstReason.isEmpty())
            firstReason = reason;
    };

    for (const QString &idref : package.spine) {
        // Once the budget is exceeded the answer is fixed, so the remaining documents are not
        // read; the checked count in the error covers only the items reached.
        if (failures > budget)
            break;
        const auto item = package.manifest.constFind(idref);
        if (item == package.manifest.cend()) {
            fail(QStringLiteral("spine item %1 is not in the manifest").arg(idref));
            continue;
        }
        // The navigation document is a table of contents, so it is neither a page nor a failure.
        if (hasPropertyToken(item->properties, QStringLiteral("nav")))
            continue;
        ++checked;
        const std::optional<QString> resolved = resolveHref(package.packagePath, item->href);
        if (!resolved) {
            fail(QStringLiteral("%1 is not a valid resource path").arg(item->href));
            continue;
        }

        QString candidate;
        const QString &mediaType = item->mediaType;
        // A bitmap in the spine is itself the page. SVG is left to the next branch because it is a
        // document that must be searched for its one image.
        if (mediaType.startsWith(QLatin1String("image/")) && mediaType != QLatin1String("image/svg+xml")) {
            candidate = *resolved;
        } else if (mediaType == QLatin1String("application/xhtml+xml") || mediaType == QLatin1String("image/svg+xml")) {
            const auto document = package.entryMap.constFind(*resolved);
            if (document == package.entryMap.cend()) {
                fail(QStringLiteral("%1 is missing from the archive").arg(*resolved));
                continue;
            }
            const PageVerdict verdict = inspectPageDocument(reader(document.value()), *resolved, package);
            if (!verdict.reason.isEmpty()) {
                fail(verdict.reason);
                continue;
            }
            candidate = verdict.imagePath;
        } else {
            fail(QStringLiteral("%1 is not a page (%2)").arg(*resolved, mediaType));
            continue;
        }

        // Needed for bitmaps named directly by the spine; an image found in a page document was
        // already looked up there. The iterator also supplies the entry index of the page.
        const auto image = package.entryMap.constFind(candidate);
        if (image == package.entryMap.cend()) {
            fail(QStringLiteral("%1 is missing from the archive").arg(candidate));
            continue;
        }
        if (imageTest && !imageTest(candidate)) {
            fail(QStringLiteral("%1 is not a supported image").arg(candidate));
            continue;
        }
        // Repeats are kept: two spine items that show the same image give two pages.
        pages.append({ candidate, image.value() });
    }

    PageIndex index;
    // Pages gathered so far are not handed out with this error, so a result holds either pages or
    // an error text.
    if (failures > budget) {
        index.error = QStringLiteral(
                              "EPUB is not image based: %1 of %2 checked spine items are not single image pages (%3)")
                              .arg(failures)
                              .arg(checked)
                              .arg(firstReason);
        return index;
    }
    // Reached when failures stayed within the budget but nothing was accepted, for example a spine
    // of one item that failed: 1 failure is not above the budget of 1.
    if (pages.isEmpty()) {
        index.error = QStringLiteral("Package spine contains no usable image pages");
        return index;
    }
    index.pages = pages;
    return index;
}

// The manifest is a hash, so if several items qualify, its iteration order decides which is
// returned. The path is not checked against the archive; buildScanInfo() does that.
std::optional<QString> coverImagePath(const Package &package)
{
    for (auto it = package.manifest.cbegin(); it != package.manifest.cend(); ++it) {
        // Without the test for an empty coverId, a manifest item with no id, stored under the
        // empty key, would pass as the cover.
        if (hasPropertyToken(it->properties, QStringLiteral("cover-image"))
            || (!package.coverId.isEmpty() && it.key() == package.coverId))
            return resolveHref(package.packagePath, it->href);
    }
    return std::nullopt;
}

ScanInfo buildScanInfo(const QStringList &entryNames, const EntryReader &reader, int coverPage,
                       const ImageTest &imageTest)
{
    ScanInfo info;
    QString error;
    const std::optional<Package> package = openPackage(entryNames, reader, error);
    if (!package) {
        info.error = error;
        return info;
    }
    const PageIndex index = buildPageIndex(*package, reader, imageTest);
    info.error = index.error;
    info.pageCount = int(index.pages.size());
    // With no pages the cover index stays -1, and the error set above gives the cause.
    if (index.pages.isEmpty())
        return info;

    // Page 1 or less is taken as no special choice, so a cover declared by the package goes before
    // the first page. If it is absent from the archive or fails the image test, the page list
    // decides below.
    if (coverPage <= 1) {
        const std::optional<QString> cover = coverImagePath(*package);
        if (cover) {
            const auto entry = package->entryMap.constFind(*cover);
            if (entry != package->entryMap.cend() && (!imageTest || imageTest(*cover))) {
                info.coverEntryIndex = entry.value();
                return info;
            }
        }
    }
    // With 10 pages, a coverPage of 3 gives position 2, while 0 and 11 fall back to position 0,
    // which exists because the list is not empty here.
    const int page = (coverPage < 1 || coverPage > info.pageCount) ? 0 : coverPage - 1;
    info.coverEntryIndex = index.pages.at(page).entryIndex;
    return info;
}

} // namespace TessaryEpub
