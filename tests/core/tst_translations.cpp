// The translation files beside the program: which one a language code
// loads, and which languages are offered. The files are written into the
// "languages" folder beside this test for the test's own run.

#include "util/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTranslator>

namespace {

// The smallest file QTranslator accepts: the .qm magic number and no
// sections. Each file names itself in its name only, so a test tells them
// apart through QTranslator::filePath().
const QByteArray qmMagic = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");

QString languagesFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/languages");
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDir(languagesFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(languagesFolder()));
        for (const char *name : { "tessarylibrary_de.qm", "tessarylibrary_pt_BR.qm", "tessarylibrary_es_ES.qm",
                                  "tessary_fr.qm", "tessarylibraryextra_it.qm", "tessarylibrary_nl.QM",
                                  "Tessarylibrary_sv.qm" }) {
            QFile file(languagesFolder() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(qmMagic);
        }
    }

    void cleanupTestCase() { QDir(languagesFolder()).removeRecursively(); }

    void folders() { QCOMPARE(translationDirectories(), QStringList { languagesFolder() }); }

    void loadsByCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::newRow("language") << "de" << "tessarylibrary_de.qm";
        QTest::newRow("blanks around it") << "  de " << "tessarylibrary_de.qm";
        QTest::newRow("dash") << "pt-BR" << "tessarylibrary_pt_BR.qm";
        QTest::newRow("territory falls back to the language") << "de_AT" << "tessarylibrary_de.qm";
        QTest::newRow("language finds its territory file") << "es" << "tessarylibrary_es_ES.qm";
    }

    void loadsByCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QTranslator translator;
        QVERIFY(loadTranslator(&translator, QStringLiteral("tessarylibrary"), code));
        QCOMPARE(QFileInfo(translator.filePath()).fileName(), file);
    }

    void unknownCodeLoadsNothing()
    {
        // The system locale of the test run (C) has no file either.
        QTranslator translator;
        QVERIFY(!loadTranslator(&translator, QStringLiteral("tessarylibrary"), QStringLiteral("ja")));
        QVERIFY(translator.isEmpty());
        QVERIFY(!loadTranslator(&translator, QStringLiteral("nothing"), QString()));
    }

    void offeredLanguages()
    {
        const QList<QPair<QString, QString>> languages = availableLanguages(QStringLiteral("tessarylibrary"));
        QStringList codes;
        for (const auto &language : languages)
            codes << language.first;
        // Not another program's files, a longer prefix, or other letter cases.
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()), QSet<QString>({ "de", "pt_BR", "es_ES" }));
        for (const auto &language : languages) {
            if (language.first == QLatin1String("de"))
                QCOMPARE(language.second, QStringLiteral("Deutsch (Deutschland)"));
            if (language.first == QLatin1String("pt_BR"))
                QCOMPARE(language.second, QStringLiteral("português (Brasil)"));
        }
        for (qsizetype i = 1; i < languages.size(); ++i)
            QVERIFY(QString::localeAwareCompare(languages.at(i - 1).second, languages.at(i).second) <= 0);
        QVERIFY(availableLanguages(QStringLiteral("nothing")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
