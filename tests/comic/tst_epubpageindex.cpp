/*
 * Checks how an EPUB is turned into an ordered list of page images, and which books are turned
 * away with which message. Most tests build a small book in memory, hand its entry names and a
 * reader callback to the code under test, and compare page paths, entry indexes or error text.
 * Others feed single paths, links and page documents to the helpers below that level. The last two
 * tests go through CompressedArchive and FileComic instead. Entry indexes are positions in the
 * name list, so names and reader must come from equal books.
 */
#include "comic/compressedarchive.h"
#include "comic/epubpageindex.h"
#include "comic/filecomic.h"
#include "comicfixtures.h"
#include <QMetaType>
#include "epubfixtures.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace TessaryEpub;
using Fixtures::Book;
using Fixtures::Item;
Q_DECLARE_METATYPE(Fixtures::Book)

namespace {

// The lambda holds its own copy of the book, so the reader stays valid when the argument is a
// temporary, as in the refused case of scanInfoCover.
EntryReader readerFor(const Book &book)
{
    return [book](int index) { return book.read(index); };
}

// Opens the package first, then builds the index from it. If opening fails, its message goes into
// an otherwise empty PageIndex, so tests can look for either failure in index.error.
PageIndex indexOf(const Book &book, const ImageTest &test = {})
{
    QString error;
    const std::optional<Package> package = openPackage(book.names(), readerFor(book), error);
    if (!package) {
        PageIndex index;
        index.error = error;
        return index;
    }
    return buildPageIndex(*package, readerFor(book), test);
}

QStringList pagePaths(const PageIndex &index)
{
    QStringList paths;
    for (const PageEntry &page : index.pages)
        paths.append(page.path);
    return paths;
}

// Fills only the map from path to entry index, which inspectPageDocument needs here to tell
// whether a linked image exists. Indexes follow the list order.
Package packageWith(const QStringList &entries)
{
    Package package;
    for (int i = 0; i < entries.size(); ++i)
        package.entryMap.insert(entries.at(i), i);
    return package;
}

} // namespace

// Qt Test runs the private slots as tests. A slot with the suffix _data fills the table for its
// namesake, which then runs once per row, so the two must be renamed together.
class TestEpubPageIndex : public QObject
{
    Q_OBJECT

private slots:
    void normalizesEntryPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("backslashes") << "OEBPS\\images\\p1.png" << "OEBPS/images/p1.png";
        QTest::newRow("leading slashes") << "//OEBPS/p1.png" << "OEBPS/p1.png";
        QTest::newRow("dots and doubles") << "a/./b//c/" << "a/b/c";
        QTest::newRow("folded parent") << "a/b/../c" << "a/c";
        // The a is cancelled by the .. after it, while the other two .. parts have nothing left to
        // cancel. They stay, so the result still shows that the path climbs above the root.
        QTest::newRow("leading parent stays") << "../a/../../b" << "../../b";
        QTest::newRow("dot alone") << "." << "";
    }

    void normalizesEntryPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, normalized);
        QCOMPARE(normalizeEntryPath(path), normalized);
    }

    // References start from the folder of the document that holds them: ../images/a.png in
    // OEBPS/text/p1.xhtml goes up from OEBPS/text to OEBPS and ends at OEBPS/images/a.png. A
    // leading slash starts at the archive root.
    void resolvesReferences_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("resolved"); // empty: no result
        QTest::newRow("relative") << "OEBPS/text/p1.xhtml" << "../images/a.png" << "OEBPS/images/a.png";
        QTest::newRow("percent escapes") << "OEBPS/p.xhtml" << "my%20page.png" << "OEBPS/my page.png";
        QTest::newRow("from the root") << "OEBPS/text/p.xhtml" << "/images/a.png" << "images/a.png";
        QTest::newRow("query and fragment dropped") << "OEBPS/p.xhtml" << "a.png?x=1#top" << "OEBPS/a.png";
        QTest::newRow("document at the root") << "p.xhtml" << "a.png" << "a.png";
        QTest::newRow("climbs out") << "OEBPS/p.xhtml" << "../../a.png" << "";
        QTest::newRow("with a scheme") << "OEBPS/p.xhtml" << "http://example.com/a.png" << "";
        QTest::newRow("fragment alone") << "OEBPS/p.xhtml" << "#note" << "";
    }

    void resolvesReferences()
    {
        QFETCH(QString, from);
        QFETCH(QString, href);
        QFETCH(QString, resolved);
        const std::optional<QString> result = resolveHref(from, href);
        QCOMPARE(result.value_or(QString()), resolved);
        // The comparison above can't tell a missing result from an empty string, so the presence
        // of a value is checked on its own.
        QCOMPARE(result.has_value(), !resolved.isEmpty());
    }

    // Order comes from the spine, not from the manifest or the archive. The nav item and the
    // non-linear !extra give no page. The rest give c.jpg directly, a.jpg through an XHTML page,
    // b.jpg through an SVG, and c.jpg again, since a repeated spine item is a repeated page.
    void imageBookInSpineOrder()
    {
        Book book;
        book.add("mimetype", "application/epub+zip");
        book.add("META-INF\\container.xml", Fixtures::containerXml());
        book.add("OEBPS/img/c.jpg", "c");
        book.add("OEBPS/img/a.jpg", "a");
        book.add("/OEBPS/img/b.jpg", "b");
        book.add("OEBPS/svg.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                                  "<image xlink:href=\"img/b.jpg\" width=\"10\" height=\"10\"/></svg>");
        book.add("OEBPS/page-a.xhtml", Fixtures::imagePage("img/a.jpg"));
        book.add("OEBPS/nav.xhtml", Fixtures::xhtmlPage("<nav><ol><li>Contents of the book in many words</li></ol></nav>"));
        book.add("OEBPS/content.opf",
                 Fixtures::packageXml({ { "nav", "nav.xhtml", "application/xhtml+xml", "nav" },
                                        { "c", "img/c.jpg", "image/jpeg", {} },
                                        { "pa", "page-a.xhtml", "application/xhtml+xml", {} },
                                        { "svg", "svg.svg", "image/svg+xml", {} },
                                        { "extra", "img/a.jpg", "image/jpeg", {} } },
                                      { "nav", "c", "pa", "!extra", "svg", "c" }));
        const PageIndex index = indexOf(book);
        QCOMPARE(index.error, QString());
        QCOMPARE(pagePaths(index), QStringList({ "OEBPS/img/c.jpg", "OEBPS/img/a.jpg", "OEBPS/img/b.jpg", "OEBPS/img/c.jpg" }));
        // Entries count from 0 in the order they were added: mimetype 0, container 1, c.jpg 2,
        // a.jpg 3, b.jpg 4. The index points at the image, not at the document that led to it.
        QCOMPARE(index.pages.at(0).entryIndex, 2);
        QCOMPARE(index.pages.at(2).entryIndex, 4);
    }

    // The rows fit a budget of one odd item in twenty, rounded down but at least one: 10 and 39
    // items allow 1, 40 allow 2. Tolerated text pages are left out, so 40 items with 2 of them
    // give 38 pages.
    void textPagesWithinTheBudget_data()
    {
        QTest::addColumn<int>("spine");
        QTest::addColumn<QList<int>>("textPages");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("error");
        const QString first = "OEBPS/text/page%1.xhtml contains 43 characters of text";
        QTest::newRow("one colophon in ten") << 10 << QList<int> { 10 } << 9 << QString();
        // Checking stops at the item that breaks the budget. Page 3 uses up the one allowed and
        // page 7 goes over, hence 2 of 7 and not 2 of 10. The reason quoted is that of the first
        // odd page.
        QTest::newRow("two text pages in ten")
            << 10 << QList<int> { 3, 7 } << 0
            << QString("EPUB is not image based: 2 of 7 checked spine items are not single image pages (%1)").arg(first.arg("03"));
        QTest::newRow("40 items tolerate 2") << 40 << QList<int> { 5, 6 } << 38 << QString();
        QTest::newRow("39 items tolerate 1")
            << 39 << QList<int> { 5, 6 } << 0
            << QString("EPUB is not image based: 2 of 6 checked spine items are not single image pages (%1)").arg(first.arg("05"));
    }

    void textPagesWithinTheBudget()
    {
        QFETCH(int, spine);
        QFETCH(QList<int>, textPages);
        QFETCH(int, pages);
        QFETCH(QString, error);
        const PageIndex index = indexOf(Fixtures::imageBook(spine, textPages));
        QCOMPARE(index.error, error);
        QCOMPARE(int(index.pages.size()), pages);
    }

    void pageDocuments_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("verdict"); // an image path, or the reason
        const QByteArray img = "<img src=\"a.png\"/>";
        QTest::newRow("caption of 32 characters") << QByteArray("<p>" + QByteArray(32, 'x') + "</p>" + img) << "OEBPS/a.png";
        QTest::newRow("33 characters")
            << QByteArray("<p>" + QByteArray(33, 'x') + "</p>" + img) << "OEBPS/page.xhtml contains 33 characters of text";
        // Each skipped block holds 40 characters, enough alone to pass the limit of 32, and the
        // hidden img names b.png, which exists and would count as a second image. Failing to skip
        // any one block changes the verdict.
        QTest::newRow("hidden text and skipped elements")
            << QByteArray("<div hidden=\"\">" + QByteArray(40, 'h') + "<img src=\"b.png\"/></div>"
                          "<div style=\"display: none\">" + QByteArray(40, 'd') + "</div>"
                          "<div style=\"VISIBILITY:hidden\">" + QByteArray(40, 'v') + "</div>"
                          "<script>" + QByteArray(40, 's') + "</script>" + img)
            << "OEBPS/a.png";
        // The 30 x's and the ampersand make 31 characters. Four more visible ones from the
        // references before them would give 35 and a refusal.
        QTest::newRow("entities read as spaces")
            << QByteArray("<p>&nbsp;&hellip;&#x200B;&#xAD;" + QByteArray(30, 'x') + "&amp;</p>" + img) << "OEBPS/a.png";
        QTest::newRow("same image twice") << QByteArray(img + img) << "OEBPS/a.png";
        QTest::newRow("two images") << QByteArray(img + "<img src=\"b.png\"/>") << "OEBPS/page.xhtml references 2 usable images";
        QTest::newRow("object data") << QByteArray("<object data=\"b.png\"></object>") << "OEBPS/b.png";
        QTest::newRow("no usable image")
            << QByteArray("<img src=\"http://example.com/a.png\"/><img src=\"../../a.png\"/><img src=\"missing.png\"/>")
            << "OEBPS/page.xhtml references 0 usable images";
    }

    void pageDocuments()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, verdict);
        const Package package = packageWith({ "OEBPS/a.png", "OEBPS/b.png" });
        const PageVerdict result = inspectPageDocument(Fixtures::xhtmlPage(body), "OEBPS/page.xhtml", package);
        QCOMPARE(result.imagePath.isEmpty() ? result.reason : result.imagePath, verdict);
        // Exactly one of the two fields may be filled. The comparison above ignores the reason
        // when a path is set, so it would miss a result with both.
        QVERIFY(result.imagePath.isEmpty() != result.reason.isEmpty());
    }

    // The img element is never closed, so the closing body tag doesn't match and XML parsing
    // fails. The link came before that point, yet no image may be returned. The rest of the reason
    // is left unchecked.
    void malformedPageDocument()
    {
        const PageVerdict result = inspectPageDocument("<html><body><img src=\"a.png\"></body>", "p.xhtml",
                                                       packageWith({ "a.png" }));
        QVERIFY(result.imagePath.isEmpty());
        QVERIFY2(result.reason.startsWith("p.xhtml is malformed: "), qPrintable(result.reason));
    }

    // Rows that edit entries rely on the layout of imageBook: entry 1 is the container and the
    // last one is the package document. Errors are compared as prefixes, so a row may leave out
    // the detail that follows the colon.
    void refusedBooks_data()
    {
        QTest::addColumn<Book>("book");
        QTest::addColumn<QString>("error");

        Book noContainer = Fixtures::imageBook(2);
        noContainer.entries.removeAt(1);
        QTest::newRow("no container") << noContainer << "Missing META-INF/container.xml";

        // XML itself defines just five named entities and nbsp is not one of them, so the
        // container can't be parsed. In a page document the same entity is read as a space.
        Book badContainer = Fixtures::imageBook(2);
        badContainer.entries[1].second = "<container><rootfiles>&nbsp;</rootfiles></container>";
        QTest::newRow("entity in the container") << badContainer << "Invalid META-INF/container.xml: ";

        Book noRootfile = Fixtures::imageBook(2);
        noRootfile.entries[1].second = "<container><rootfiles><rootfile full-path=\"\"/></rootfiles></container>";
        QTest::newRow("no package named") << noRootfile << "META-INF/container.xml does not name a package document";

        Book outside = Fixtures::imageBook(2);
        outside.entries[1].second = Fixtures::containerXml("../content.opf");
        QTest::newRow("package outside") << outside << "Invalid package document path: ../content.opf";

        Book missing = Fixtures::imageBook(2);
        missing.entries[1].second = Fixtures::containerXml("OEBPS/other.opf");
        QTest::newRow("package missing") << missing << "Package document not found: OEBPS/other.opf";

        Book badPackage = Fixtures::imageBook(2);
        badPackage.entries.last().second = "<package><manifest>&nbsp;</manifest></package>";
        QTest::newRow("entity in the package") << badPackage << "Invalid package document: ";

        Book noSpine = Fixtures::imageBook(1);
        noSpine.entries.last().second =
            Fixtures::packageXml({ { "page01", "text/page01.xhtml", "application/xhtml+xml", {} } }, { "!page01" });
        QTest::newRow("only non-linear items") << noSpine << "Package document has no manifest or linear spine items";

        // One text page is within the budget of one, so the budget message doesn't come up. The
        // book is refused because no page is left.
        QTest::newRow("text book of one page") << Fixtures::imageBook(1, { 1 }) << "Package spine contains no usable image pages";

        Book notPages = Fixtures::imageBook(1);
        notPages.entries.last().second = Fixtures::packageXml(
            { { "css", "style.css", "text/css", {} }, { "ghost", "ghost.png", "image/png", {} } }, { "css", "ghost", "nothing" });
        QTest::newRow("no item is a page")
            << notPages
            << "EPUB is not image based: 2 of 2 checked spine items are not single image pages (OEBPS/style.css is not a page (text/css))";
    }

    void refusedBooks()
    {
        QFETCH(Book, book);
        QFETCH(QString, error);
        const PageIndex index = indexOf(book);
        QVERIFY(index.pages.isEmpty());
        QVERIFY2(index.error.startsWith(error), qPrintable(index.error));
    }

    void containerPrefersTheTypedRootfile()
    {
        Book book = Fixtures::imageBook(2);
        // The first rootfile has no media type and names a package that isn't in the book. Taking
        // it would end in an error, so getting two pages shows that the type decides, not the
        // position.
        book.entries[1].second = "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                                 "<rootfile full-path=\"OEBPS/missing.opf\"/>"
                                 "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
                                 "</rootfiles></container>";
        QCOMPARE(indexOf(book).pages.size(), 2);
    }

    void imageTestRejectsPages()
    {
        const PageIndex index = indexOf(Fixtures::imageBook(1), [](const QString &) { return false; });
        QVERIFY(index.error.isEmpty() == false);
        QVERIFY(index.pages.isEmpty());
    }

    // The third argument of buildScanInfo is a page number from 1. For page 1 the cover declared
    // in the manifest wins, page 3 takes the third page's image, and 12 lies beyond the ten pages
    // and falls back to the first page, not to the declared cover.
    void scanInfoCover()
    {
        Book book = Fixtures::imageBook(10);
        book.add("OEBPS/cover.png", "cover");
        // Rewrite the package with a cover image that is not in the spine.
        QList<Item> manifest;
        QStringList spine;
        for (int i = 1; i <= 10; ++i) {
            const QString n = QString::number(i).rightJustified(2, '0');
            manifest.append({ "img" + n, "images/p" + n + ".png", "image/png", {} });
            manifest.append({ "page" + n, "text/page" + n + ".xhtml", "application/xhtml+xml", {} });
            spine.append("page" + n);
        }
        manifest.append({ "cov", "cover.png", "image/png", "cover-image" });
        // Only the bytes of the package entry are replaced, in place. No entry moves, so indexes
        // taken from names() match what the reader returns.
        for (auto &entry : book.entries) {
            if (entry.first == "OEBPS/content.opf")
                entry.second = Fixtures::packageXml(manifest, spine);
        }
        const QStringList names = book.names();
        const int coverEntry = int(names.indexOf("OEBPS/cover.png"));
        const ScanInfo first = buildScanInfo(names, readerFor(book), 1);
        QCOMPARE(first.error, QString());
        QCOMPARE(first.pageCount, 10);
        QCOMPARE(first.coverEntryIndex, coverEntry);
        QCOMPARE(buildScanInfo(names, readerFor(book), 3).coverEntryIndex, int(names.indexOf("OEBPS/images/p03.png")));
        QCOMPARE(buildScanInfo(names, readerFor(book), 12).coverEntryIndex, int(names.indexOf("OEBPS/images/p01.png")));
        // The declared cover must pass the image test too.
        const ScanInfo tested = buildScanInfo(names, readerFor(book), 1,
                                              [](const QString &path) { return !path.endsWith("cover.png"); });
        QCOMPARE(tested.coverEntryIndex, int(names.indexOf("OEBPS/images/p01.png")));

        const ScanInfo refused = buildScanInfo(Fixtures::imageBook(2, { 1, 2 }).names(),
                                               readerFor(Fixtures::imageBook(2, { 1, 2 })), 1);
        QCOMPARE(refused.pageCount, 0);
        QCOMPARE(refused.coverEntryIndex, -1);
        QVERIFY(!refused.error.isEmpty());
    }

    void throughTheArchive()
    {
        QTemporaryDir dir;
        const Book book = Fixtures::imageBook(3);
        QList<Fixtures::Entry> entries;
        for (const auto &e : book.entries)
            entries.append({ e.first, e.second });
        const QString path = dir.filePath("book.epub");
        QVERIFY(Fixtures::writeArchive(path, entries));
        // Declared after dir and so destroyed before it, which closes the archive's use of the
        // file before the temporary folder is removed.
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        const PageIndex index = FileComic::epubPageIndex(archive.getFileNames(), archive);
        // The entries hold no real images, but the suffix test is by name.
        QCOMPARE(index.error, QString());
        QCOMPARE(pagePaths(index), QStringList({ "OEBPS/images/p01.png", "OEBPS/images/p02.png", "OEBPS/images/p03.png" }));
        const ScanInfo info = FileComic::epubScanInfo(archive.getFileNames(), archive, 2);
        QCOMPARE(info.pageCount, 3);
        QCOMPARE(info.coverEntryIndex, index.pages.at(1).entryIndex);
    }

    void sharedSamples()
    {
        const QString data = TestSupport::sharedDataDir();
        // The samples live outside this test, so their absence skips it and does not fail it.
        if (data.isEmpty() || !QFile::exists(data + "/archives/epub3.epub"))
            QSKIP("shared samples are not available");
        CompressedArchive book(data + "/archives/epub3.epub");
        QVERIFY(book.isValid());
        const PageIndex index = FileComic::epubPageIndex(book.getFileNames(), book);
        // An EPUB 3 of two image pages.
        QCOMPARE(index.error, QString());
        QCOMPARE(index.pages.size(), 2);

        CompressedArchive plainZip(data + "/archives/zip-as-epub.epub");
        QVERIFY(plainZip.isValid());
        QCOMPARE(FileComic::epubPageIndex(plainZip.getFileNames(), plainZip).error, QString("Missing META-INF/container.xml"));
    }
};

QTEST_GUILESS_MAIN(TestEpubPageIndex)
#include "tst_epubpageindex.moc"
