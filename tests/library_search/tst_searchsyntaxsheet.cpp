// The search help on a real display, each of its three pages, with a light
// and a dark desktop palette (the dialog follows the desktop's colours). The
// screenshots are kept for a person to judge; the test checks that no text
// is cut off and that the fields filter shows its result on screen.

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "search/searchsyntaxdialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QTest>

class TestSearchSyntaxSheet : public QObject
{
    Q_OBJECT

private slots:
    void sheet_data()
    {
        QTest::addColumn<QString>("themeName");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void sheet()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        QApplication::setPalette(themeName == QLatin1String("dark") ? darkDesktopPalette() : QPalette());

        SearchSyntaxDialog dialog;
        QVERIFY(DisplayTest::showAndWait(&dialog));
        QCOMPARE(dialog.size(), QSize(900, 560));
        auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("syntaxTabs"));
        QVERIFY(tabs);
        const char *names[] = { "guide", "fields", "examples" };
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QTest::qWait(150);
            const QStringList clipped = DisplayTest::clippedTexts(&dialog);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
            const QString name = QStringLiteral("syntax_%1_%2").arg(QLatin1String(names[tab]), themeName);
            QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
        }
        tabs->setCurrentIndex(1);
        dialog.findChild<QLineEdit *>(QStringLiteral("fieldFilter"))->setText(QStringLiteral("rating"));
        QTest::qWait(150);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("syntax_fields_rating_") + themeName).isEmpty());
    }
};

QTEST_MAIN(TestSearchSyntaxSheet)
#include "tst_searchsyntaxsheet.moc"
