/*
 * Checks that the options dialog and its flow page keep the controls, the settings file and the
 * optionsChanged signal in step. A test typically passes an ini file to restoreOptions, moves a
 * control and compares what is shown with what is stored. The eleven flow parameters have one
 * fixed order, shared by parameterKeys, parameterControls and the Values lists, so whole lists are
 * compared by position. The dialog writes to the QSettings object the test owns, so values can be
 * read back at once, and the settings are declared before the dialog so that they outlive it.
 */
#include "gui/flow/preset.h"
#include "gui/options/tessary3dflowconfigwidget.h"
#include "gui/options/tessaryoptionsdialog.h"
#include "gui/widgets/tessaryspinsliderwidget.h"
#include "support/windowwait.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

// The flow settings of the options dialogs: written the moment a control
// moves, read back by restoreOptions, with the look's number stored last.
class TestOptionsDialogBase : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and before each of its data rows.
    void init();
    void restore_data();
    void restore();
    void movedParameterStoresCustom();
    void presetStoresItsNumberLast_data();
    void presetStoresItsNumberLast();
    void switchingLooksLeavesTheChosenOne();
    void cancelKeepsFlowValues();
    void vSyncWithoutOptionsChanged();
    void performanceSlider();
    void setValues_data();
    void setValues();
    void advancedSettingsToggle();
    void returnActivatesCancel();
    void saveAndEditShortcuts();
    void controlsBeforeRestoreWriteNothing();

private:
    // Deleted with the test object, along with the ini files inside.
    QTemporaryDir dir;
    QString iniPath;
};

namespace {

// Reaches the members the subclasses use.
class Dialog : public TessaryOptionsDialog
{
public:
    Dialog() : TessaryOptionsDialog(nullptr) { }
    using TessaryOptionsDialog::cancelButton;
    using TessaryOptionsDialog::flowConfig;
    using TessaryOptionsDialog::saveButton;
    using TessaryOptionsDialog::shortcutsPage;
};

// The position here is the parameter's index throughout: 2 is COVER_DISTANCE, 4 is ZOOM_LEVEL, 7
// is COVER_ROTATION. A new key needs a control at the same place in parameterControls() and a
// number in each Values list.
const QStringList parameterKeys{"X_ROTATION",     "Y_POSITION",     "COVER_DISTANCE", "CENTRAL_DISTANCE",
                                "ZOOM_LEVEL",     "Y_COVER_OFFSET", "Z_COVER_OFFSET", "COVER_ROTATION",
                                "FADE_OUT_DIST",  "LIGHT_STRENGTH", "MAX_ANGLE"};

using Values = QList<int>;
const Values classicValues{0, -20, 18, 100, -7, 0, 10, 40, 2, 3, 30};
const Values stripeValues{0, -20, 110, 20, -7, 0, 1, 0, 6, 4, 30};
// Differs from classic at index 7 alone, the cover rotation: 0 instead of 40.
const Values overlappedValues{0, -20, 18, 100, -7, 0, 10, 0, 2, 3, 30};
const Values modernValues{15, 0, 18, 100, -8, 0, 10, 50, 3, 3, 20};
// Differs from classic at index 5 (10, not 0), 7 (50, not 40) and 10 (5, not 30).
const Values rouletteValues{0, -20, 18, 100, -7, 10, 10, 50, 2, 3, 5};

QList<TessarySpinSliderWidget *> parameterControls(Tessary3DFlowConfigWidget *page)
{
    // Has to follow parameterKeys entry for entry, or a control would be compared with another
    // one's key.
    return {page->xRotation,    page->yPosition,    page->coverDistance, page->centralDistance,
            page->zoomLevel,    page->yCoverOffset, page->zCoverOffset,  page->coverRotation,
            page->fadeOutDist,  page->lightStrength, page->maxAngle};
}

// The position is the number stored under FLOW_TYPE_GL, from 0 for classic to 4 for roulette. The
// custom setting, 5, has no button.
QList<QRadioButton *> looks(Tessary3DFlowConfigWidget *page)
{
    return {page->radioClassic, page->radioStripe, page->radioOverlapped, page->radioModern, page->radioRoulette};
}

// Read from the controls, so it can differ from storedValues() when a stored number lies outside a
// control's range.
Values shownValues(Tessary3DFlowConfigWidget *page)
{
    Values values;
    for (TessarySpinSliderWidget *control : parameterControls(page))
        values.append(control->getValue());
    return values;
}

Values storedValues(const QSettings &settings)
{
    Values values;
    // 9999 stands for a missing key, so that it is not mistaken for a stored 0. No control reaches
    // it: the widest range ends at 360.
    for (const QString &key : parameterKeys)
        values.append(settings.contains(key) ? settings.value(key).toInt() : 9999);
    return values;
}

int checkedLook(Tessary3DFlowConfigWidget *page)
{
    const QList<QRadioButton *> radios = looks(page);
    for (int i = 0; i < radios.size(); ++i) {
        if (radios.at(i)->isChecked())
            return i;
    }
    return -1;
}

// A string, so it equals none of the numbers storedKey() returns for a key that exists.
QVariant absent()
{
    return QStringLiteral("<absent>");
}

// Converts to int, so text that is not a number reads as 0, just like a stored 0.
QVariant storedKey(const QSettings &settings, const QString &key)
{
    return settings.contains(key) ? QVariant(settings.value(key).toInt()) : absent();
}

} // namespace

using Settings = QVariantMap;
Q_DECLARE_METATYPE(Values)

void TestOptionsDialogBase::init()
{
    // The path depends on the function alone, so the data rows of one test share it, and the file
    // left by one row has to go before the next.
    iniPath = dir.filePath(QStringLiteral("%1.ini").arg(QString::fromLatin1(QTest::currentTestFunction())));
    QFile::remove(iniPath);
}

void TestOptionsDialogBase::restore_data()
{
    QTest::addColumn<Settings>("before");
    QTest::addColumn<int>("look"); // checked radio, -1 none
    QTest::addColumn<Values>("shown");
    QTest::addColumn<Values>("stored"); // 9999: absent
    QTest::addColumn<QVariant>("flowType");
    QTest::addColumn<QVariant>("performance");
    QTest::addColumn<QVariant>("vSync");
    QTest::addColumn<bool>("vSyncChecked");

    const Values none(11, 9999);
    // Without FLOW_TYPE_GL the whole classic look is written, zeros included, with look 0 and
    // performance 1.
    QTest::newRow("first run") << Settings{} << 0 << classicValues << classicValues << QVariant(0) << QVariant(1)
                               << absent() << false;
    // V_SYNC 2 survives in the file, yet on a first run the box stays unchecked; in the modern row
    // below the same 2 checks it.
    QTest::newRow("first run keeps other keys") << Settings{{"PATH", "/comics"}, {"V_SYNC", 2}} << 0 << classicValues
                                                << classicValues << QVariant(0) << QVariant(1) << QVariant(2) << false;
    QTest::newRow("stripe") << Settings{{"FLOW_TYPE_GL", 1}, {"PERFORMANCE", 2}} << 1 << stripeValues << stripeValues
                            << QVariant(1) << QVariant(2) << absent() << false;
    // With a look stored, a missing PERFORMANCE stays missing; the default 1 belongs to the first
    // run.
    QTest::newRow("overlapped, no performance")
            << Settings{{"FLOW_TYPE_GL", 2}} << 2 << overlappedValues << overlappedValues << QVariant(2) << absent()
            << absent() << false;
    QTest::newRow("modern, V-sync on") << Settings{{"FLOW_TYPE_GL", 3}, {"V_SYNC", 2}, {"PERFORMANCE", 3}} << 3
                                       << modernValues << modernValues << QVariant(3) << QVariant(3) << QVariant(2)
                                       << true;
    // A stored 1 does not count as on: the box stays unchecked and the key is left as it was.
    QTest::newRow("roulette, V-sync odd") << Settings{{"FLOW_TYPE_GL", 4}, {"V_SYNC", 1}} << 4 << rouletteValues
                                          << rouletteValues << QVariant(4) << absent() << QVariant(1) << false;
    QTest::newRow("classic stored") << Settings{{"FLOW_TYPE_GL", 0}, {"PERFORMANCE", 1}} << 0 << classicValues
                                    << classicValues << QVariant(0) << QVariant(1) << absent() << false;
    // 7 is neither a look (0 to 4) nor custom (5), so classic is used and 0 is stored over it.
    QTest::newRow("out of range") << Settings{{"FLOW_TYPE_GL", 7}} << 0 << classicValues << classicValues
                                  << QVariant(0) << absent() << absent() << false;
    // Both texts convert to 0, so the look becomes classic. The 0 for PERFORMANCE comes from
    // storedKey()'s conversion and does not show whether the text was replaced.
    QTest::newRow("not a number") << Settings{{"FLOW_TYPE_GL", "abc"}, {"PERFORMANCE", "x"}} << 0 << classicValues
                                  << classicValues << QVariant(0) << QVariant(0) << absent() << false;

    // With 5 the parameters come from their own keys instead of a preset. Each value lies within
    // its control's range, so shown and stored agree.
    Settings custom{{"FLOW_TYPE_GL", 5}};
    const Values customValues{45, 30, 60, 70, -12, -5, 20, 90, 7, 8, 60};
    for (int i = 0; i < parameterKeys.size(); ++i)
        custom.insert(parameterKeys.at(i), customValues.at(i));
    QTest::newRow("custom") << custom << -1 << customValues << customValues << QVariant(5) << absent() << absent()
                            << false;

    Settings clamped = custom;
    clamped.insert(QStringLiteral("COVER_ROTATION"), 400);
    clamped.insert(QStringLiteral("ZOOM_LEVEL"), 5);
    Values clampedValues = customValues;
    // COVER_ROTATION 400 is cut to 360, the top of 0 to 360, and ZOOM_LEVEL 5 to 0, the top of -20
    // to 0.
    clampedValues[7] = 360;
    clampedValues[4] = 0;
    // A control that does not move (zoom clamped to the 0 it shows) writes
    // nothing; one that moves stores the clamped value.
    Values clampedStored = clampedValues;
    clampedStored[4] = 5;
    QTest::newRow("custom, out of the controls' range")
            << clamped << -1 << clampedValues << clampedStored << QVariant(5) << absent() << absent() << false;

    // Missing keys read as 0 and a control already at 0 writes nothing.
    Values partialShown(11, 0);
    // Index 0 is X_ROTATION, the one key given; the other ten show 0 and stay absent.
    partialShown[0] = 45;
    Values partialStored = none;
    partialStored[0] = 45;
    QTest::newRow("custom, one key") << Settings{{"FLOW_TYPE_GL", 5}, {"X_ROTATION", 45}} << -1 << partialShown
                                     << partialStored << QVariant(5) << absent() << absent() << false;
}

void TestOptionsDialogBase::restore()
{
    QFETCH(Settings, before);
    QFETCH(int, look);
    QFETCH(Values, shown);
    QFETCH(Values, stored);
    QFETCH(QVariant, flowType);
    QFETCH(QVariant, performance);
    QFETCH(QVariant, vSync);
    QFETCH(bool, vSyncChecked);

    QSettings settings(iniPath, QSettings::IniFormat);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        settings.setValue(it.key(), it.value());

    Dialog dialog;
    dialog.restoreOptions(&settings);
    Tessary3DFlowConfigWidget *page = dialog.flowConfig;

    QCOMPARE(checkedLook(page), look);
    QCOMPARE(shownValues(page), shown);
    // Restoring can itself write: a preset fills in its parameters, and a clamped value replaces
    // the stored one if its control moved.
    QCOMPARE(storedValues(settings), stored);
    QCOMPARE(storedKey(settings, QStringLiteral("FLOW_TYPE_GL")), flowType);
    QCOMPARE(storedKey(settings, QStringLiteral("PERFORMANCE")), performance);
    QCOMPARE(storedKey(settings, QStringLiteral("V_SYNC")), vSync);
    QCOMPARE(page->vSyncCheck->isChecked(), vSyncChecked);
    // Filling in the defaults must leave keys of other parts of the program alone.
    if (before.contains(QStringLiteral("PATH")))
        QCOMPARE(settings.value(QStringLiteral("PATH")).toString(), QStringLiteral("/comics"));

    // Restoring again from what was stored changes nothing.
    dialog.restoreOptions(&settings);
    // The controls now start from the restored values rather than from 0. In the clamped row
    // ZOOM_LEVEL still holds 5 and still shows 0.
    QCOMPARE(shownValues(page), shown);
    QCOMPARE(storedValues(settings), stored);
    QCOMPARE(storedKey(settings, QStringLiteral("FLOW_TYPE_GL")), flowType);
}

void TestOptionsDialogBase::movedParameterStoresCustom()
{
    QSettings settings(iniPath, QSettings::IniFormat);
    Dialog dialog;
    // The file is empty, so this is a first run and the test starts from classic.
    dialog.restoreOptions(&settings);
    QSignalSpy changed(&dialog, &TessaryOptionsDialog::optionsChanged);

    dialog.flowConfig->coverDistance->setValue(50);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(settings.value("FLOW_TYPE_GL").toInt(), 5);
    Values expected = classicValues;
    expected[2] = 50;
    QCOMPARE(storedValues(settings), expected);
    // The button stays checked although 5 is stored, so it does not tell which number is in the
    // file.
    QVERIFY(dialog.flowConfig->radioClassic->isChecked());

    // Every control stores its own key.
    const QList<TessarySpinSliderWidget *> controls = parameterControls(dialog.flowConfig);
    for (int i = 0; i < controls.size(); ++i) {
        changed.clear();
        const int low = controls.at(i)->spinBox()->minimum();
        // Picks a value other than the current one, because a control that does not move signals
        // and stores nothing. Zoom at -7 with minimum -20 gets -19; if it were at -19 already, it
        // would get -20.
        const int value = controls.at(i)->getValue() == low + 1 ? low : low + 1;
        controls.at(i)->setValue(value);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(settings.value(parameterKeys.at(i)).toInt(), value);
        QCOMPARE(settings.value("FLOW_TYPE_GL").toInt(), 5);
    }
}

void TestOptionsDialogBase::presetStoresItsNumberLast_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<Values>("values");

    QTest::newRow("classic") << 0 << classicValues;
    QTest::newRow("stripe") << 1 << stripeValues;
    QTest::newRow("overlapped stripe") << 2 << overlappedValues;
    QTest::newRow("modern") << 3 << modernValues;
    QTest::newRow("roulette") << 4 << rouletteValues;
}

void TestOptionsDialogBase::presetStoresItsNumberLast()
{
    QFETCH(int, look);
    QFETCH(Values, values);

    QSettings settings(iniPath, QSettings::IniFormat);
    // Starting from custom leaves no button checked, so the click is a real change for classic
    // too, which a first run would have checked already.
    settings.setValue("FLOW_TYPE_GL", 5);
    Dialog dialog;
    dialog.restoreOptions(&settings);
    QCOMPARE(checkedLook(dialog.flowConfig), -1);

    QSignalSpy changed(&dialog, &TessaryOptionsDialog::optionsChanged);
    looks(dialog.flowConfig).at(look)->click();
    QVERIFY(!changed.isEmpty());
    // Moving a parameter stores 5, so finding the look's number here means it was written after
    // the parameters. Written first, it would have been replaced by 5.
    QCOMPARE(settings.value("FLOW_TYPE_GL").toInt(), look);
    QCOMPARE(storedValues(settings), values);
    QCOMPARE(shownValues(dialog.flowConfig), values);
}

void TestOptionsDialogBase::switchingLooksLeavesTheChosenOne()
{
    QSettings settings(iniPath, QSettings::IniFormat);
    Dialog dialog;
    dialog.restoreOptions(&settings);
    dialog.flowConfig->radioModern->click();
    QCOMPARE(settings.value("FLOW_TYPE_GL").toInt(), 3);
    // This click also unchecks Modern. Neither that change nor the moving parameters may leave 3
    // or 5 behind.
    dialog.flowConfig->radioStripe->click();
    QCOMPARE(settings.value("FLOW_TYPE_GL").toInt(), 1);
    QCOMPARE(storedValues(settings), stripeValues);
}

void TestOptionsDialogBase::cancelKeepsFlowValues()
{
    QSettings settings(iniPath, QSettings::IniFormat);
    Dialog dialog;
    dialog.restoreOptions(&settings);
    dialog.show();
    dialog.flowConfig->maxAngle->setValue(77);
    // Cancel closes the dialog but takes nothing back: the 77 was stored when the control moved.
    dialog.cancelButton->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(settings.value("MAX_ANGLE").toInt(), 77);
    QCOMPARE(settings.value("FLOW_TYPE_GL").toInt(), 5);
    QCOMPARE(dialog.flowConfig->maxAngle->getValue(), 77);
}

void TestOptionsDialogBase::vSyncWithoutOptionsChanged()
{
    QSettings settings(iniPath, QSettings::IniFormat);
    Dialog dialog;
    dialog.restoreOptions(&settings);
    // A first run does not create the key; the first click does.
    QVERIFY(!settings.contains("V_SYNC"));
    QSignalSpy changed(&dialog, &TessaryOptionsDialog::optionsChanged);
    dialog.flowConfig->vSyncCheck->click();
    // Checked is stored as 2, the number restore() expects to read as on, and unchecked as 0.
    QCOMPARE(settings.value("V_SYNC").toInt(), 2);
    dialog.flowConfig->vSyncCheck->click();
    QCOMPARE(settings.value("V_SYNC").toInt(), 0);
    QCOMPARE(changed.size(), 0);
}

void TestOptionsDialogBase::performanceSlider()
{
    QSettings settings(iniPath, QSettings::IniFormat);
    Dialog dialog;
    dialog.restoreOptions(&settings);
    QSlider *slider = dialog.flowConfig->performanceSlider;
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 3);
    QCOMPARE(slider->pageStep(), 1);
    QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
    QSignalSpy changed(&dialog, &TessaryOptionsDialog::optionsChanged);
    slider->setValue(3);
    QCOMPARE(settings.value("PERFORMANCE").toInt(), 3);
    QCOMPARE(changed.size(), 1);
    // Unlike a flow parameter, performance does not turn the setting into custom, though it too
    // sends optionsChanged.
    QCOMPARE(settings.value("FLOW_TYPE_GL").toInt(), 0);
}

void TestOptionsDialogBase::setValues_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<Values>("values");

    // Stripe's Z offset: 0.01f * 100 is 1 in single precision. Roulette's
    // visibility 2.5 truncates to 2.
    QTest::newRow("classic") << 0 << classicValues;
    QTest::newRow("stripe") << 1 << stripeValues;
    QTest::newRow("overlapped stripe") << 2 << overlappedValues;
    QTest::newRow("modern") << 3 << modernValues;
    QTest::newRow("roulette") << 4 << rouletteValues;
}

void TestOptionsDialogBase::setValues()
{
    QFETCH(int, look);
    QFETCH(Values, values);

    // Declared before the page, which is on the stack: the page is destroyed first and leaves the
    // parent's child list. The other way round the parent would delete a stack object.
    QWidget parent;
    Tessary3DFlowConfigWidget page(&parent);
    QList<QSignalSpy *> spies;
    for (TessarySpinSliderWidget *control : parameterControls(&page))
        spies.append(new QSignalSpy(control, &TessarySpinSliderWidget::valueChanged));
    page.setValues(builtInPreset(FlowType(look)));
    QCOMPARE(shownValues(&page), values);
    // Each control that moved announced it.
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies.at(i)->size(), values.at(i) == 0 ? 0 : 1);
    qDeleteAll(spies);
}

void TestOptionsDialogBase::advancedSettingsToggle()
{
    QWidget parent;
    Tessary3DFlowConfigWidget page(&parent);
    parent.show();
    // A child of a hidden window is never visible, so the parent has to be shown for the checks on
    // the group to mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(&parent, TestSupport::windowWaitMs));
    QVERIFY(!page.customGroup->isVisible());
    page.showAdvancedButton->click();
    QVERIFY(page.customGroup->isVisible());
    page.showAdvancedButton->click();
    QVERIFY(!page.customGroup->isVisible());

    const QList<QPair<TessarySpinSliderWidget *, QPair<int, int>>> ranges{
            {page.xRotation, {0, 90}},       {page.yPosition, {-100, 100}},   {page.coverDistance, {0, 150}},
            {page.centralDistance, {0, 150}}, {page.zoomLevel, {-20, 0}},      {page.yCoverOffset, {-50, 50}},
            {page.zCoverOffset, {-50, 50}},  {page.coverRotation, {0, 360}}, {page.fadeOutDist, {0, 10}},
            {page.lightStrength, {0, 10}},   {page.maxAngle, {0, 90}}};
    for (const auto &[control, range] : ranges) {
        // -1000 and 1000 lie outside every range in the table, so the control has to clamp: zoom
        // goes to -20 and then to 0.
        control->setValue(-1000);
        QCOMPARE(control->getValue(), range.first);
        control->setValue(1000);
        QCOMPARE(control->getValue(), range.second);
    }
}

void TestOptionsDialogBase::returnActivatesCancel()
{
    QSettings settings(iniPath, QSettings::IniFormat);
    Dialog dialog;
    dialog.restoreOptions(&settings);
    // QDialog answers Return by clicking its default button, so these two checks explain the
    // result of the key below.
    QVERIFY(dialog.cancelButton->isDefault());
    QVERIFY(!dialog.saveButton->isDefault());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
    QSignalSpy cancelled(dialog.cancelButton, &QPushButton::clicked);
    QSignalSpy saved(dialog.saveButton, &QPushButton::clicked);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(saved.size(), 0);
    QVERIFY(!dialog.isVisible());
}

void TestOptionsDialogBase::saveAndEditShortcuts()
{
    QSettings settings(iniPath, QSettings::IniFormat);
    Dialog dialog;
    dialog.restoreOptions(&settings);
    QCOMPARE(dialog.shortcutsPage->windowTitle(), QStringLiteral("Shortcuts"));
    // Takes the first push button found on the page, so the text check also notices another button
    // coming first.
    auto *edit = dialog.shortcutsPage->findChild<QPushButton *>();
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("Edit shortcuts"));
    QSignalSpy shortcuts(&dialog, &TessaryOptionsDialog::editShortcuts);
    edit->click();
    QCOMPARE(shortcuts.size(), 1);

    dialog.show();
    QSignalSpy changed(&dialog, &TessaryOptionsDialog::optionsChanged);
    dialog.saveButton->click();
    // Save announces the options once although no control has moved.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestOptionsDialogBase::controlsBeforeRestoreWriteNothing()
{
    // restoreOptions() has not run yet, so the dialog has been given no settings object.
    Dialog dialog;
    QSignalSpy changed(&dialog, &TessaryOptionsDialog::optionsChanged);
    dialog.flowConfig->radioStripe->click();
    dialog.flowConfig->coverDistance->setValue(3);
    dialog.flowConfig->vSyncCheck->click();
    // Nothing to write into; the flow is still told to look again.
    QVERIFY(!changed.isEmpty());
    // Called without an argument; the test asks no more than that it returns.
    dialog.restoreOptions();
}

QTEST_MAIN(TestOptionsDialogBase)
#include "tst_optionsdialogbase.moc"
