/*
 * Compares the built-in flow presets with tables of literal numbers. fields() flattens a preset
 * into an array, the data rows list the expected numbers in the same order, and the test walks
 * both side by side, so the two orders have to change together. A last test covers types outside
 * the table and the way through QVariant.
 */
#include "gui/flow/preset.h"

#include <QTest>

#include <array>

// The five looks as both programs ship them: a changed number changes how
// every user's flow looks, so each field of each look is pinned here.
class TestFlowPreset : public QObject
{
    Q_OBJECT

private slots:
    void builtInValues_data();
    void builtInValues();
    void outOfTableTypesGiveClassic();
};

namespace {
// The array has a fixed length: a field added to the list needs the 21 raised, and a list that is
// too short would leave zeros at its end.
std::array<float, 21> fields(const Preset &p)
{
    return {p.animationStep, p.animationSpeedUp, p.animationStepMax, p.fadeOutDist,
            p.rotationCatchUp, p.lightStrength, p.viewRotateAdd, p.viewRotateDecay,
            p.maxAngle, p.cfX, p.cfY, p.cfZ, p.cfRX, p.cfRY, p.cfRZ, p.rotation,
            p.xDistance, p.centerDistance, p.zDistance, p.yDistance, p.zoom};
}
} // namespace

void TestFlowPreset::builtInValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<float>>("expected");
    // animationStep .. maxAngle, cfX .. cfRZ, rotation .. zoom
    QTest::newRow("classic") << 0 << QList<float>{
        0.08f, 1.5f, 0.1f, 2, 1.5f, 3, 0.08f, 0.08f, 30, 0, -0.2f, -7, 0, 0, 0, -40, 0.18f, 1, 0.1f, 0, 22};
    QTest::newRow("stripe") << 1 << QList<float>{
        0.08f, 1.5f, 0.1f, 6, 1.5f, 4, 0.08f, 0.08f, 30, 0, -0.2f, -7, 0, 0, 0, 0, 1.1f, 0.2f, 0.01f, 0, 22};
    QTest::newRow("overlapped stripe") << 2 << QList<float>{
        0.08f, 1.5f, 0.1f, 2, 1.5f, 3, 0.08f, 0.08f, 30, 0, -0.2f, -7, 0, 0, 0, 0, 0.18f, 1, 0.1f, 0, 22};
    QTest::newRow("modern") << 3 << QList<float>{
        0.08f, 1.5f, 0.1f, 3, 1.5f, 3, 0.01f, 0.02f, 20, 0, 0, -8, 15, 0, 0, -50, 0.18f, 1, 0.1f, 0, 30};
    QTest::newRow("roulette") << 4 << QList<float>{
        0.08f, 1.5f, 0.1f, 2.5f, 1.5f, 3, 0.08f, 0.08f, 5, 0, -0.2f, -7, 0, 0, 0, -50, 0.18f, 1, 0.1f, 0.1f, 22};
}

void TestFlowPreset::builtInValues()
{
    QFETCH(int, type);
    QFETCH(QList<float>, expected);
    const auto actual = fields(builtInPreset(static_cast<FlowType>(type)));
    // Guards the loop below, which takes its length from the expected row: a row of 22 numbers
    // would read past the array.
    QCOMPARE(expected.size(), int(actual.size()));
    for (int i = 0; i < expected.size(); ++i) {
        // The floats must be equal exactly. The failure gives the position in fields(): field 9 is
        // cfX, field 20 is zoom.
        if (actual[size_t(i)] != expected[i])
            QFAIL(qPrintable(QStringLiteral("field %1: %2, expected %3")
                                 .arg(i).arg(actual[size_t(i)]).arg(expected[i])));
    }
}

void TestFlowPreset::outOfTableTypesGiveClassic()
{
    const auto classic = fields(classicPreset);
    QCOMPARE(fields(builtInPreset(FlowType::Custom)), classic);
    QCOMPARE(fields(builtInPreset(static_cast<FlowType>(17))), classic);
    // The preset travels through queued connections and QVariant.
    QVERIFY(QMetaType::fromType<Preset>().isValid());
    const QVariant v = QVariant::fromValue(modernPreset);
    // A telling field: modern has 15 here and the other four looks have 0.
    QCOMPARE(v.value<Preset>().cfRX, 15.0f);
}

QTEST_APPLESS_MAIN(TestFlowPreset)
#include "tst_flowpreset.moc"
