// Which translation the library manager loads for a language code, over
// small .qm files that lrelease compiles here into a "languages" folder
// beside this test, with an explicit default locale standing for the
// system's.

#include "librarystartup.h"

#include "util/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// Compiles a few small translations and checks which one is picked for a language code, first
// through loadTranslator() and then through the saved setting and installLibraryTranslator(). Each
// translation gives the window title a different text, so the title tells which file was loaded.
// The same context and source text go into the files and into the lookups, and have to agree. The
// rows share the languages folder and the settings file, so a row that moves the folder away has
// to bring it back.
const char *const context = "LibraryWindow";
const char *const source = "Tessary Library";

QString languagesFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/languages");
}

// Compiles a one-message translation of the window title into
// languages/tessarylibrary_<code>.qm.
bool writeTranslation(const QString &code, const QString &title)
{
    // The .ts source vanishes with this folder on return; just the compiled .qm stays.
    QTemporaryDir work;
    const QString ts = work.filePath(QStringLiteral("t.ts"));
    QFile file(ts);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The four-argument arg() replaces all places in one pass, so a percent sign in a title is
    // harmless. The title goes in unescaped and must not contain XML special characters such as
    // "&" or "<".
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                              "<TS version=\"2.1\" language=\"%1\"><context><name>%2</name>"
                              "<message><source>%3</source><translation>%4</translation></message>"
                              "</context></TS>\n")
                       .arg(code, QLatin1String(context), QLatin1String(source), title)
                       .toUtf8());
    // lrelease is a separate process and would miss text still in the buffer.
    file.close();
    const QString qm = languagesFolder() + QStringLiteral("/tessarylibrary_%1.qm").arg(code);
    // execute() waits for the end and returns a negative number if the program can't start or
    // crashes, so comparing with 0 covers these cases too.
    return QProcess::execute(QStringLiteral(TESSARY_LRELEASE), { QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm })
            == 0
            && QFile::exists(qm);
}

} // namespace

class TestLibraryTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
        QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
        // The system's language for this test: the run itself is C.UTF-8.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Files left by an aborted run could otherwise answer for a code that is meant to have
        // none.
        QDir(languagesFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(languagesFolder()));
        // Portuguese exists with and without a region, so that an exact match can be told from the
        // fallback to the bare language.
        QVERIFY(writeTranslation(QStringLiteral("pt_PT"), QStringLiteral("Biblioteca (Portugal)")));
        QVERIFY(writeTranslation(QStringLiteral("pt"), QStringLiteral("Biblioteca (português)")));
        QVERIFY(writeTranslation(QStringLiteral("es"), QStringLiteral("Biblioteca Tessary")));
        QVERIFY(writeTranslation(QStringLiteral("de"), QStringLiteral("Tessary-Bibliothek")));
    }

    void cleanupTestCase() { QDir(languagesFolder()).removeRecursively(); }

    void byCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("title");

        QTest::newRow("pt-PT finds _pt_PT") << "pt-PT" << true << true << "Biblioteca (Portugal)";
        QTest::newRow("pt_PT") << "pt_PT" << true << true << "Biblioteca (Portugal)";
        // No pt_BR file is written, so the region is dropped and tessarylibrary_pt.qm answers.
        QTest::newRow("pt-BR with only _pt") << "pt-BR" << true << true << "Biblioteca (português)";
        QTest::newRow("es within blanks") << " es " << true << true << "Biblioteca Tessary";
        QTest::newRow("empty: the system's") << "" << true << true << "Tessary-Bibliothek";
        QTest::newRow("blank: the system's") << "   " << true << true << "Tessary-Bibliothek";
        // No file fits "xx", so the default locale de_DE decides, and its region is dropped as
        // well to reach the "de" file.
        QTest::newRow("unknown: the system's") << "xx" << true << true << "Tessary-Bibliothek";
        QTest::newRow("no folder at all") << "es" << false << false << source;
        QTest::newRow("no folder, empty code") << "" << false << false << source;
    }

    void byCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, withFolder);
        QFETCH(bool, loaded);
        QFETCH(QString, title);

        // Renaming instead of deleting keeps the compiled files for the following rows.
        const QString hidden = languagesFolder() + QStringLiteral(".away");
        if (!withFolder)
            QVERIFY(QDir().rename(languagesFolder(), hidden));
        // A failed QCOMPARE returns from the function at once; the guard still puts the folder
        // back then.
        const auto restore = qScopeGuard([&] {
            if (!withFolder)
                QDir().rename(hidden, languagesFolder());
        });

        QTranslator translator;
        QCOMPARE(loadTranslator(&translator, QStringLiteral("tessarylibrary"), code), loaded);
        QCOMPARE(translator.isEmpty(), !loaded);
        // QTranslator gives an empty string when it has no message, while
        // QCoreApplication::translate() falls back to the source text. The next line does that
        // fallback by hand, so both ways can be held against the same title.
        const QString translated = translator.translate(context, source);
        QCOMPARE(translated.isEmpty() ? QString::fromLatin1(source) : translated, title);

        // The same through the settings, as the program starts.
        {
            QSettings settings(Tessary::libraryManagerSettingsFilePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("libraryConfig/UI_LANGUAGE"), code);
        }
        // The rows run in one process: the "xx" row ends with German installed, yet the next one
        // expects the English source, so a failed load must not leave the earlier translator in
        // force.
        QCOMPARE(Tessary::installLibraryTranslator(), loaded);
        QCOMPARE(QCoreApplication::translate(context, source), title);
    }
};

// A QCoreApplication is enough, as no widget is created.
QTEST_GUILESS_MAIN(TestLibraryTranslations)
#include "tst_librarytranslations.moc"
