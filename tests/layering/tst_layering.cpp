// common/ is everything that runs without a window: the headless server links
// it alone. Only common/gui/ may stand on Qt Widgets or Qt Quick, in what it
// includes and in what it links.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Qt's window modules: Widgets and Quick and the modules built on them
// (QtSvgWidgets, QtQuickControls2, QtPdfQuick, ...).
const QRegularExpression windowModule(QStringLiteral("^Qt[A-Za-z0-9]*(Widgets|Quick)[A-Za-z0-9]*$"));

struct QtHeaders
{
    QSet<QString> windowModules; // "QtWidgets"
    QSet<QString> windowHeaders; // "QWidget", "qwidget.h": found in a window module only
};

QtHeaders qtHeaders()
{
    QtHeaders headers;
    QSet<QString> elsewhere;
    const QDir root(QStringLiteral(TESSARY_QT_HEADERS_DIR));
    for (const QString &module : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const bool window = windowModule.match(module).hasMatch();
        if (window)
            headers.windowModules.insert(module);
        for (const QString &header : QDir(root.filePath(module)).entryList(QDir::Files))
            (window ? headers.windowHeaders : elsewhere).insert(header);
    }
    headers.windowHeaders.subtract(elsewhere);
    return headers;
}

QString commonDir()
{
    return QStringLiteral(TESSARY_COMMON_DIR);
}

// What the file includes that only a windowed program may: a header of a Qt
// window module, or one of common/gui/.
QStringList windowIncludes(const QString &path, const QtHeaders &qt)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"));
    QStringList found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("(unreadable)") };
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        ++number;
        const QRegularExpressionMatch match = include.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        const QString module = name.section(QLatin1Char('/'), 0, 0);
        const bool fromWindowModule = qt.windowModules.contains(module);
        const bool windowHeader = !name.contains(QLatin1Char('/')) && qt.windowHeaders.contains(name);
        const bool guiHeader = name.startsWith(QLatin1String("gui/"));
        if (fromWindowModule || windowHeader || guiHeader)
            found.append(QStringLiteral("%1:%2: %3").arg(QDir(commonDir()).relativeFilePath(path)).arg(number).arg(name));
    }
    return found;
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    void windowHeadersAreKnown()
    {
        // A check that knows no window header would pass on anything.
        const QtHeaders qt = qtHeaders();
        QVERIFY(qt.windowModules.contains(QStringLiteral("QtWidgets")));
        QVERIFY(qt.windowModules.contains(QStringLiteral("QtQuick")));
        for (const char *header : { "QWidget", "QApplication", "qwidget.h", "QQuickItem", "QQuickView", "QSvgWidget" })
            QVERIFY2(qt.windowHeaders.contains(QLatin1String(header)), header);
        for (const char *header : { "QImage", "QGuiApplication", "QPixmap", "QSvgRenderer", "QObject" })
            QVERIFY2(!qt.windowHeaders.contains(QLatin1String(header)), header);
    }

    void commonOutsideGuiIncludesNoWindowHeader()
    {
        const QtHeaders qt = qtHeaders();
        const QString gui = commonDir() + QStringLiteral("/gui/");
        static const QRegularExpression source(QStringLiteral("\\.(h|hh|hpp|hxx|inl|c|cc|cpp|cxx|mm)$"));
        QStringList found;
        int scanned = 0;
        QDirIterator it(commonDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(gui) || !source.match(path).hasMatch())
                continue;
            ++scanned;
            found += windowIncludes(path, qt);
        }
        QVERIFY(scanned > 50);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void commonOutsideGuiLinksNoWindowLibrary()
    {
        QFile file(QStringLiteral(TESSARY_COMMON_LINKS));
        QVERIFY(file.open(QIODevice::ReadOnly));
        static const QRegularExpression windowLibrary(
                QStringLiteral("(^Qt6?::[A-Za-z0-9]*(Widgets|Quick)|libQt6[A-Za-z0-9]*(Widgets|Quick))"));
        QStringList found;
        QSet<QString> targets;
        while (!file.atEnd()) {
            const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
            if (fields.size() != 2)
                continue;
            targets.insert(fields.at(0));
            if (windowLibrary.match(fields.at(1)).hasMatch())
                found.append(fields.at(0) + QStringLiteral(" links ") + fields.at(1));
        }
        // The list covers the areas, and the targets they stand on.
        QVERIFY(targets.contains(QStringLiteral("tessary_core")));
        QVERIFY(targets.contains(QStringLiteral("tessary_common")));
        QVERIFY(!targets.contains(QStringLiteral("tessary_gui")));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
