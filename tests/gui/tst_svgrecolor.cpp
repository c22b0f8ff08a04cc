/*
 * Checks the recolouring of SVG text. recolorSvg() puts up to three given colours in place of
 * #f0f, #0ff and #ff0, writes the result below the local data folder in themes/<id>/ and returns
 * its path, which renderSvgToPixmap() can then draw. Small inputs are written by source() and the
 * output is compared byte for byte. The failure tests read the log through one CapturedLog,
 * registered for the whole run. The last test scans the themed images for text that plain
 * replacement would damage.
 */
#include "gui/themes/svgrecolor.h"
#include "gui/themes/themeresources.h"
#include "log/logger.h"
#include "themetestsupport.h"

#include <QtTest>
#include <QXmlStreamReader>

#include <mutex>

using namespace ThemeTestSupport;

namespace {

// Keeps log lines in memory for the tests. The mutex allows write() and taken() to run on
// different threads.
class CapturedLog : public Tessary::LogDestination
{
public:
    void write(const QString &line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines << line;
    }
    QStringList taken()
    {
        // Flushed before the lock is taken: write() needs the same non-recursive mutex, so a flush
        // that delivers lines while it is held could block for good.
        Tessary::Logger::instance().flush();
        std::lock_guard<std::mutex> lock(mutex);
        // Hands over the lines and leaves the list empty, so the next call returns only what was
        // logged since.
        return std::exchange(lines, {});
    }

    std::mutex mutex;
    QStringList lines;
};

} // namespace

class TestSvgRecolor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void replacesEveryPlaceholderCaseInsensitively();
    void writtenColourHasNoAlpha();
    void onlyTheGivenPlaceholdersAreReplaced();
    void insertedColourIsNotReplacedAgain();
    void outputNaming_data();
    void outputNaming();
    void secondRecolouringReplacesTheFirst();
    void unreadableSourceWritesEmptyFile();
    void unwritableOutputGivesEmptyPath();
    void renderingRoundsDeviceSize_data();
    void renderingRoundsDeviceSize();
    void resourceIconsCarryOnlyPlaceholders();

private:
    // Puts the text in m_dir and returns its path. The name matters, because the output file is
    // named after it.
    QString source(const QString &name, const QByteArray &text);

    QTemporaryDir m_dir;
    // Not owned: the logger holds the object from initTestCase() on, and the pointer must not be
    // used once cleanupTestCase() has removed the destinations.
    CapturedLog *m_log = nullptr;
};

void TestSvgRecolor::initTestCase()
{
    useLibraryApplicationNames();
    QVERIFY(m_dir.isValid());
    auto log = std::make_unique<CapturedLog>();
    // The raw pointer is taken first, since the move leaves "log" empty.
    m_log = log.get();
    Tessary::Logger::instance().addDestination(std::move(log));
}

void TestSvgRecolor::cleanupTestCase()
{
    Tessary::Logger::instance().removeAllDestinations();
}

QString TestSvgRecolor::source(const QString &name, const QByteArray &text)
{
    const QString path = m_dir.filePath(name);
    writeFile(path, text);
    return path;
}

void TestSvgRecolor::replacesEveryPlaceholderCaseInsensitively()
{
    // The first colour goes to #f0f, the second to #0ff and the third to #ff0, in whatever letter
    // case they are written. #f0f occurs twice here, and both must change.
    const QString src = source("mixed.svg", "<svg><path fill=\"#f0f\"/><path stroke=\"#F0F\"/>"
                                            "<style>.a{fill:#0FF}</style><stop stop-color=\"#Ff0\"/></svg>");
    const QString path = recolorSvg(src, QColor("#112233"), QColor("#445566"), QColor("#778899"), "builtin/dark");
    QCOMPARE(path, localDataFolder() + "/themes/builtin/dark/mixed.svg");
    QCOMPARE(readAll(path), QByteArray("<svg><path fill=\"#112233\"/><path stroke=\"#112233\"/>"
                                       "<style>.a{fill:#445566}</style><stop stop-color=\"#778899\"/></svg>"));
}

void TestSvgRecolor::writtenColourHasNoAlpha()
{
    const QString src = source("alpha.svg", "<svg fill=\"#f0f\" stroke=\"#0ff\"/>");
    // The alpha of 128 is dropped and hex digits come out in lower case. An invalid QColor has the
    // name #000000, so it writes black.
    const QString path = recolorSvg(src, QColor(0xAB, 0xCD, 0xEF, 128), QColor(), "builtin/dark");
    QCOMPARE(readAll(path), QByteArray("<svg fill=\"#abcdef\" stroke=\"#000000\"/>"));
}

void TestSvgRecolor::onlyTheGivenPlaceholdersAreReplaced()
{
    // Not XML at all: replacement works on plain text and does not parse it. The shorter overloads
    // leave the placeholders they have no colour for.
    const QString src = source("three.svg", "#f0f #0ff #ff0");
    QCOMPARE(readAll(recolorSvg(src, QColor("#010203"), "t")), QByteArray("#010203 #0ff #ff0"));
    QCOMPARE(readAll(recolorSvg(src, QColor("#010203"), QColor("#040506"), "t")), QByteArray("#010203 #040506 #ff0"));
}

// Pure red begins with the text of the third placeholder, and a cyan with the
// second's: they must come out as given.
void TestSvgRecolor::insertedColourIsNotReplacedAgain()
{
    const QString src = source("chain.svg", "<svg fill=\"#f0f\" stroke=\"#0ff\" color=\"#ff0\"/>");
    // With one replacement pass per colour, the inserted #ff0000 would be hit by the #ff0 pass and
    // end as #123456000.
    const QString path = recolorSvg(src, QColor("#FF0000"), QColor("#0FF000"), QColor("#123456"), "builtin/dark");
    QCOMPARE(readAll(path), QByteArray("<svg fill=\"#ff0000\" stroke=\"#0ff000\" color=\"#123456\"/>"));
}

void TestSvgRecolor::outputNaming_data()
{
    QTest::addColumn<QString>("sourcePath");
    QTest::addColumn<QString>("themeId");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    // The suffix goes between the base name and the extension.
    QTest::newRow("suffix") << ":/images/sidebar/folder.svg" << "builtin/dark" << "_selected" << ""
                            << "/themes/builtin/dark/folder_selected.svg";
    // A given file name takes the place of the base name, and the suffix is still added: "N" and
    // "_selected" give N_selected.svg.
    QTest::newRow("file name and suffix") << ":/images/lists/label_template.svg" << "user/abc" << "_selected" << "N"
                                          << "/themes/user/abc/N_selected.svg";
    // With no id the file lies directly in the themes folder, without a doubled slash in the path.
    QTest::newRow("empty id") << ":/images/readRibbon.svg" << "" << "" << "" << "/themes/readRibbon.svg";
    QTest::newRow("dotted name") << ":/qml/info-top-shadow.svg" << "builtin/light" << "" << ""
                                 << "/themes/builtin/light/info-top-shadow.svg";
}

void TestSvgRecolor::outputNaming()
{
    QFETCH(QString, sourcePath);
    QFETCH(QString, themeId);
    QFETCH(QString, suffix);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);

    SvgOutputOptions options;
    options.suffix = suffix;
    options.fileName = fileName;
    const QString path = recolorSvg(sourcePath, QColor("#123456"), themeId, options);
    QCOMPARE(path, localDataFolder() + expected);
    const QByteArray text = readAll(path);
    QVERIFY(text.startsWith("<svg"));
    QVERIFY(text.contains("#123456"));
}

void TestSvgRecolor::secondRecolouringReplacesTheFirst()
{
    const QString src = source("again.svg", "<svg fill=\"#f0f\"/>");
    recolorSvg(src, QColor("#111111"), "builtin/dark");
    // Same source name and same theme id, so this call writes to the same path as the one before.
    const QString path = recolorSvg(src, QColor("#222222"), "builtin/dark");
    QCOMPARE(readAll(path), QByteArray("<svg fill=\"#222222\"/>"));

    // A shorter text leaves nothing of the longer one behind.
    QCOMPARE(writeThemeSvg("<svg fill=\"#333333\" stroke=\"#444444\"/>", src, "builtin/dark"), path);
    // These 6 bytes follow a text of 38; without truncation, 32 bytes of the old one would stay at
    // the end.
    QCOMPARE(writeThemeSvg("<svg/>", src, "builtin/dark"), path);
    QCOMPARE(readAll(path), QByteArray("<svg/>"));
}

void TestSvgRecolor::unreadableSourceWritesEmptyFile()
{
    // Drops lines left by earlier tests, so the ones checked below belong to this one.
    m_log->taken();
    const QString missing = m_dir.filePath("missing.svg");
    QCOMPARE(readSvgFile(missing), QString());
    // A missing source still yields a path and an empty file, so a caller cannot tell the failure
    // from the returned path.
    const QString path = recolorSvg(missing, QColor("#123456"), "builtin/dark");
    QCOMPARE(path, localDataFolder() + "/themes/builtin/dark/missing.svg");
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    const QStringList lines = m_log->taken();
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().contains("Failed to open SVG resource:") && lines.first().contains("missing.svg"),
             qPrintable(lines.first()));
}

void TestSvgRecolor::unwritableOutputGivesEmptyPath()
{
    // A file where the theme's folder would be.
    QVERIFY(writeFile(localDataFolder() + "/themes/user/blocked", "not a folder"));
    m_log->taken();
    const QString src = source("blocked.svg", "<svg fill=\"#f0f\"/>");
    // Unlike a missing source, a failed write is reported by an empty path. The file in the
    // folder's place causes the failure, so no permissions have to be changed.
    QCOMPARE(recolorSvg(src, QColor("#123456"), "user/blocked"), QString());
    const QStringList lines = m_log->taken();
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().contains("Failed to write SVG:"), qPrintable(lines.last()));
}

void TestSvgRecolor::renderingRoundsDeviceSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("deviceSize");

    QTest::newRow("ribbon at 2") << 100 << 136 << 2.0 << QSize(200, 272);
    // 15 * 1.25 is 18.75, which becomes 19.
    QTest::newRow("search at 1.25") << 15 << 15 << 1.25 << QSize(19, 19);
    // 2.5 becomes 3 and 7.5 becomes 8. Rounding halves to even would give 2 for the width.
    QTest::newRow("half rounds up") << 2 << 6 << 1.25 << QSize(3, 8);
    QTest::newRow("at 1") << 579 << 1 << 1.0 << QSize(579, 1);
}

void TestSvgRecolor::renderingRoundsDeviceSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(qreal, ratio);
    QFETCH(QSize, deviceSize);

    // The rectangle fills the whole view box, so the centre pixel has the fill colour even when
    // the square is stretched to 579 by 1.
    const QString src = source("square.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" "
                                             "viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\"#f0f\"/></svg>");
    const QPixmap pixmap = renderSvgToPixmap(recolorSvg(src, QColor("#ff8000"), "builtin/dark"), width, height, ratio);
    QCOMPARE(pixmap.size(), deviceSize);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    const QImage image = pixmap.toImage();
    QCOMPARE(image.pixelColor(deviceSize.width() / 2, deviceSize.height() / 2), QColor("#ff8000"));
}

// The themed images as their resource file lists them: which other images are
// registered in a test program depends only on how the libraries are linked.
static QStringList themedSvgResources()
{
    // If the list cannot be opened the result is empty, which the count check in
    // resourceIconsCarryOnlyPlaceholders() turns into a failure.
    QFile qrc(QStringLiteral(TESSARY_TEST_DATA_DIR "/../../resources/theme_images.qrc"));
    if (!qrc.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    QString prefix;
    QXmlStreamReader xml(&qrc);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The prefix is kept for the file elements that follow inside this qresource.
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        } else if (xml.name() == QLatin1String("file")) {
            // Read before readElementText(), which moves the reader on to the end tag, where the
            // attributes are no longer available.
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString file = xml.readElementText();
            if (file.endsWith(QLatin1String(".svg")))
                paths << QDir::cleanPath(QLatin1Char(':') + prefix + QLatin1Char('/') + (alias.isEmpty() ? file : alias));
        }
    }
    return paths;
}

void TestSvgRecolor::resourceIconsCarryOnlyPlaceholders()
{
    initThemeResources();
    // The compiled-in images may hold no longer colour text that starts like
    // a placeholder, or the plain text replacement would cut it apart.
    const QRegularExpression longer(QStringLiteral("#(?:f0f|0ff|ff0)[0-9a-f]"), QRegularExpression::CaseInsensitiveOption);
    const QStringList paths = themedSvgResources();
    // Keeps the loop below from passing on an empty or badly shortened list.
    QVERIFY(paths.size() >= 100);
    for (const QString &path : paths) {
        const QString text = readSvgFile(path);
        QVERIFY2(!text.isEmpty(), qPrintable(path));
        // A colour such as #ff0000 is caught as #ff0 followed by 0; replacing it would leave the
        // last 000 behind the new colour.
        QVERIFY2(!longer.match(text).hasMatch(), qPrintable(path));
        QVERIFY2(text.contains(QLatin1String("#f0f"), Qt::CaseInsensitive), qPrintable(path));
    }
}

QTEST_MAIN(TestSvgRecolor)
#include "tst_svgrecolor.moc"
