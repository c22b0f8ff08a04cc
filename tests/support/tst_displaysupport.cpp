// The setup every windowed test stands on, seen from outside the program: a
// themed dialog is shown on the test's own X server, the window manager
// frames it, xdotool finds it by its title, an accessibility client reads its
// names over AT-SPI, and a screenshot of the screen is kept as an artefact.

#include "displaytest.h"

#include "gui/themes/themable.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"
#include "gui/themes/themeresources.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString checkTitle = QStringLiteral("Tessary display check");

QJsonObject builtinTheme(const QString &name)
{
    QFile file(QStringLiteral(":/themes/builtin_") + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A small dialog styled the way the library manager's dialogs are.
class ThemedDialog : public QDialog, public Themable
{
public:
    ThemedDialog()
    {
        setWindowTitle(checkTitle);
        m_title = new QLabel(QStringLiteral("Display check"));
        m_check = new QCheckBox(QStringLiteral("Remember this choice"));
        m_button = new QPushButton(QStringLiteral("Connect"));
        m_button->setAccessibleName(QStringLiteral("Connect to the library"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_title);
        layout->addWidget(m_check);
        layout->addWidget(m_button);
        resize(360, 180);
        initTheme(this);
    }

protected:
    void applyTheme(const Theme &current) override
    {
        setStyleSheet(current.metadataScraperDialog.dialogStyleSheet);
        m_title->setStyleSheet(current.metadataScraperDialog.titleTextStyleSheet);
        m_check->setStyleSheet(current.metadataScraperDialog.checkBoxStyleSheet);
        m_button->setStyleSheet(current.metadataScraperDialog.dialogButtonStyleSheet);
    }

private:
    QLabel *m_title = nullptr;
    QCheckBox *m_check = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace

class TestDisplaySupport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
        QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
        initThemeResources();
    }

    void themedWindowSeenFromOutside()
    {
        QCOMPARE(DisplayTest::windowManagerName(), QStringLiteral("Openbox"));

        const QJsonObject json = builtinTheme(QStringLiteral("dark"));
        QVERIFY(!json.isEmpty());
        ThemeManager::instance().setTheme(themeFromJson(json));
        const QColor background = themeParamsFromJson(json).metadataScraperDialog.dialogBackgroundColor;
        QVERIFY(background.isValid());

        ThemedDialog dialog;
        QVERIFY(DisplayTest::showAndWait(&dialog));

        const QStringList windows = DisplayTest::findWindowsByTitle(checkTitle);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first().toULongLong(), quint64(dialog.winId()));

        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(checkTitle, &error);
        QVERIFY2(!tree.isEmpty(), qPrintable(error));
        QCOMPARE(tree.first().name, checkTitle);
        bool buttonFound = false;
        for (const DisplayTest::AccessibleNode &node : tree) {
            if (node.role == QLatin1String("push button") && node.name == QLatin1String("Connect to the library"))
                buttonFound = true;
        }
        QVERIFY2(buttonFound, "the button's accessible name is not in the tree");

        // The dialog's client area shows the theme's colour, inside the frame
        // the window manager drew around it. The X server shows both a little
        // after the window is active, later on a loaded machine.
        const QMargins frame = DisplayTest::frameExtents(dialog.winId());
        QVERIFY(frame.top() > 0);
        const QPoint inside = dialog.mapToGlobal(QPoint(dialog.width() - 4, dialog.height() - 4));
        const QPoint onFrame = dialog.mapToGlobal(QPoint(dialog.width() / 2, -frame.top() / 2 - 1));
        const auto painted = [&] {
            const QImage screen = DisplayTest::grabScreen();
            return screen.pixelColor(inside).rgb() == background.rgb() &&
                   screen.pixelColor(onFrame).rgb() != background.rgb();
        };
        QTRY_VERIFY_WITH_TIMEOUT(painted(), 10000);

        const QString shot = DisplayTest::saveScreenshot(QStringLiteral("themed-dialog"));
        QVERIFY(!shot.isEmpty());
        const QImage screen(shot);
        QCOMPARE(screen.size(), QSize(1600, 1000));
        QCOMPARE(screen.pixelColor(inside).rgb(), background.rgb());
        QVERIFY(screen.pixelColor(onFrame).rgb() != background.rgb());
    }
};

QTEST_MAIN(TestDisplaySupport)
#include "tst_displaysupport.moc"
