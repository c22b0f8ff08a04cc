// The seven library dialogs on a real display in the light and the dark
// theme, one screenshot each, kept for a person to judge; the test checks
// that no text is cut off, that the picture sits at the left and that the
// dialog is painted dark in the dark theme. The dark theme is shown as it is
// chosen, on a dark desktop whose palette the dialogs take.

#include "gui_library_widgets/librarywidgetstestsupport.h"

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "library_dialogs/addlibrarydialog.h"
#include "library_dialogs/createlibrarydialog.h"
#include "library_dialogs/exportcomicsinfodialog.h"
#include "library_dialogs/exportlibrarydialog.h"
#include "library_dialogs/importcomicsinfodialog.h"
#include "library_dialogs/importlibrarydialog.h"
#include "library_dialogs/renamelibrarydialog.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <functional>
#include <memory>

using DialogFactory = std::function<QDialog *()>;
Q_DECLARE_METATYPE(DialogFactory)

class TestLibraryDialogsSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeTestSupport::useLibraryApplicationNames(); }

    void dialogs_data()
    {
        QTest::addColumn<QString>("themeName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<DialogFactory>("create");
        const QList<std::pair<QString, DialogFactory>> dialogs {
            { "create", [] { return new CreateLibraryDialog; } },
            { "add", [] { return new AddLibraryDialog; } },
            { "rename", [] { return new RenameLibraryDialog; } },
            { "export_package", [] { return new ExportLibraryDialog; } },
            { "import_package", [] { return new ImportLibraryDialog; } },
            { "export_info", [] { return new ExportComicsInfoDialog; } },
            { "import_info", [] { return new ImportComicsInfoDialog; } },
        };
        for (const QString &theme : { QStringLiteral("light"), QStringLiteral("dark") }) {
            for (const auto &[name, factory] : dialogs)
                QTest::newRow(qPrintable(theme + QLatin1Char(' ') + name)) << theme << name << factory;
        }
    }

    void dialogs()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        QFETCH(QString, name);
        QFETCH(DialogFactory, create);
        const bool dark = themeName == QLatin1String("dark");
        useDesktopPaletteFor(themeName);
        LibraryWidgetsTest::useBuiltinTheme(themeName);

        std::unique_ptr<QDialog> dialog(create());
        QVERIFY(DisplayTest::showAndWait(dialog.get()));
        QTest::qWait(100);
        const QStringList clipped = DisplayTest::clippedTexts(dialog.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        // The picture: the left-most label with a pixmap, left of every
        // other widget of the dialog.
        QLabel *picture = nullptr;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->pixmap().isNull())
                picture = label;
        }
        QVERIFY(picture);
        for (QWidget *widget : dialog->findChildren<QWidget *>()) {
            if (widget != picture && widget->isVisible() && widget->parentWidget() == dialog.get())
                QVERIFY2(widget->x() >= picture->geometry().right(), qPrintable(widget->objectName()));
        }
        // The corner below the buttons shows the dialog's own background.
        const QColor background = dialog->grab().toImage().pixelColor(dialog->width() - 3, dialog->height() - 3);
        QCOMPARE(background.lightness() < 128, dark);
        QVERIFY(!DisplayTest::saveScreenshot(name + QLatin1Char('_') + themeName).isEmpty());
    }
};

QTEST_MAIN(TestLibraryDialogsSheet)
#include "tst_librarydialogssheet.moc"
