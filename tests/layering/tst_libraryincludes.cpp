// The library manager's folders stack: a folder includes only folders below
// it, directly or through others, so that a part can be read, built and
// tested without the ones that use it.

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

// Folder -> the other folders of library/ its sources include. An include
// names a folder of library/ ("models/comicmodel.h", the include folder being
// library/) or a file beside the including one ("comicvineclient.h").
Graph folderIncludes(const QString &root, int *scanned)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression source(QStringLiteral("\\.(h|cpp)$"));
    const QDir base(root);
    Graph graph;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!source.match(path).hasMatch())
            continue;
        ++*scanned;
        const QString relative = base.relativeFilePath(path);
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        graph[folder];
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            QString target;
            if (name.contains(QLatin1Char('/')) && QFile::exists(base.filePath(name)))
                target = name.section(QLatin1Char('/'), 0, 0);
            else if (!name.contains(QLatin1Char('/')) && QFile::exists(QFileInfo(path).dir().filePath(name)))
                target = folder;
            if (!target.isEmpty() && target != folder)
                graph[folder].insert(target);
        }
    }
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
};

QTEST_GUILESS_MAIN(TestLibraryIncludes)
#include "tst_libraryincludes.moc"
