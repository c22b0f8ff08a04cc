/*
 * Tests the viewer's options dialog from the outside: values go in through the ini file, the
 * controls or the dialog's own methods, and come out as shown values, emitted signals and file
 * contents. The table-driven test takes one key at a time through restore, display and Save. The
 * other tests cover when a change reaches the file: at once, on Save, or not at all after Cancel.
 * The theme manager is shared by the whole process, so a known theme is set before each test, and
 * the last test detaches the manager from its local objects.
 */
#include "optionsdialogtestsupport.h"

#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/appearancetabwidget.h"
#include "gui/themes/themeeditordialog.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"
#include "support/modalanswer.h"
#include "util/translations.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTreeWidget>

using OptionsDialogTest::Fixture;

// Qt Test finds the slots by name: initTestCase() and cleanupTestCase() run once around the whole
// set, init() before each test function and each data row, and keys_data() supplies the rows for
// keys().
class TestViewerOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void keys_data();
    void keys();
    void sectionsAndLayout();
    void languageItems();
    void clearThenCancel();
    void chooseThenCancel();
    void chooseThenSave();
    void themeChangeRecoloursDefaultOnly();
    void setFiltersNeutralDoesNothing();
    void setFilters();
    void resetImageConfig();
    void filterAmountsAreNonTracking();
    void gammaStartsAtOne();
    void circularDisablesRing();
    void immediateImageOptions();
    void restoreDoesNotAnnounceScaling();
    void saveAnnounces();
    void cancelRestores();
    void softwareFlowDisablesFlowPage();
    void backgroundGroupSeam();
    void appearanceSection();

private:
    // Beside the test program, where the translation lookup finds the files that initTestCase()
    // writes.
    QString languagesFolder() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/languages"); }
    // Reads the control that stands for a key and returns its state in the type the rows of
    // keys_data() expect.
    QVariant shown(const Fixture &fixture, const QString &key) const;

    Tessary::Theme lightTheme;
};

namespace {

// Two different greys, so that a swatch following a theme change can be told from one that stayed
// put.
const QColor lightDefault(0x40, 0x40, 0x40);
const QColor darkDefault(0x10, 0x10, 0x10);

// The other theme fields keep their default-constructed values; the background is the one these
// tests look at.
Tessary::Theme themeWithBackground(const QColor &color)
{
    Tessary::Theme theme;
    theme.viewer.defaultBackgroundColor = color;
    return theme;
}

// The smallest file the translation lookup takes for a translation.
const QByteArray qmMagic = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");

// Gives the position of the checked button in the list, or -1 if none is checked. The caller's
// order therefore defines the numbers, and it has to match the values stored in the file.
int checkedIndex(const QList<QRadioButton *> &radios)
{
    for (int i = 0; i < radios.size(); ++i) {
        if (radios.at(i)->isChecked())
            return i;
    }
    return -1;
}

} // namespace

void TestViewerOptionsDialog::initTestCase()
{
    OptionsDialogTest::nameTheApplication();
    // Files left by an interrupted run would add languages and upset the counts in
    // languageItems().
    QDir(languagesFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(languagesFolder()));
    // Two translations for the viewer and one for another program. The last must not be offered,
    // which the "it" row and languageItems() check.
    for (const char *name : {"tessary_de.qm", "tessary_pt_BR.qm", "tessarylibrary_it.qm"}) {
        QFile file(languagesFolder() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qmMagic);
    }
    QVERIFY(QDir().mkpath(Tessary::viewerDataFolderPath()));
}

void TestViewerOptionsDialog::cleanupTestCase()
{
    QDir(languagesFolder()).removeRecursively();
}

void TestViewerOptionsDialog::init()
{
    // themeChangeRecoloursDefaultOnly() ends on the dark theme; without this reset the tests after
    // it would see the wrong default colour.
    ThemeManager::instance().setTheme(themeWithBackground(lightDefault));
}

QVariant TestViewerOptionsDialog::shown(const Fixture &f, const QString &key) const
{
    // Maps each yes/no key to the exact text of its check box. A changed label has to be changed
    // here too, or the lookup returns nullptr and the next line dereferences it.
    const QHash<QString, QString> checkBoxes{
            {"SHOW_TIME_IN_INFO", "Show time in current page information label"},
            {"MAG_GLASS_CIRCULAR", "Circular magnifying glass"},
            {"MAG_GLASS_RING", "Draw a ring around the circular magnifying glass"},
            {"MAG_GLASS_EDGE_EASE", "Ease cursor movement toward the edges"},
            {"USE_SOFTWARE_GO_TO_FLOW", "Use software-rendered \"go to flow\" (requires restart)"},
            {"QUICK_NAVI_MODE", "Quick Navigation Mode"},
            {"DISABLE_MOUSE_OVER_GOTO_FLOW", "Disable mouse over activation"},
            {"DO_NOT_TURN_PAGE_ON_SCROLL", "Do not turn page using scroll"},
            {"USE_SINGLE_SCROLL_STEP_TO_TURN_PAGE", "Use single scroll step to turn page"},
            {"DISABLE_SCROLL_ANIMATION", "Disable scroll animations and smooth scrolling"},
            {"ENLARGE_IMAGES", "Enlarge images to fit width/height"},
            {"COVER_IS_SP", "Show covers as single page"},
            {"DOUBLE_PAGE_SHADOW", "Show book fold shadow"}};
    if (checkBoxes.contains(key))
        return f.check(checkBoxes.value(key))->isChecked();
    if (key == QLatin1String("GO_TO_FLOW_SIZE"))
        return f.goToFlowSize()->value();
    if (key == QLatin1String("PATH"))
        return f.path()->text();
    if (key == QLatin1String("UI_LANGUAGE"))
        return f.languages()->currentData();
    if (key == QLatin1String("BACKGROUND_COLOR_10"))
        return f.swatchColor();
    if (key == QLatin1String("MOUSE_MODE")) {
        // Listed in the order of the stored values 0, 1 and 2.
        return checkedIndex({f.radio("Only Back/Forward buttons can turn pages"),
                             f.radio("Use the Left/Right buttons to turn pages."),
                             f.radio("Click the left or right half of the screen to turn pages.")});
    }
    if (key == QLatin1String("ESCAPE_KEY_BEHAVIOR"))
        return checkedIndex({f.radio("Quit the reader"), f.radio("Cancel the active mode")});
    if (key == QLatin1String("SCALING_METHOD"))
        return f.scaling()->currentIndex();
    if (key == QLatin1String("BRIGHTNESS"))
        return f.amount("brightness")->getValue();
    if (key == QLatin1String("CONTRAST"))
        return f.amount("contrast")->getValue();
    if (key == QLatin1String("GAMMA"))
        return f.amount("gamma")->getValue();
    // A key without a branch above ends here, and the marker text shows up in the failed
    // comparison.
    return QStringLiteral("<no control>");
}

// Each row gives a key, the value in the file before opening, the value its control shows and the
// value in the file after Save. Saving without touching a control also shows how odd stored values
// are cleaned up or kept.
void TestViewerOptionsDialog::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored"); // invalid: absent
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QVariant>("saved"); // after restore and Save; invalid: absent

    // An invalid QVariant, which keys() reads as "key not in the file" both before and after.
    const QVariant absent;
    auto row = [](const char *name, const char *key, const QVariant &stored, const QVariant &shownValue,
                  const QVariant &saved) {
        QTest::newRow(name) << QString::fromLatin1(key) << stored << shownValue << saved;
    };

    // The go-to flow size: the height on the slider, the width from it.
    row("flow size default", "GO_TO_FLOW_SIZE", absent, 200, QSize(126, 200));
    // The stored width is ignored: 80 x 125 comes back as 78 x 125. The expected widths agree with
    // 0.63 of the height with the fraction dropped, as 125 gives 78.75 and so 78, and 350 gives
    // 220.5 and so 220.
    row("flow size 125", "GO_TO_FLOW_SIZE", QSize(80, 125), 125, QSize(78, 125));
    row("flow size 350", "GO_TO_FLOW_SIZE", QSize(10, 350), 350, QSize(220, 350));
    // Heights outside the slider's range of 125 to 350 are pulled to the nearer end, so 100
    // becomes 125 and 900 becomes 350, and Save writes the corrected size.
    row("flow size too small", "GO_TO_FLOW_SIZE", QSize(60, 100), 125, QSize(78, 125));
    row("flow size too large", "GO_TO_FLOW_SIZE", QSize(600, 900), 350, QSize(220, 350));
    row("path default", "PATH", absent, QStringLiteral("."), QStringLiteral("."));
    row("path", "PATH", QStringLiteral("/comics/mine"), QStringLiteral("/comics/mine"), QStringLiteral("/comics/mine"));
    // "System default" carries an empty code and is stored as a missing key, not as an empty
    // value.
    row("language default", "UI_LANGUAGE", absent, QString(), absent);
    row("language", "UI_LANGUAGE", QStringLiteral("de"), QStringLiteral("de"), QStringLiteral("de"));
    row("language trimmed", "UI_LANGUAGE", QStringLiteral(" pt_BR "), QStringLiteral("pt_BR"), QStringLiteral("pt_BR"));
    // Codes are matched with their case. "DE" finds no entry, so the combo falls back to the
    // system default and Save removes the key. The next two rows take the same path.
    row("language other case", "UI_LANGUAGE", QStringLiteral("DE"), QString(), absent);
    row("language unknown", "UI_LANGUAGE", QStringLiteral("ja"), QString(), absent);
    row("language of another program", "UI_LANGUAGE", QStringLiteral("it"), QString(), absent);
    row("time default", "SHOW_TIME_IN_INFO", absent, true, true);
    row("time off", "SHOW_TIME_IN_INFO", false, false, false);
    row("circular default", "MAG_GLASS_CIRCULAR", absent, false, false);
    row("circular", "MAG_GLASS_CIRCULAR", true, true, true);
    row("ring default", "MAG_GLASS_RING", absent, true, true);
    row("ring off", "MAG_GLASS_RING", false, false, false);
    row("edge ease default", "MAG_GLASS_EDGE_EASE", absent, true, true);
    row("edge ease off", "MAG_GLASS_EDGE_EASE", false, false, false);
    // Without a stored colour the swatch shows the theme's default, and Save must not write that
    // default, or the background would stop following the theme.
    row("background default", "BACKGROUND_COLOR_10", absent, lightDefault, absent);
    row("background", "BACKGROUND_COLOR_10", QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56),
        QColor(0x12, 0x34, 0x56));
    row("software flow default", "USE_SOFTWARE_GO_TO_FLOW", absent, false, false);
    row("software flow", "USE_SOFTWARE_GO_TO_FLOW", true, true, true);
    row("quick navigation default", "QUICK_NAVI_MODE", absent, false, false);
    row("quick navigation", "QUICK_NAVI_MODE", true, true, true);
    row("mouse over default", "DISABLE_MOUSE_OVER_GOTO_FLOW", absent, false, false);
    row("mouse over", "DISABLE_MOUSE_OVER_GOTO_FLOW", true, true, true);
    row("no page turn default", "DO_NOT_TURN_PAGE_ON_SCROLL", absent, false, false);
    row("no page turn", "DO_NOT_TURN_PAGE_ON_SCROLL", true, true, true);
    row("single step default", "USE_SINGLE_SCROLL_STEP_TO_TURN_PAGE", absent, false, false);
    row("single step", "USE_SINGLE_SCROLL_STEP_TO_TURN_PAGE", true, true, true);
    row("scroll animation default", "DISABLE_SCROLL_ANIMATION", absent, false, false);
    row("scroll animation", "DISABLE_SCROLL_ANIMATION", true, true, true);
    row("mouse mode default", "MOUSE_MODE", absent, 0, 0);
    row("mouse mode 1", "MOUSE_MODE", 1, 1, 1);
    row("mouse mode 2", "MOUSE_MODE", 2, 2, 2);
    // An unknown mode checks none of the three buttons, hence -1; Save then writes 0. The escape
    // key row below differs: an unknown 4 already shows as 0.
    row("mouse mode odd", "MOUSE_MODE", 7, -1, 0);
    row("escape default", "ESCAPE_KEY_BEHAVIOR", absent, 0, 0);
    row("escape cancels", "ESCAPE_KEY_BEHAVIOR", 1, 1, 1);
    row("escape odd", "ESCAPE_KEY_BEHAVIOR", 4, 0, 0);
    row("scaling default", "SCALING_METHOD", absent, 2, 2);
    row("scaling nearest", "SCALING_METHOD", 0, 0, 0);
    row("scaling bicubic", "SCALING_METHOD", 3, 3, 3);
    // Written when clicked, not by Save.
    row("enlarge default", "ENLARGE_IMAGES", absent, true, absent);
    row("enlarge off", "ENLARGE_IMAGES", false, false, false);
    row("covers default", "COVER_IS_SP", absent, true, absent);
    row("covers off", "COVER_IS_SP", false, false, false);
    row("fold shadow default", "DOUBLE_PAGE_SHADOW", absent, false, absent);
    row("fold shadow", "DOUBLE_PAGE_SHADOW", true, true, true);
    // Written as each control reports a change: restoring moves contrast and
    // gamma from where the controls start, brightness stays where it starts.
    row("brightness default", "BRIGHTNESS", absent, 0, absent);
    row("brightness", "BRIGHTNESS", 40, 40, 40);
    row("contrast default", "CONTRAST", absent, 100, 100);
    row("contrast", "CONTRAST", 250, 250, 250);
    row("gamma default", "GAMMA", absent, 100, 100);
    row("gamma", "GAMMA", 180, 180, 180);
    // The gamma control cannot go below 1. The stored 0 is raised to 1, where the control already
    // stands, so no change is reported and the file keeps its 0.
    row("gamma zero", "GAMMA", 0, 1, 0);
}

void TestViewerOptionsDialog::keys()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, shown);
    QFETCH(QVariant, saved);

    Fixture f;
    // An absent value is left out of the map; inserting an invalid QVariant would create the key.
    QVariantMap before;
    if (stored.isValid())
        before.insert(key, stored);
    f.open(before);

    // The fetched variable "shown" hides the method of the same name, hence the explicit this.
    const QVariant actual = this->shown(f, key);
    QCOMPARE(actual, shown);

    // Saves with the controls untouched, so what reaches the file is what restoring made of the
    // stored value.
    f.button(QStringLiteral("Save"))->click();
    QCOMPARE(f.onDiskContains(key), saved.isValid());
    if (saved.isValid()) {
        // An ini file gives simple values back as text, so numbers and booleans are compared as
        // strings, true against "true". A QSize has no string form: toString() would be empty on
        // both sides and let a wrong size pass, so it needs its own branch.
        if (saved.typeId() == QMetaType::QColor)
            QCOMPARE(f.onDisk(key).value<QColor>(), saved.value<QColor>());
        else if (saved.typeId() == QMetaType::QSize)
            QCOMPARE(f.onDisk(key).toSize(), saved.toSize());
        else
            QCOMPARE(f.onDisk(key).toString(), saved.toString());
    }
}

void TestViewerOptionsDialog::sectionsAndLayout()
{
    Fixture f;
    f.open();
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Options"));
    QVERIFY(f.dialog->isModal());
    QListWidget *list = f.sections()->sectionList();
    QStringList titles;
    for (int i = 0; i < list->count(); ++i)
        titles << list->item(i)->text();
    QCOMPARE(titles, (QStringList{"General", "Page Flow", "Image adjustment", "Appearance", "Shortcuts"}));
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(f.dialog->findChildren<QLabel *>().size() > 0);
    QVERIFY(f.byText<QLabel>(QStringLiteral("Restart is needed")));
    // As the default button, Cancel is what Enter triggers, so a stray key press does not save.
    QVERIFY(f.button(QStringLiteral("Cancel"))->isDefault());

    // The Escape key group sits on the shortcuts page, above its stretch.
    QWidget *shortcuts = f.sections()->pages()->widget(4);
    auto *layout = qobject_cast<QBoxLayout *>(shortcuts->layout());
    QVERIFY(layout);
    QCOMPARE(layout->count(), 3);
    auto *escape = qobject_cast<QGroupBox *>(layout->itemAt(1)->widget());
    QVERIFY(escape);
    QCOMPARE(escape->title(), QStringLiteral("Escape key"));
    QVERIFY(layout->itemAt(2)->spacerItem());
    QCOMPARE(f.radio("Quit the reader")->toolTip(), QStringLiteral("Escape closes the reader, even while a mode is active."));
    QCOMPARE(f.radio("Cancel the active mode")->toolTip(),
             QStringLiteral("Escape cancels the first of these that is active:\n\n1. Magnifying glass\n2. Dictionary\n"
                            "3. Go to page bar\n4. Fullscreen\n\nIf none is active, Escape does nothing."));
    QVERIFY(f.button(QStringLiteral("Edit shortcuts")));

    QCOMPARE(f.scaling()->count(), 4);
    QCOMPARE(f.scaling()->itemText(0), QStringLiteral("Nearest (fast, low quality)"));
    QCOMPARE(f.scaling()->itemText(3), QStringLiteral("Bicubic"));
    QCOMPARE(f.goToFlowSize()->pageStep(), 5);
    // The dialog is not shown in this test, so isVisible() would be false for every widget.
    // isHidden() is true only for a widget that was itself hidden.
    QVERIFY(f.flowPage()->vSyncCheck->isHidden());
}

void TestViewerOptionsDialog::languageItems()
{
    Fixture f;
    f.open();
    QComboBox *combo = f.languages();
    QCOMPARE(combo->itemText(0), QStringLiteral("System default"));
    QCOMPARE(combo->itemData(0).toString(), QString());
    // Each pair holds the code first and the display name second. Of the three files written in
    // initTestCase() two belong to "tessary", and the system default makes the third combo entry.
    const QList<QPair<QString, QString>> languages = availableLanguages(QStringLiteral("tessary"));
    QCOMPARE(languages.size(), 2);
    QCOMPARE(combo->count(), 3);
    for (int i = 0; i < languages.size(); ++i) {
        // Entries are shifted by one, as index 0 is the system default. The name "Deutsch
        // (Deutschland)" with code "de" reads "Deutsch (Deutschland) (de)".
        QCOMPARE(combo->itemText(i + 1), QStringLiteral("%1 (%2)").arg(languages.at(i).second, languages.at(i).first));
        QCOMPARE(combo->itemData(i + 1).toString(), languages.at(i).first);
    }
    // findText() gives -1 for a missing text and 0 would be the system default, so a real language
    // has to be above 0.
    QVERIFY(combo->findText(QStringLiteral("Deutsch (Deutschland) (de)")) > 0);
}

// Clearing takes effect at once: the key leaves the file and changedOptions is emitted without
// Save. Cancel reloads from a file that no longer has the red, so the default stays.
void TestViewerOptionsDialog::clearThenCancel()
{
    Fixture f;
    f.open({{"BACKGROUND_COLOR_10", QColor(Qt::red)}});
    QCOMPARE(f.swatchColor(), QColor(Qt::red));
    QSignalSpy changed(f.dialog.get(), &Tessary::OptionsDialog::changedOptions);
    f.dialog->clearBackgroundColor();
    QVERIFY(!f.onDiskContains("BACKGROUND_COLOR_10"));
    QCOMPARE(f.swatchColor(), lightDefault);
    QCOMPARE(changed.size(), 1);
    f.button(QStringLiteral("Cancel"))->click();
    QVERIFY(!f.onDiskContains("BACKGROUND_COLOR_10"));
    QCOMPARE(f.swatchColor(), lightDefault);
}

// Choosing, unlike clearing, is held back until Save: the swatch turns green while the file still
// says red, and Cancel reloads the red.
void TestViewerOptionsDialog::chooseThenCancel()
{
    Fixture f;
    f.open({{"BACKGROUND_COLOR_10", QColor(Qt::red)}});
    ModalAnswer::Scope answers;
    // Registered before the chooser opens, since the checks right after showColorDialog() rely on
    // it having been answered by then.
    answers.when<QColorDialog>([](QColorDialog *chooser) {
        chooser->setCurrentColor(QColor(Qt::green));
        chooser->accept();
    });
    f.dialog->showColorDialog();
    QCOMPARE(f.swatchColor(), QColor(Qt::green));
    QCOMPARE(f.onDisk("BACKGROUND_COLOR_10").value<QColor>(), QColor(Qt::red));
    f.button(QStringLiteral("Cancel"))->click();
    QCOMPARE(f.swatchColor(), QColor(Qt::red));
    QCOMPARE(f.onDisk("BACKGROUND_COLOR_10").value<QColor>(), QColor(Qt::red));

    // A cancelled chooser changes nothing.
    answers.when<QColorDialog>([](QColorDialog *chooser) {
        chooser->setCurrentColor(QColor(Qt::blue));
        chooser->reject();
    });
    // Blue was set in the chooser but rejected, so the swatch must still show the red that Cancel
    // brought back.
    f.dialog->showColorDialog();
    QCOMPARE(f.swatchColor(), QColor(Qt::red));
}

// The counterpart of chooseThenCancel(): the key is absent at first, and Save is what writes the
// chosen green.
void TestViewerOptionsDialog::chooseThenSave()
{
    Fixture f;
    f.open();
    ModalAnswer::Scope answers;
    answers.when<QColorDialog>([](QColorDialog *chooser) {
        chooser->setCurrentColor(QColor(Qt::green));
        chooser->accept();
    });
    f.dialog->showColorDialog();
    f.button(QStringLiteral("Save"))->click();
    QCOMPARE(f.onDisk("BACKGROUND_COLOR_10").value<QColor>(), QColor(Qt::green));
}

// The swatch follows the theme while no colour is chosen. A chosen colour holds against theme
// changes, even unsaved, until it is cleared.
void TestViewerOptionsDialog::themeChangeRecoloursDefaultOnly()
{
    Fixture f;
    f.open();
    QCOMPARE(f.swatchColor(), lightDefault);
    ThemeManager::instance().setTheme(themeWithBackground(darkDefault));
    QCOMPARE(f.swatchColor(), darkDefault);

    ModalAnswer::Scope answers;
    answers.when<QColorDialog>([](QColorDialog *chooser) {
        chooser->setCurrentColor(QColor(Qt::yellow));
        chooser->accept();
    });
    f.dialog->showColorDialog();
    // The theme's default goes back from dark to light here. The swatch must show neither grey,
    // only the yellow chosen before.
    ThemeManager::instance().setTheme(themeWithBackground(lightDefault));
    QCOMPARE(f.swatchColor(), QColor(Qt::yellow));

    // Back to the default: it follows the theme again.
    f.dialog->clearBackgroundColor();
    ThemeManager::instance().setTheme(themeWithBackground(darkDefault));
    QCOMPARE(f.swatchColor(), darkDefault);
}

void TestViewerOptionsDialog::setFiltersNeutralDoesNothing()
{
    Fixture f;
    f.open();
    // Opening the dialog has already written contrast and gamma, as the default rows of
    // keys_data() show. The keys are removed so that a write by setFilters() would be noticed.
    f.settings->remove("BRIGHTNESS");
    f.settings->remove("CONTRAST");
    f.settings->remove("GAMMA");
    QSignalSpy filters(f.dialog.get(), &Tessary::OptionsDialog::changedFilters);
    // -1 asks for the neutral value: 0 for brightness, 100 for contrast and 100 for gamma. The
    // controls already stand there, so nothing is reported or written.
    f.dialog->setFilters(-1, -1, -1);
    QCOMPARE(filters.size(), 0);
    QVERIFY(!f.onDiskContains("BRIGHTNESS"));
    QVERIFY(!f.onDiskContains("CONTRAST"));
    QVERIFY(!f.onDiskContains("GAMMA"));
    // The neutral values spelled out lead to the same result as -1.
    f.dialog->setFilters(0, 100, 100);
    QCOMPARE(filters.size(), 0);
}

void TestViewerOptionsDialog::setFilters()
{
    Fixture f;
    f.open();
    QSignalSpy filters(f.dialog.get(), &Tessary::OptionsDialog::changedFilters);
    // One signal comes per control that moves, with all three current values. Brightness moves
    // first, giving 30, 100, 100, then gamma, giving 30, 100, 150. Contrast is already at its
    // neutral 100 and stays silent.
    f.dialog->setFilters(30, -1, 150);
    QCOMPARE(filters.size(), 2);
    QCOMPARE(filters.at(0), (QVariantList{30, 100, 100}));
    QCOMPARE(filters.at(1), (QVariantList{30, 100, 150}));
    QCOMPARE(f.onDisk("BRIGHTNESS").toInt(), 30);
    QCOMPARE(f.onDisk("GAMMA").toInt(), 150);
    // -1 does not mean "leave as it is": brightness returns from 30 to 0, contrast goes from 100
    // to 80 and gamma from 150 to 100. These three signals on top of the first two make five.
    f.dialog->setFilters(-1, 80, -1);
    QCOMPARE(filters.size(), 5);
    QCOMPARE(filters.last(), (QVariantList{0, 80, 100}));
}

void TestViewerOptionsDialog::resetImageConfig()
{
    Fixture f;
    // Gamma is not stored and so stands at 100, which is why the reset below moves just two
    // controls.
    f.open({{"BRIGHTNESS", 10}, {"CONTRAST", 120}});
    QSignalSpy filters(f.dialog.get(), &Tessary::OptionsDialog::changedFilters);
    QPushButton *reset = f.button(QStringLiteral("Reset"));
    QVERIFY(reset);
    // "pressed", not "clicked": the press alone resets.
    emit reset->pressed();
    // Brightness going from 10 to 0 gives the first signal, with contrast still at 120. Contrast
    // going to 100 gives the second. Gamma does not move, and the third is sent by the reset
    // itself.
    QCOMPARE(filters.size(), 3);
    QCOMPARE(filters.at(0), (QVariantList{0, 120, 100}));
    QCOMPARE(filters.at(1), (QVariantList{0, 100, 100}));
    QCOMPARE(filters.at(2), (QVariantList{0, 100, 100}));
    QCOMPARE(f.onDisk("BRIGHTNESS").toInt(), 0);
    QCOMPARE(f.onDisk("CONTRAST").toInt(), 100);
    QCOMPARE(f.onDisk("GAMMA").toInt(), 100);

    filters.clear();
    // With the controls already neutral, just the reset's own signal is left.
    emit reset->pressed();
    QCOMPARE(filters.size(), 1);
}

// Dragging must not flood the viewer with filter changes: the value is reported and written once,
// when the slider is let go.
void TestViewerOptionsDialog::filterAmountsAreNonTracking()
{
    Fixture f;
    f.open();
    QSignalSpy filters(f.dialog.get(), &Tessary::OptionsDialog::changedFilters);
    QSlider *slider = f.amount("contrast")->slider();
    // Marks the slider as held. With tracking off, moving the position then leaves its value alone
    // until release.
    slider->setSliderDown(true);
    slider->setSliderPosition(150);
    slider->setSliderPosition(160);
    QCOMPARE(filters.size(), 0);
    // The 100 was written when the dialog was opened; neither 150 nor 160 has reached the file.
    QCOMPARE(f.onDisk("CONTRAST").toInt(), 100);
    // Letting go turns the last position into the value, so 160 is reported and the 150 on the way
    // is not.
    slider->setSliderDown(false);
    QCOMPARE(filters.size(), 1);
    QCOMPARE(filters.at(0), (QVariantList{0, 160, 100}));
    QCOMPARE(f.onDisk("CONTRAST").toInt(), 160);

    // A spin box step is a finished change and is reported straight away, from 0 to 5.
    f.amount("brightness")->spinBox()->stepBy(5);
    QCOMPARE(filters.size(), 2);
    QCOMPARE(f.onDisk("BRIGHTNESS").toInt(), 5);
}

void TestViewerOptionsDialog::gammaStartsAtOne()
{
    Fixture f;
    f.open();
    QCOMPARE(f.amount("gamma")->spinBox()->minimum(), 1);
    QCOMPARE(f.amount("gamma")->slider()->minimum(), 1);
    QCOMPARE(f.amount("gamma")->spinBox()->maximum(), 250);
    QCOMPARE(f.amount("contrast")->spinBox()->minimum(), 0);
    QCOMPARE(f.amount("contrast")->spinBox()->maximum(), 250);
    QCOMPARE(f.amount("brightness")->spinBox()->maximum(), 100);
    // Here gamma stands at 100, so the 0, raised to 1, is a real change and 1 is written. In the
    // "gamma zero" row the control was already at 1 and the file kept its 0.
    f.dialog->setFilters(-1, -1, 0);
    QCOMPARE(f.amount("gamma")->getValue(), 1);
    QCOMPARE(f.onDisk("GAMMA").toInt(), 1);
}

// The ring option depends on the circular glass. Turning the glass off disables the ring box but
// keeps its check mark, so the user's choice survives for when the glass is circular again.
void TestViewerOptionsDialog::circularDisablesRing()
{
    Fixture f;
    f.open({{"MAG_GLASS_CIRCULAR", true}, {"MAG_GLASS_RING", true}});
    QCheckBox *circular = f.check(QStringLiteral("Circular magnifying glass"));
    QCheckBox *ring = f.check(QStringLiteral("Draw a ring around the circular magnifying glass"));
    QVERIFY(ring->isEnabled());
    // The box was restored as checked, so this click clears it.
    circular->click();
    QVERIFY(!ring->isEnabled());
    QVERIFY(ring->isChecked());
    // A disabled box is still saved with its own state, here true.
    f.button(QStringLiteral("Save"))->click();
    QCOMPARE(f.onDisk("MAG_GLASS_CIRCULAR").toBool(), false);
    QCOMPARE(f.onDisk("MAG_GLASS_RING").toBool(), true);

    // Restored unchecked: the ring starts disabled.
    f.dialog->restoreOptions(f.settings.get());
    QVERIFY(!ring->isEnabled());
}

// These options skip Save: each change goes to the file and is announced by changedImageOptions,
// while optionsChanged stays silent.
void TestViewerOptionsDialog::immediateImageOptions()
{
    Fixture f;
    f.open();
    QSignalSpy image(f.dialog.get(), &Tessary::OptionsDialog::changedImageOptions);
    QSignalSpy options(f.dialog.get(), &TessaryOptionsDialog::optionsChanged);

    // A click flips the default, so enlarging and single covers go from on to off and the fold
    // shadow from off to on. Scaling moves from its default 2 to 3, as setting the current index
    // again would send nothing.
    f.check(QStringLiteral("Enlarge images to fit width/height"))->click();
    QCOMPARE(image.size(), 1);
    QCOMPARE(f.onDisk("ENLARGE_IMAGES").toBool(), false);
    f.check(QStringLiteral("Show covers as single page"))->click();
    QCOMPARE(image.size(), 2);
    QCOMPARE(f.onDisk("COVER_IS_SP").toBool(), false);
    f.check(QStringLiteral("Show book fold shadow"))->click();
    QCOMPARE(image.size(), 3);
    QCOMPARE(f.onDisk("DOUBLE_PAGE_SHADOW").toBool(), true);
    f.scaling()->setCurrentIndex(3);
    QCOMPARE(image.size(), 4);
    QCOMPARE(f.onDisk("SCALING_METHOD").toInt(), 3);
    QCOMPARE(options.size(), 0);

    // Written already: Cancel does not take them back.
    f.button(QStringLiteral("Cancel"))->click();
    QCOMPARE(f.onDisk("ENLARGE_IMAGES").toBool(), false);
    QCOMPARE(f.scaling()->currentIndex(), 3);
}

void TestViewerOptionsDialog::restoreDoesNotAnnounceScaling()
{
    Fixture f;
    f.open();
    // Differs from the default 2 that open() restored, so the combo's index really changes during
    // the restore. That change must not be taken for a user's choice and announced.
    f.settings->setValue("SCALING_METHOD", 1);
    QSignalSpy image(f.dialog.get(), &Tessary::OptionsDialog::changedImageOptions);
    f.dialog->restoreOptions(f.settings.get());
    QCOMPARE(f.scaling()->currentIndex(), 1);
    QCOMPARE(image.size(), 0);
}

void TestViewerOptionsDialog::saveAnnounces()
{
    Fixture f;
    f.open();
    // Shown first, as otherwise the closing check would pass for a dialog that had not been
    // visible at all.
    f.dialog->show();
    QList<QByteArray> order;
    // Both handlers append to one list, which records the order between two different signals;
    // separate spies would give just the counts.
    connect(f.dialog.get(), &Tessary::OptionsDialog::changedImageOptions, this, [&] { order << "image"; });
    connect(f.dialog.get(), &TessaryOptionsDialog::optionsChanged, this, [&] { order << "options"; });
    f.button(QStringLiteral("Save"))->click();
    QCOMPARE(order, (QList<QByteArray>{"image", "options"}));
    QVERIFY(!f.dialog->isVisible());
}

// Edits that wait for Save are undone by Cancel, which reloads the controls from the stored
// settings. Keys missing there go back to their defaults, so the flow size returns from 300 to 200
// and the language to the first entry.
void TestViewerOptionsDialog::cancelRestores()
{
    Fixture f;
    f.open({{"PATH", "/comics"}, {"QUICK_NAVI_MODE", false}});
    f.path()->setText(QStringLiteral("/elsewhere"));
    f.check(QStringLiteral("Quick Navigation Mode"))->click();
    f.goToFlowSize()->setValue(300);
    f.languages()->setCurrentIndex(1);
    f.radio(QStringLiteral("Cancel the active mode"))->click();
    f.button(QStringLiteral("Cancel"))->click();
    QCOMPARE(f.path()->text(), QStringLiteral("/comics"));
    QVERIFY(!f.check(QStringLiteral("Quick Navigation Mode"))->isChecked());
    QCOMPARE(f.goToFlowSize()->value(), 200);
    QCOMPARE(f.languages()->currentIndex(), 0);
    QVERIFY(f.radio(QStringLiteral("Quit the reader"))->isChecked());
    QCOMPARE(f.onDisk("PATH").toString(), QStringLiteral("/comics"));
    // The key was absent before, and showing its default after Cancel must not create it.
    QVERIFY(!f.onDiskContains("ESCAPE_KEY_BEHAVIOR"));
}

void TestViewerOptionsDialog::softwareFlowDisablesFlowPage()
{
    Fixture f;
    f.open();
    QCheckBox *software = f.check(QStringLiteral("Use software-rendered \"go to flow\" (requires restart)"));
    QVERIFY(!software->toolTip().isEmpty());
    QVERIFY(f.flowPage()->isEnabled());
    software->click();
    QVERIFY(!f.flowPage()->isEnabled());
    software->click();
    QVERIFY(f.flowPage()->isEnabled());

    // Opening again replaces the dialog, so the software pointer is dead from here on and the flow
    // page has to be looked up anew. The stored value must disable the page without a click.
    f.open({{"USE_SOFTWARE_GO_TO_FLOW", true}});
    QVERIFY(!f.flowPage()->isEnabled());
}

void TestViewerOptionsDialog::backgroundGroupSeam()
{
    Fixture f;
    f.open();
    // Declared after the fixture and so destroyed before it, together with its remaining child
    // widgets. That is why the group has to be moved off this page at the end.
    QWidget appearancePage;
    auto *layout = new QVBoxLayout(&appearancePage);
    layout->addWidget(new QGroupBox(QStringLiteral("Color scheme")));
    layout->addWidget(new QGroupBox(QStringLiteral("Theme")));
    layout->addStretch();
    // The page holds two groups and a stretch. The new group goes in at index 2, ahead of the
    // stretch, which moves to index 3 and keeps the groups at the top.
    f.dialog->insertBackgroundColorGroup(layout);
    QCOMPARE(layout->count(), 4);
    auto *group = qobject_cast<QGroupBox *>(layout->itemAt(2)->widget());
    QVERIFY(group);
    QCOMPARE(group->title(), QStringLiteral("Background color"));
    QVERIFY(layout->itemAt(3)->spacerItem());
    QVERIFY(group->findChild<QLabel *>(QStringLiteral("backgroundColorSwatch")));
    // Taken out of the dialog before the page goes, as the dialog owns it.
    layout->removeWidget(group);
    group->setParent(f.dialog.get());
}

// Runs the Appearance page with a real theme repository and follows a preview from the theme
// editor through the theme manager to the dialog's swatch. Settings and user themes live in a
// temporary folder, so the user's own files are not touched.
void TestViewerOptionsDialog::appearanceSection()
{
    // The viewer's theme manager as its start-up leaves it.
    QTemporaryDir dir;
    AppearanceConfiguration configuration(dir.filePath(QStringLiteral("appearance.ini")));
    ThemeRepository repository(programBuiltinThemesFolder(), dir.filePath(QStringLiteral("user")),
                               programThemeTargetApp());
    repository.loadBuiltinThemes();
    startThemeManager(&configuration, &repository);
    const QString shownId = ThemeManager::instance().currentTheme().meta.id;
    QVERIFY(shownId.startsWith(QLatin1String("builtin/")));

    {
        Fixture f;
        f.open();
        auto *tab = qobject_cast<AppearanceTabWidget *>(f.sections()->pages()->widget(3));
        QVERIFY(tab);
        // The tab's three groups, the background colour group, the stretch.
        auto *layout = qobject_cast<QBoxLayout *>(tab->layout());
        QCOMPARE(layout->count(), 5);
        auto *background = qobject_cast<QGroupBox *>(layout->itemAt(3)->widget());
        QVERIFY(background);
        QCOMPARE(background->title(), QStringLiteral("Background color"));
        // The dialog is not shown here, so this asks whether the group itself was hidden, not
        // whether it can be seen.
        QVERIFY(!background->isHidden());
        QVERIFY(layout->itemAt(4)->spacerItem());

        // The viewer's own themes, by variant.
        QComboBox *light = nullptr;
        // The combo is recognised by its accessible name, since a combo box has no fixed text to
        // search for.
        for (QComboBox *combo : tab->findChildren<QComboBox *>()) {
            if (combo->accessibleName() == QLatin1String("Light"))
                light = combo;
        }
        QVERIFY(light);
        QStringList lightIds;
        // Collects the expected ids from the repository itself, so built-in themes can be added
        // without changing the test. The first entry must agree as well as the count.
        for (const ThemeListItem &item : repository.availableThemes()) {
            if (item.variant == ThemeVariant::Light)
                lightIds << item.id;
        }
        QVERIFY(!lightIds.isEmpty());
        QCOMPARE(light->count(), lightIds.size());
        QCOMPARE(light->itemData(0).toString(), lightIds.first());

        // The editor opens on the viewer's theme in use, and its preview is
        // the viewer's theme: the page background the dialog shows follows.
        QPushButton *open = f.button(QStringLiteral("Open Theme Editor..."));
        QVERIFY(open);
        open->click();
        ThemeEditorDialog *editor = tab->themeEditor();
        QVERIFY(editor);
        // The theme in use is normalized before the comparison, to bring it to the form the editor
        // works on.
        QCOMPARE(editor->workingJson(), normalizeThemeJson(ThemeManager::instance().currentThemeJson()));
        auto *tree = editor->findChild<QTreeWidget *>(QStringLiteral("parameterTree"));
        const QList<QTreeWidgetItem *> found = tree->findItems(QStringLiteral("Default background color"),
                                                               Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        // The flash button acts on the selected parameter, so the background colour has to be
        // current before it is pressed.
        tree->setCurrentItem(found.first());
        QPushButton *flash = editor->findChild<QPushButton *>(QStringLiteral("flashButton"));
        // Pressing applies the flash colour to the running theme at once; both the manager and the
        // swatch are checked before the release.
        emit flash->pressed();
        QCOMPARE(ThemeManager::instance().currentTheme().viewer.defaultBackgroundColor, QColor(250, 0, 250));
        QCOMPARE(f.swatchColor(), QColor(250, 0, 250));
        emit flash->released();
        // The colour may return some time after the release, so this check is repeated while
        // events are processed, until it holds or times out.
        QTRY_VERIFY(ThemeManager::instance().currentTheme().viewer.defaultBackgroundColor != QColor(250, 0, 250));
        QCOMPARE(f.swatchColor(), ThemeManager::instance().currentTheme().viewer.defaultBackgroundColor);
        // Nothing stored by the preview.
        QVERIFY(!QFile::exists(configuration.settingsFilePath()));
        editor->close();
    }
    // The manager outlives this function, while the configuration and repository it was given are
    // locals. It has to drop them before they are destroyed.
    ThemeManager::instance().initialize(nullptr, nullptr);
}

// Provides main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file rather than in a header.
QTEST_MAIN(TestViewerOptionsDialog)
#include "tst_vieweroptionsdialog.moc"
