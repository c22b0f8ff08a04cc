/*
 * Checks how the viewer turns its command line into a request to open something, a log level and a
 * help text. In each test a fresh QCommandLineParser is filled with options by
 * setUpViewerCommandLine() and only then parses the arguments or prints its help. The parsed state
 * is then handed to viewerOpenRequest() or requestedLogLevel(), so these functions are tested
 * without a window or a running program. The two data-driven tests take their cases from the
 * tables in outcome_data() and logLevel_data(), whose enum columns travel as int.
 */
#include "viewerstartup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTest>

using Tessary::ViewerOpenRequest;

class TestViewerCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void outcome_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<quint64>("comicId");
        QTest::addColumn<quint64>("libraryId");
        QTest::addColumn<int>("sourceKind");
        QTest::addColumn<quint64>("sourceId");
        QTest::addColumn<quint64>("entryId");

        const int nothing = int(ViewerOpenRequest::Kind::Nothing);
        const int path = int(ViewerOpenRequest::Kind::Path);
        const int comic = int(ViewerOpenRequest::Kind::LibraryComic);

        QTest::newRow("no arguments") << QStringList() << nothing << QString() << 0ull << 0ull << 0 << 0ull << 0ull;
        QTest::newRow("a path") << QStringList { "/c/a.cbz" } << path << "/c/a.cbz" << 0ull << 0ull << 0 << 0ull
                                << 0ull;
        // One id alone does not name a library comic: without its partner it is dropped and the
        // path opens as a plain file.
        QTest::newRow("comicId only is a plain file")
                << QStringList { "--comicId=5", "/c/a.cbz" } << path << "/c/a.cbz" << 0ull << 0ull << 0 << 0ull << 0ull;
        QTest::newRow("libraryId only is a plain file")
                << QStringList { "--libraryId=2", "/c/a.cbz" } << path << "/c/a.cbz" << 0ull << 0ull << 0 << 0ull
                << 0ull;
        // The ids do not replace the path. With no positional argument the outcome is Nothing,
        // even though both ids were given.
        QTest::newRow("library comic without a path")
                << QStringList { "--comicId=5", "--libraryId=2" } << nothing << QString() << 0ull << 0ull << 0 << 0ull
                << 0ull;
        // Without a reading list the expected source is kind 0 with id 33, a value that no
        // argument carries.
        QTest::newRow("library comic from a folder")
                << QStringList { "/lib", "--comicId=5", "--libraryId=2" } << comic << "/lib" << 5ull << 2ull << 0
                << 33ull << 0ull;
        QTest::newRow("from a reading list")
                << QStringList { "/lib", "--comicId=5", "--libraryId=2", "--readingListId=7" } << comic << "/lib"
                << 5ull << 2ull << 1 << 7ull << 0ull;
        QTest::newRow("from a reading list entry")
                << QStringList { "/lib", "--comicId=5", "--libraryId=2", "--readingListId=7",
                                 "--readingListEntryId=9" }
                << comic << "/lib" << 5ull << 2ull << 1 << 7ull << 9ull;
        // The entry id counts only together with a list: 9 is dropped here, and the source is the
        // same as with no reading list options.
        QTest::newRow("an entry without a list is a folder source")
                << QStringList { "/lib", "--comicId=5", "--libraryId=2", "--readingListEntryId=9" } << comic << "/lib"
                << 5ull << 2ull << 0 << 33ull << 0ull;
        // The presence of an option decides the case, not its value. Both ids read as 0, yet the
        // request stays a library comic, and "7a" still selects source kind 1, with id 0.
        QTest::newRow("non-numeric ids read as 0")
                << QStringList { "/lib", "--comicId=x5", "--libraryId=two", "--readingListId=7a",
                                 "--readingListEntryId=" }
                << comic << "/lib" << 0ull << 0ull << 1 << 0ull << 0ull;
        QTest::newRow("extra positional arguments ignored")
                << QStringList { "/lib", "/other", "--comicId=5", "--libraryId=2" } << comic << "/lib" << 5ull << 2ull
                << 0 << 33ull << 0ull;
        QTest::newRow("extra paths of a plain open ignored")
                << QStringList { "/c/a.cbz", "/c/b.cbz" } << path << "/c/a.cbz" << 0ull << 0ull << 0 << 0ull << 0ull;
        // The parser takes 12 and 3 as option values, so "/lib" is the first positional argument
        // although it comes last.
        QTest::newRow("space-separated values")
                << QStringList { "--comicId", "12", "--libraryId", "3", "/lib" } << comic << "/lib" << 12ull << 3ull
                << 0 << 33ull << 0ull;
    }

    void outcome()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(quint64, comicId);
        QFETCH(quint64, libraryId);
        QFETCH(int, sourceKind);
        QFETCH(quint64, sourceId);
        QFETCH(quint64, entryId);

        QCommandLineParser parser;
        Tessary::setUpViewerCommandLine(parser);
        // parse() treats the first entry as the program name, so one is put in front. Without it
        // the first real argument would be swallowed.
        QVERIFY2(parser.parse(QStringList { "Tessary" } + arguments), qPrintable(parser.errorText()));
        const ViewerOpenRequest request = Tessary::viewerOpenRequest(parser);
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.path, path);
        // For the other kinds only kind and path are compared. The zeros in the remaining columns
        // of those rows are placeholders and promise nothing about the request.
        if (kind != int(ViewerOpenRequest::Kind::LibraryComic))
            return;
        QCOMPARE(request.comicId, comicId);
        QCOMPARE(request.libraryId, libraryId);
        QCOMPARE(int(request.source.kind), sourceKind);
        QCOMPARE(request.source.sourceId, sourceId);
        QCOMPARE(request.source.entryId, entryId);
    }

    void logLevel_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("level"); // -1: not given

        QTest::newRow("not given") << QStringList() << true << -1;
        QTest::newRow("trace") << QStringList { "--loglevel", "trace" } << true << 0;
        QTest::newRow("debug") << QStringList { "--loglevel=debug" } << true << 1;
        QTest::newRow("info") << QStringList { "--loglevel=info" } << true << 2;
        QTest::newRow("warn") << QStringList { "--loglevel=warn" } << true << 3;
        QTest::newRow("error") << QStringList { "--loglevel=error" } << true << 4;
        // The words are matched exactly: neither another case nor a longer form such as "warning"
        // stands for "warn".
        QTest::newRow("upper case") << QStringList { "--loglevel=WARN" } << false << -1;
        QTest::newRow("the option's default word") << QStringList { "--loglevel=warning" } << false << -1;
        QTest::newRow("empty") << QStringList { "--loglevel=" } << false << -1;
    }

    void logLevel()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(int, level);

        QCommandLineParser parser;
        Tessary::setUpViewerCommandLine(parser);
        // Parsing succeeds for the refused words too, because the parser takes any text as a
        // value. The refusal comes from requestedLogLevel().
        QVERIFY(parser.parse(QStringList { "Tessary" } + arguments));
        std::optional<Tessary::LogLevel> requested;
        QCOMPARE(Tessary::requestedLogLevel(parser, &requested), accepted);
        // Refused rows also carry -1, so a refusal must leave the optional empty. "not given"
        // differs from them only in being accepted.
        QCOMPARE(requested.has_value(), level >= 0);
        if (requested)
            QCOMPARE(int(*requested), level);
    }

    void helpListsOnlyThePublicOptions()
    {
        QCommandLineParser parser;
        Tessary::setUpViewerCommandLine(parser);
        // Qt wraps the descriptions at the terminal width.
        const QString help = parser.helpText().simplified();
        QVERIFY(help.contains("--loglevel <loglevel>"));
        QVERIFY(help.contains("Set log level. Valid values: trace, info, debug, warn, error."));
        QVERIFY(help.contains("[File|Directory]"));
        QVERIFY(help.contains("File or directory to open."));
        // These options do parse, as the rows of outcome_data() show, but their names must not
        // appear anywhere in the help.
        for (const char *hidden : { "comicId", "libraryId", "readingListId", "readingListEntryId" })
            QVERIFY2(!help.contains(QLatin1String(hidden)), hidden);
    }
};

QTEST_GUILESS_MAIN(TestViewerCommandLine)
#include "tst_viewercommandline.moc"
