// The library manager's folders stack: a folder includes only folders below
// it, directly or through others, so that a part can be read, built and
// tested without the ones that use it. Inside and across folders, no two
// files lean on each other either, directly or through others.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

using Graph = QHash<QString, QSet<QString>>;

QString libraryDir()
{
    return QStringLiteral(TESSARY_LIBRARY_DIR);
}

// Calls visit(from, to) for every include of a source of library/ that names
// another file of library/ ("models/comicmodel.h", the include folder being
// library/, or "comicvineclient.h" beside the including file), both relative
// to library/; the number of sources read.
int visitIncludes(const QString &root, const std::function<void(const QString &, const QString &)> &visit)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression source(QStringLiteral("\\.(h|cpp)$"));
    const QDir base(root);
    int scanned = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!source.match(path).hasMatch())
            continue;
        ++scanned;
        const QString relative = base.relativeFilePath(path);
        visit(relative, relative);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QDir here = QFileInfo(path).dir();
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            if (name.contains(QLatin1Char('/')) && QFile::exists(base.filePath(name)))
                visit(relative, name);
            else if (!name.contains(QLatin1Char('/')) && QFile::exists(here.filePath(name)))
                visit(relative, base.relativeFilePath(here.filePath(name)));
        }
    }
    return scanned;
}

// Folder -> the other folders of library/ its sources include.
Graph folderIncludes(const QString &root, int *scanned)
{
    Graph graph;
    *scanned = visitIncludes(root, [&graph](const QString &from, const QString &to) {
        const QString folder = from.section(QLatin1Char('/'), 0, 0);
        const QString target = to.section(QLatin1Char('/'), 0, 0);
        QSet<QString> &targets = graph[folder];
        if (target != folder)
            targets.insert(target);
    });
    return graph;
}

// The file a source belongs to: a header with the sources and headers named
// for its parts ("librarywindow.h", "librarywindow.cpp",
// "librarywindow_menus.cpp", "propertiesdialog_p.h"), named by folder and
// header stem; a source without such a header stands alone.
QString fileUnit(const QString &relative, const QString &root)
{
    const QString folder = relative.section(QLatin1Char('/'), 0, -2);
    const QString stem = QFileInfo(relative).completeBaseName();
    const auto unit = [&folder](const QString &name) { return folder + QLatin1Char('/') + name; };
    for (qsizetype cut = stem.indexOf(QLatin1Char('_'), 1); cut > 0; cut = stem.indexOf(QLatin1Char('_'), cut + 1)) {
        if (QFile::exists(QDir(root).filePath(unit(stem.left(cut)) + QStringLiteral(".h"))))
            return unit(stem.left(cut));
    }
    return unit(stem);
}

// File -> the other files of library/ its sources include.
Graph fileIncludes(const QString &root)
{
    Graph graph;
    visitIncludes(root, [&graph, &root](const QString &from, const QString &to) {
        const QString unit = fileUnit(from, root);
        const QString target = fileUnit(to, root);
        QSet<QString> &targets = graph[unit];
        if (target != unit)
            targets.insert(target);
    });
    return graph;
}

// One circle of the graph as "a -> b -> a", or empty when there is none.
QString findCircle(const Graph &graph)
{
    enum class Mark { Open, Done };
    QHash<QString, Mark> marks;
    QStringList path;
    QString circle;
    std::function<bool(const QString &)> visit = [&](const QString &node) {
        marks.insert(node, Mark::Open);
        path.append(node);
        QStringList next(graph.value(node).cbegin(), graph.value(node).cend());
        next.sort();
        for (const QString &target : next) {
            if (marks.value(target, Mark::Done) == Mark::Open && marks.contains(target)) {
                circle = (path.mid(path.indexOf(target)) << target).join(QStringLiteral(" -> "));
                return true;
            }
            if (!marks.contains(target) && visit(target))
                return true;
        }
        path.removeLast();
        marks.insert(node, Mark::Done);
        return false;
    };
    QStringList nodes = graph.keys();
    nodes.sort();
    for (const QString &node : nodes) {
        if (!marks.contains(node) && visit(node))
            return circle;
    }
    return {};
}

} // namespace

class TestLibraryIncludes : public QObject
{
    Q_OBJECT

private slots:
    void circleFinder_data()
    {
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<bool>("circle");
        QTest::newRow("none") << QStringList { "a b", "b c", "a c" } << false;
        QTest::newRow("two folders") << QStringList { "a b", "b a" } << true;
        QTest::newRow("through a third") << QStringList { "a b", "b c", "c a" } << true;
        QTest::newRow("beside a clean branch") << QStringList { "a d", "a b", "b c", "c b" } << true;
    }

    void circleFinder()
    {
        // A finder that misses a circle would pass on any tree.
        QFETCH(QStringList, edges);
        QFETCH(bool, circle);
        Graph graph;
        for (const QString &edge : edges)
            graph[edge.section(QLatin1Char(' '), 0, 0)].insert(edge.section(QLatin1Char(' '), 1, 1));
        QCOMPARE(!findCircle(graph).isEmpty(), circle);
    }

    void foldersIncludeOneWay()
    {
        int scanned = 0;
        const Graph graph = folderIncludes(libraryDir(), &scanned);
        QVERIFY(scanned > 100);
        QVERIFY(graph.value(QStringLiteral("window")).contains(QStringLiteral("models")));
        const QString circle = findCircle(graph);
        QVERIFY2(circle.isEmpty(), qPrintable(QStringLiteral("library/ folders include in a circle: ") + circle));
    }

    void fileUnits_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("unit");
        QTest::newRow("header") << "window/librarywindow.h"
                                << "window/librarywindow";
        QTest::newRow("its source") << "window/librarywindow.cpp"
                                    << "window/librarywindow";
        QTest::newRow("a part of its source") << "window/librarywindow_menus.cpp"
                                              << "window/librarywindow";
        QTest::newRow("a private header") << "properties_dialog/propertiesdialog_p.h"
                                          << "properties_dialog/propertiesdialog";
        QTest::newRow("a header for a part") << "actions/librarywindowactions_table.h"
                                             << "actions/librarywindowactions";
        QTest::newRow("a folder with an underscore") << "comic_management/comicmanagementcoordinator_covers.cpp"
                                                     << "comic_management/comicmanagementcoordinator";
        QTest::newRow("no header of its own") << "startup/main.cpp"
                                              << "startup/main";
    }

    void fileUnits()
    {
        QFETCH(QString, file);
        QFETCH(QString, unit);
        QCOMPARE(fileUnit(file, libraryDir()), unit);
    }

    void filesDependOneWay()
    {
        const Graph graph = fileIncludes(libraryDir());
        QVERIFY(graph.value(QStringLiteral("window/librarywindow")).contains(QStringLiteral("models/comicmodel")));
        const QString circle = findCircle(graph);
        QVERIFY2(circle.isEmpty(), qPrintable(QStringLiteral("library/ files depend in a loop: ") + circle));
    }
};

QTEST_GUILESS_MAIN(TestLibraryIncludes)
#include "tst_libraryincludes.moc"
