/*
 * Drives ThemeEditorDialog from outside, through its static helpers, its named child widgets and
 * its signals. Each run gets a fresh dialog built from sampleTheme(), with a spy on
 * themeJsonChanged and a temporary directory, so no test depends on another. A typical test finds
 * a leaf by its labels, emits the widget signal a user action would cause, and then checks the
 * cell text, the announced JSON and workingJson() against each other. Where an action opens a
 * modal dialog, its answer must be registered in a ModalAnswer::Scope beforehand, because the
 * triggering call returns only after the dialog is done. Expected themes pass through
 * normalizeThemeJson, since the working copy is held to that form.
 */
#include "permissionoverride.h"
#include "support/modalanswer.h"

#include "gui/themes/themeeditordialog.h"
#include "gui/themes/themerepository.h"
#include "support/windowwait.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using Message = ModalAnswer::Message;

namespace {

// A small theme with one value of every kind, a colour typed in lower-case
// short form, a nested member named meta and values the editor only shows.
QJsonObject sampleTheme()
{
    // The literals are shared fixtures: the number tests expect count to be 3 and coverSize 12.5,
    // the search test relies on "#202020", and the variant tests start from dark. Changing a value
    // or adding a key here means checking those tests too.
    return QJsonDocument::fromJson(R"({
        "meta": {"id": "builtin/dark", "displayName": "Default Dark", "variant": "dark",
                 "targetApp": "TessaryLibrary"},
        "mainToolbar": {"iconColor": "#abc", "backgroundColor": "#202020", "meta": {"note": "kept"}},
        "sidebar": {"uppercaseLabels": true, "titleDropShadowColor": "#66000000"},
        "gridAndInfoView": {"coverSize": 12.5, "zero": 0, "count": 3, "names": ["a"], "label": "plain text",
                            "nothing": null}
    })").object();
}

// Returns the full path, or an empty string if the file cannot be opened, which loadFailures()
// tests for. The QFile closes when the function returns, so the contents are on disk before a
// caller hands the path to the dialog.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

// A missing key or a step into a non-object does not crash: toObject() then gives an empty object
// and value() an undefined value, which compares unequal to any expected one. For {"meta", "id"}
// the first step yields the meta object and the second its id; an empty path yields the whole
// object.
QJsonValue valueAt(const QJsonObject &json, const QStringList &path)
{
    QJsonValue value = json;
    for (const QString &key : path)
        value = value.toObject().value(key);
    return value;
}

} // namespace

// Qt Test runs each private slot as a test, except init(), cleanup() and the slots ending in
// _data, which supply the rows for the slot of the same name. A new test therefore needs only a
// slot, plus a _data slot if it has rows.
class TestThemeEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void humanizeKey_data();
    void humanizeKey();
    void setJsonValueAtPath_data();
    void setJsonValueAtPath();
    void layoutAndInfo();
    void treeStructure();
    void leafKinds_data();
    void leafKinds();
    void colorEditPreviewsAndCancelTakesBack();
    void colorEditAccepted();
    void toggleBool();
    void editNumber_data();
    void editNumber();
    void flash_data();
    void flash();
    void flashOnGroupDoesNothing();
    void search();
    void metaFields();
    void loadFailures_data();
    void loadFailures();
    void loadReplacesWorkingCopy();
    void loadedVariantRewrittenOnlyWhenComboMoves();
    void exportGivesBuiltinANewUserId();
    void exportFailure();
    void saveAndApplyCarriesWorkingJson();

private:
    // Follows display labels, not JSON keys, one tree level per label, and gives nullptr as soon
    // as a level has no match.
    QTreeWidgetItem *item(const QStringList &labels) const;
    // Looked up by object name on each call, so renaming the widget in the dialog makes this
    // return nullptr.
    QTreeWidget *tree() const { return editor->findChild<QTreeWidget *>(QStringLiteral("parameterTree")); }
    QPushButton *button(const QString &text) const;
    // Emits the tree's signal directly with the value column, so the editor's slot runs without a
    // visible window or mouse coordinates. The call returns after the slot has finished, including
    // any modal dialog it opened.
    void doubleClick(QTreeWidgetItem *leaf) { emit tree()->itemDoubleClicked(leaf, 1); }

    // The spy watches the editor, so the editor must be created before it and released after it;
    // init() and cleanup() keep that order.
    std::unique_ptr<ThemeEditorDialog> editor;
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<QTemporaryDir> dir;
};

// Runs before every test function and, for tests with data, before every row, so an edit made in
// one row cannot leak into the next.
void TestThemeEditor::init()
{
    dir = std::make_unique<QTemporaryDir>();
    editor = std::make_unique<ThemeEditorDialog>(sampleTheme());
    // Attached only after the constructor has returned, so the count starts at zero for a finished
    // dialog and signals sent while it was being built are not included.
    changes = std::make_unique<QSignalSpy>(editor.get(), &ThemeEditorDialog::themeJsonChanged);
}

void TestThemeEditor::cleanup()
{
    // The spy goes first because it is connected to the editor. Resetting the directory last
    // deletes the files a test wrote.
    changes.reset();
    editor.reset();
    dir.reset();
}

QTreeWidgetItem *TestThemeEditor::item(const QStringList &labels) const
{
    QTreeWidgetItem *found = nullptr;
    for (const QString &label : labels) {
        QTreeWidgetItem *next = nullptr;
        // While nothing has been found yet the search is over the top-level items; afterwards it
        // is over the children of the last match.
        const int count = found ? found->childCount() : tree()->topLevelItemCount();
        // The loop stops at the first match, so of two siblings with the same label the earlier
        // one is returned.
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *candidate = found ? found->child(i) : tree()->topLevelItem(i);
            if (candidate->text(0) == label)
                next = candidate;
        }
        // Without this check an unknown label would fall back to the previous level's item, and a
        // test could inspect the wrong node.
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

QPushButton *TestThemeEditor::button(const QString &text) const
{
    // The match is on the exact text, so a changed caption makes this return nullptr.
    const QList<QPushButton *> buttons = editor->findChildren<QPushButton *>();
    for (QPushButton *candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void TestThemeEditor::humanizeKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("camel case") << "comicsViewTable" << "Comics view table";
    QTest::newRow("two words") << "backgroundColor" << "Background color";
    QTest::newRow("one word") << "meta" << "Meta";
    QTest::newRow("one letter") << "x" << "X";
    // An empty key must give an empty label, not a read of a first letter that is not there.
    QTest::newRow("empty") << "" << "";
    // A run of capitals counts as one word, and its last capital starts the next word when a
    // lower-case letter follows: HTMLParser splits into HTML and Parser, giving "Html parser". ABC
    // has no such letter and stays one word.
    QTest::newRow("leading capitals") << "HTMLParser" << "Html parser";
    QTest::newRow("all capitals") << "ABC" << "Abc";
    // A digit does not start a new word, so the 2 stays attached to "color".
    QTest::newRow("digit") << "iconColor2" << "Icon color2";
    QTest::newRow("short word") << "qrMessageLabel" << "Qr message label";
}

void TestThemeEditor::humanizeKey()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    QCOMPARE(ThemeEditorDialog::humanizeKey(key), label);
}

void TestThemeEditor::setJsonValueAtPath_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QByteArray>("expected");
    // Must stay the same text as the object parsed in setJsonValueAtPath(), because the empty-path
    // row expects it back unchanged.
    const QByteArray start = R"({"a":{"b":1,"c":2},"d":3})";
    QTest::newRow("empty path") << QStringList{} << start;
    QTest::newRow("top level") << QStringList{"d"} << QByteArray(R"({"a":{"b":1,"c":2},"d":"X"})");
    QTest::newRow("new top level") << QStringList{"e"} << QByteArray(R"({"a":{"b":1,"c":2},"d":3,"e":"X"})");
    QTest::newRow("nested, sibling kept") << QStringList{"a", "b"} << QByteArray(R"({"a":{"b":"X","c":2},"d":3})");
    QTest::newRow("objects made on the way")
            << QStringList{"f", "g", "h"} << QByteArray(R"({"a":{"b":1,"c":2},"d":3,"f":{"g":{"h":"X"}}})");
    // The path runs through d, which holds the number 3. The number is dropped and an object takes
    // its place, so a wrong path can lose data without an error.
    QTest::newRow("a number replaced by an object")
            << QStringList{"d", "x"} << QByteArray(R"({"a":{"b":1,"c":2},"d":{"x":"X"}})");
}

void TestThemeEditor::setJsonValueAtPath()
{
    QFETCH(QStringList, path);
    QFETCH(QByteArray, expected);
    QJsonObject object = QJsonDocument::fromJson(R"({"a":{"b":1,"c":2},"d":3})").object();
    ThemeEditorDialog::setJsonValueAtPath(object, path, QStringLiteral("X"));
    // Comparing compact text is stable because QJsonObject keeps its keys sorted. That is why the
    // expected rows list e and f after d whatever the order of insertion.
    QCOMPARE(QJsonDocument(object).toJson(QJsonDocument::Compact), expected);
}

void TestThemeEditor::layoutAndInfo()
{
    QCOMPARE(editor->windowTitle(), QStringLiteral("Theme Editor"));
    QCOMPARE(editor->size(), QSize(520, 700));
    QVERIFY(!editor->isModal());
    QCOMPARE(tree()->headerItem()->text(0), QStringLiteral("Parameter"));
    QCOMPARE(tree()->headerItem()->text(1), QStringLiteral("Value"));
    // Checking all captions first means the button() calls below cannot dereference a null
    // pointer: QVERIFY2 ends the test and prints the missing caption.
    for (const char *text : {"+", "-", "i", "Save and apply", "Export to file...", "Load from file...", "Close"})
        QVERIFY2(button(QLatin1String(text)), text);
    QCOMPARE(button("+")->toolTip(), QStringLiteral("Expand all"));
    QCOMPARE(button("-")->toolTip(), QStringLiteral("Collapse all"));
    QCOMPARE(button("i")->toolTip(), QStringLiteral("Hold to flash the selected value in the UI (magenta / toggled / "
                                                    "0\u219410). Releases restore the original."));
    // Without a focus policy, pressing the button leaves keyboard focus where it was.
    QCOMPARE(button("i")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button("i")->width(), 28);
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->placeholderText(),
             QStringLiteral("Search\u2026"));

    // The working copy is the normalised object; the fields show its meta.
    QCOMPARE(editor->workingJson(), normalizeThemeJson(sampleTheme()));
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("idLabel"))->text(), QStringLiteral("builtin/dark"));
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("displayNameEdit"))->text(), QStringLiteral("Default Dark"));
    auto *variant = editor->findChild<QComboBox *>(QStringLiteral("variantCombo"));
    QCOMPARE(variant->count(), 2);
    // The item data holds the lower-case value written to the JSON, while the visible text is
    // capitalised. Index 0 is light and index 1 dark, an order other tests use through
    // setCurrentIndex(0).
    QCOMPARE(variant->itemData(0).toString(), QStringLiteral("light"));
    QCOMPARE(variant->currentText(), QStringLiteral("Dark"));
    QCOMPARE(changes->count(), 0);
}

void TestThemeEditor::treeStructure()
{
    QStringList topLevel;
    for (int i = 0; i < tree()->topLevelItemCount(); ++i)
        topLevel << tree()->topLevelItem(i)->text(0);
    // Keys sorted; the top-level meta left out.
    QCOMPARE(topLevel, (QStringList{"Grid and info view", "Main toolbar", "Sidebar"}));

    // A section is a heading, not a value: bold, not selectable and open from the start.
    QTreeWidgetItem *group = item({"Main toolbar"});
    QVERIFY(group->font(0).bold());
    QVERIFY(!(group->flags() & Qt::ItemIsSelectable));
    QVERIFY(group->isExpanded());
    // A nested meta is an ordinary section.
    QTreeWidgetItem *nested = item({"Main toolbar", "Meta", "Note"});
    QVERIFY(nested);
    QCOMPARE(nested->text(1), QStringLiteral("kept"));
    // The path role sits on column 0 and holds the raw keys, so "Main toolbar" in the tree maps
    // back to mainToolbar in the JSON. Labels cannot be used for that, since humanizeKey() loses
    // the original capitals.
    QCOMPARE(nested->data(0, ThemeEditorDialog::PathRole).toStringList(), (QStringList{"mainToolbar", "meta", "note"}));

    button("-")->click();
    QVERIFY(!group->isExpanded());
    button("+")->click();
    QVERIFY(group->isExpanded());
    QVERIFY(item({"Main toolbar", "Meta"})->isExpanded());
}

void TestThemeEditor::leafKinds_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    // 0 works as "none" because leafKinds() compares it only with the three role numbers, so each
    // of the three is then expected to be unset.
    QTest::addColumn<int>("kindRole"); // 0 for none
    QTest::addColumn<bool>("swatch");
    const int color = ThemeEditorDialog::ColorRole;
    const int boolean = ThemeEditorDialog::BoolRole;
    const int number = ThemeEditorDialog::NumberRole;
    // The cell keeps the text given to the constructor, here in lower case. A colour read from a
    // file is different: loadReplacesWorkingCopy() expects #0A0B0C for #0a0b0c.
    QTest::newRow("colour as typed") << QStringList{"Main toolbar", "Icon color"} << "#abc"
                                     << "Double-click to edit color" << color << true;
    QTest::newRow("colour with alpha") << QStringList{"Sidebar", "Title drop shadow color"} << "#66000000"
                                       << "Double-click to edit color" << color << true;
    QTest::newRow("boolean") << QStringList{"Sidebar", "Uppercase labels"} << "true" << "Double-click to toggle"
                             << boolean << false;
    QTest::newRow("fraction") << QStringList{"Grid and info view", "Cover size"} << "12.5"
                              << "Double-click to edit value" << number << false;
    // Zero must still be marked as a number; a test for a truthy value instead of for the type
    // would lose it.
    QTest::newRow("zero") << QStringList{"Grid and info view", "Zero"} << "0" << "Double-click to edit value" << number
                          << false;
    QTest::newRow("plain string") << QStringList{"Grid and info view", "Label"} << "plain text" << "" << 0 << false;
    QTest::newRow("array") << QStringList{"Grid and info view", "Names"} << "" << "" << 0 << false;
    QTest::newRow("null") << QStringList{"Grid and info view", "Nothing"} << "" << "" << 0 << false;
}

void TestThemeEditor::leafKinds()
{
    QFETCH(QStringList, labels);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(int, kindRole);
    QFETCH(bool, swatch);
    QTreeWidgetItem *leaf = item(labels);
    QVERIFY(leaf);
    QCOMPARE(leaf->text(1), text);
    QCOMPARE(leaf->toolTip(1), toolTip);
    // Checks all three roles, so a leaf marked with two kinds fails as well as one with the wrong
    // kind. A role that was never set reads as false.
    for (const int role : {int(ThemeEditorDialog::ColorRole), int(ThemeEditorDialog::BoolRole),
                           int(ThemeEditorDialog::NumberRole)})
        QCOMPARE(leaf->data(0, role).toBool(), role == kindRole);
    // A leaf without a swatch has no decoration, and an empty variant converts to a null pixmap.
    QCOMPARE(leaf->data(1, Qt::DecorationRole).value<QPixmap>().isNull(), !swatch);

    // Values the editor does not understand stay as they are.
    if (kindRole == 0) {
        doubleClick(leaf);
        QCOMPARE(changes->count(), 0);
        QCOMPARE(editor->workingJson(), normalizeThemeJson(sampleTheme()));
    }
}

void TestThemeEditor::colorEditPreviewsAndCancelTakesBack()
{
    QTreeWidgetItem *leaf = item({"Main toolbar", "Icon color"});
    QString title;
    bool alpha = false;
    QColor start;
    QList<QString> previewed;
    // Collects the colour from every announcement in order, so the test can check the sequence and
    // not just the final state.
    connect(editor.get(), &ThemeEditorDialog::themeJsonChanged, this, [&](const QJsonObject &json) {
        previewed << valueAt(json, {"mainToolbar", "iconColor"}).toString();
    });
    ModalAnswer::Scope answers;
    // The handler has to be in place before the double-click, and it fills title, alpha and start,
    // which are read right after that call returns.
    answers.when<QColorDialog>([&](QColorDialog *dialog) {
        title = dialog->windowTitle();
        alpha = dialog->testOption(QColorDialog::ShowAlphaChannel);
        start = dialog->currentColor();
        // The two colours differ only in alpha, so the second move shows that a change of
        // transparency alone is also previewed.
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56, 0x80));
        dialog->reject();
    });
    doubleClick(leaf);
    QCOMPARE(title, QStringLiteral("Edit: Icon color"));
    QVERIFY(alpha);
    // In the short form each digit is doubled, so #abc opens the dialog at aa, bb, cc.
    QCOMPARE(start, QColor(0xaa, 0xbb, 0xcc));
    // Each move previewed (alpha below 255 in eight digits, alpha first),
    // then the starting colour once more, now in its normal form.
    QVERIFY(previewed.contains(QStringLiteral("#123456")));
    QVERIFY(previewed.contains(QStringLiteral("#80123456")));
    QCOMPARE(previewed.last(), QStringLiteral("#AABBCC"));
    // With the last preview directly before the restored colour, cancelling is shown to announce
    // once: the list ends #80123456, #AABBCC.
    QCOMPARE(previewed.at(previewed.size() - 2), QStringLiteral("#80123456"));
    QCOMPARE(leaf->text(1), QStringLiteral("#AABBCC"));
    QCOMPARE(valueAt(editor->workingJson(), {"mainToolbar", "iconColor"}).toString(), QStringLiteral("#AABBCC"));
    // The swatch must go back along with the text; otherwise the cell would show the colour that
    // was rejected.
    QCOMPARE(leaf->data(1, Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(0, 0), QColor(0xaa, 0xbb, 0xcc));
}

void TestThemeEditor::colorEditAccepted()
{
    QTreeWidgetItem *leaf = item({"Sidebar", "Title drop shadow color"});
    ModalAnswer::Scope answers;
    answers.when<QColorDialog>([](QColorDialog *dialog) {
        // The theme's #66000000 has alpha first, so it must reach the dialog as black with alpha
        // 0x66, not as a colour with a blue or red part.
        QCOMPARE(dialog->currentColor(), QColor(0, 0, 0, 0x66));
        dialog->setCurrentColor(QColor(0xfe, 0xdc, 0xba));
        dialog->accept();
    });
    doubleClick(leaf);
    // The new colour is opaque, so it is written with six digits even though the old value had
    // eight.
    QCOMPARE(leaf->text(1), QStringLiteral("#FEDCBA"));
    // The dialog reports its colour and alpha parts one by one; the chosen
    // colour is announced last.
    QVERIFY(changes->count() >= 2);
    QCOMPARE(valueAt(changes->last().first().toJsonObject(), {"sidebar", "titleDropShadowColor"}).toString(),
             QStringLiteral("#FEDCBA"));
    // The rest of the working copy is the normalised theme.
    QJsonObject expected = normalizeThemeJson(sampleTheme());
    // Makes the one intended change in the normalised sample, so the comparison fails if the edit
    // touched any other key.
    ThemeEditorDialog::setJsonValueAtPath(expected, {"sidebar", "titleDropShadowColor"}, QStringLiteral("#FEDCBA"));
    QCOMPARE(editor->workingJson(), expected);
}

void TestThemeEditor::toggleBool()
{
    QTreeWidgetItem *leaf = item({"Sidebar", "Uppercase labels"});
    // One double-click flips true to false and announces once; a second flips it back. No dialog
    // takes part, so no answers are needed.
    doubleClick(leaf);
    QCOMPARE(leaf->text(1), QStringLiteral("false"));
    QCOMPARE(changes->count(), 1);
    // Compared as a JSON boolean, so the string "false" would not pass.
    QCOMPARE(valueAt(changes->last().first().toJsonObject(), {"sidebar", "uppercaseLabels"}), QJsonValue(false));
    doubleClick(leaf);
    QCOMPARE(leaf->text(1), QStringLiteral("true"));
    QCOMPARE(valueAt(editor->workingJson(), {"sidebar", "uppercaseLabels"}), QJsonValue(true));
}

void TestThemeEditor::editNumber_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("integerDialog");
    QTest::addColumn<double>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole number") << "Count" << true << true << 42.0 << "42";
    QTest::newRow("whole number, cancelled") << "Count" << false << true << 42.0 << "3";
    // The answer is rounded twice. The dialog keeps four decimals, so 1234.56789 is stored as
    // 1234.5679, and the cell shows that with six significant digits as 1234.57. The text is
    // therefore less exact than the stored value.
    QTest::newRow("fraction") << "Cover size" << true << false << 1234.56789 << "1234.57";
    QTest::newRow("fraction, cancelled") << "Cover size" << false << false << 1.5 << "12.5";
}

void TestThemeEditor::editNumber()
{
    QFETCH(QString, label);
    QFETCH(bool, accept);
    QFETCH(bool, integerDialog);
    QFETCH(double, answer);
    QFETCH(QString, shown);
    QTreeWidgetItem *leaf = item({"Grid and info view", label});
    const QStringList path = leaf->data(0, ThemeEditorDialog::PathRole).toStringList();
    // Taken before the dialog opens, so the cancelled rows can show that the stored value is
    // untouched and not merely that the cell looks the same.
    const QJsonValue before = valueAt(editor->workingJson(), path);
    ModalAnswer::Scope answers;
    answers.when<QInputDialog>([&](QInputDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit: ") + label);
        QCOMPARE(dialog->labelText(), label);
        // The kind of dialog follows from the value: 3 is whole and gets the integer input, 12.5
        // the one with decimals.
        if (integerDialog) {
            QCOMPARE(dialog->inputMode(), QInputDialog::IntInput);
            QCOMPARE(dialog->intValue(), 3);
            // The whole int range is offered, so the editor itself sets no narrower limit on a
            // whole number.
            QCOMPARE(dialog->intMinimum(), std::numeric_limits<int>::min());
            QCOMPARE(dialog->intMaximum(), std::numeric_limits<int>::max());
            dialog->setIntValue(int(answer));
        } else {
            QCOMPARE(dialog->inputMode(), QInputDialog::DoubleInput);
            QCOMPARE(dialog->doubleValue(), 12.5);
            QCOMPARE(dialog->doubleDecimals(), 4);
            QCOMPARE(dialog->doubleMinimum(), -1e9);
            QCOMPARE(dialog->doubleMaximum(), 1e9);
            dialog->setDoubleValue(answer);
        }
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    doubleClick(leaf);
    QCOMPARE(leaf->text(1), shown);
    // Unlike a colour, a number is not previewed: accepting announces once and cancelling not at
    // all.
    QCOMPARE(changes->count(), accept ? 1 : 0);
    // The fixed 1234.5679 fits the single accepted fraction row. Another accepted fraction needs
    // its own expected value after rounding to four decimals.
    if (accept)
        QCOMPARE(valueAt(editor->workingJson(), path).toDouble(), integerDialog ? answer : 1234.5679);
    else
        QCOMPARE(valueAt(editor->workingJson(), path), before);
}

void TestThemeEditor::flash_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("flashedText");
    QTest::addColumn<QJsonValue>("flashedValue");
    QTest::addColumn<QString>("restoredText");
    QTest::addColumn<QJsonValue>("restoredValue");
    // The restored text is #AABBCC although the cell began as #abc: releasing writes the colour
    // back in its normal form, as cancelling the colour dialog does.
    QTest::newRow("colour") << QStringList{"Main toolbar", "Icon color"} << "#FA00FA" << QJsonValue("#FA00FA")
                            << "#AABBCC" << QJsonValue("#AABBCC");
    QTest::newRow("boolean") << QStringList{"Sidebar", "Uppercase labels"} << "false" << QJsonValue(false) << "true"
                             << QJsonValue(true);
    // Zero flashes as 10 because flashing it as 0 would change nothing on screen; the positive
    // 12.5 in the next row flashes as 0.
    QTest::newRow("zero shows ten") << QStringList{"Grid and info view", "Zero"} << "10" << QJsonValue(10) << "0"
                                    << QJsonValue(0);
    QTest::newRow("positive shows zero") << QStringList{"Grid and info view", "Cover size"} << "0" << QJsonValue(0)
                                         << "12.5" << QJsonValue(12.5);
}

void TestThemeEditor::flash()
{
    QFETCH(QStringList, labels);
    QFETCH(QString, flashedText);
    QFETCH(QJsonValue, flashedValue);
    QFETCH(QString, restoredText);
    QFETCH(QJsonValue, restoredValue);
    QTreeWidgetItem *leaf = item(labels);
    const QStringList path = leaf->data(0, ThemeEditorDialog::PathRole).toStringList();
    // The flash button works on the tree's current item, so this has to come before the press.
    tree()->setCurrentItem(leaf);
    // Pressing and releasing are emitted separately so the state in between, while the button is
    // held, can be checked.
    emit button("i")->pressed();
    QCOMPARE(leaf->text(1), flashedText);
    QCOMPARE(changes->count(), 1);
    // The flashed value goes out in the announced JSON, so listeners see it like any other edit
    // until the release sends the original.
    QCOMPARE(valueAt(changes->last().first().toJsonObject(), path), flashedValue);
    emit button("i")->released();
    QCOMPARE(leaf->text(1), restoredText);
    QCOMPARE(changes->count(), 2);
    QCOMPARE(valueAt(editor->workingJson(), path), restoredValue);
    // A second release restores nothing more.
    emit button("i")->released();
    QCOMPARE(changes->count(), 2);
}

void TestThemeEditor::flashOnGroupDoesNothing()
{
    // The first press comes before the test has chosen any item.
    emit button("i")->pressed();
    emit button("i")->released();
    // A section cannot be selected but can still be made the current item, so the editor must
    // check what kind of item it has.
    tree()->setCurrentItem(item({"Sidebar"}));
    emit button("i")->pressed();
    emit button("i")->released();
    // A plain string is a leaf but has none of the three kinds, so there is nothing to flash it
    // with.
    tree()->setCurrentItem(item({"Grid and info view", "Label"}));
    emit button("i")->pressed();
    emit button("i")->released();
    QCOMPARE(changes->count(), 0);
    QCOMPARE(editor->workingJson(), normalizeThemeJson(sampleTheme()));
}

void TestThemeEditor::search()
{
    auto *search = editor->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    // Lists the labels of visible leaves in tree order. A child's hidden flag does not reflect its
    // parent's, so the walk stops at a hidden node instead of looking below it.
    const auto shownLeaves = [this] {
        QStringList shown;
        // A std::function, because a lambda held in auto cannot call itself by name.
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *node) {
            if (node->isHidden())
                return;
            if (node->childCount() == 0)
                shown << node->text(0);
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            walk(tree()->topLevelItem(i));
        return shown;
    };
    // Taken before any filter is set, as the state that clearing the search must bring back.
    const QStringList all = shownLeaves();

    // Everything is collapsed first, so the later check that Main toolbar is expanded shows that
    // the search opened it.
    button("-")->click();
    search->setText(QStringLiteral("COLOR"));
    QCOMPARE(shownLeaves(), (QStringList{"Background color", "Icon color", "Title drop shadow color"}));
    QVERIFY(item({"Grid and info view"})->isHidden());
    QVERIFY(!item({"Main toolbar"})->isHidden());
    // The nested section has only Note with the value "kept", so it is hidden although its parent
    // stays visible.
    QVERIFY(item({"Main toolbar", "Meta"})->isHidden());
    QVERIFY(item({"Main toolbar"})->isExpanded());

    // A value matches too.
    search->setText(QStringLiteral("#20202"));
    // "#20202" is only a part of the value #202020, so values are matched by substring, like
    // labels.
    QCOMPARE(shownLeaves(), QStringList{"Background color"});

    // A section's own name shows its direct members.
    search->setText(QStringLiteral("sideBAR"));
    // Neither leaf contains "sidebar" itself; both are shown because their section matches,
    // regardless of case.
    QCOMPARE(shownLeaves(), (QStringList{"Title drop shadow color", "Uppercase labels"}));

    search->setText(QStringLiteral("no such thing"));
    QCOMPARE(shownLeaves(), QStringList{});
    search->clear();
    QCOMPARE(shownLeaves(), all);
    // Filtering changes only what is visible and must not be announced as an edit.
    QCOMPARE(changes->count(), 0);
}

void TestThemeEditor::metaFields()
{
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("displayNameEdit"));
    auto *variant = editor->findChild<QComboBox *>(QStringLiteral("variantCombo"));
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get(), TestSupport::windowWaitMs));
    name->setFocus();
    // Selecting the old name first makes the typed text replace "Default Dark" instead of being
    // added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Mine"));
    // Each edit lands in the working copy, announced only when editing ends.
    QCOMPARE(valueAt(editor->workingJson(), {"meta", "displayName"}).toString(), QStringLiteral("Mine"));
    QCOMPARE(changes->count(), 0);
    // Emitted directly, so the test need not move focus away to end the editing.
    emit name->editingFinished();
    QCOMPARE(changes->count(), 1);
    QCOMPARE(valueAt(changes->last().first().toJsonObject(), {"meta", "displayName"}).toString(), QStringLiteral("Mine"));

    variant->setCurrentIndex(0);
    // The combo box has no editing phase, so a new choice is stored and announced at once.
    QCOMPARE(changes->count(), 2);
    QCOMPARE(valueAt(changes->last().first().toJsonObject(), {"meta", "variant"}).toString(), QStringLiteral("light"));

    // Sets the label and the working copy together but stays silent, so a listener that assigns an
    // id does not trigger another change.
    editor->setThemeId(QStringLiteral("user/abc"));
    QCOMPARE(changes->count(), 2);
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("idLabel"))->text(), QStringLiteral("user/abc"));
    QCOMPARE(valueAt(editor->workingJson(), {"meta", "id"}).toString(), QStringLiteral("user/abc"));
}

void TestThemeEditor::loadFailures_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("expectedStart");
    QTest::newRow("not JSON") << QByteArray("{ not json") << false << "Invalid JSON:\n";
    QTest::newRow("text") << QByteArray("hello") << false << "Invalid JSON:\n";
    QTest::newRow("array") << QByteArray("[1, 2]") << false << "Expected a JSON object.";
    // The contents are a valid object, so only the file permission can make this row fail.
    QTest::newRow("unreadable") << QByteArray("{}") << true << "Could not open file:\n";
}

void TestThemeEditor::loadFailures()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, unreadable);
    QFETCH(QString, expectedStart);
    const QString path = writeFile(*dir, QStringLiteral("theme.json"), contents);
    QVERIFY(!path.isEmpty());
    std::unique_ptr<TestSupport::WithoutPermissionOverride> noOverride;
    // The file is already written at this point; taking away read access affects only the dialog's
    // attempt to open it.
    if (unreadable) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Held by a pointer outside this block so that it lasts until the end of the test,
        // covering the load below, and is created only for the row that needs it.
        noOverride = std::make_unique<TestSupport::WithoutPermissionOverride>();
        if (!noOverride->active())
            QSKIP("file permissions do not bind this user");
    }

    QString caption;
    QString filters;
    ModalAnswer::Scope answers;
    Message message;
    // Two dialogs follow one click: the file chooser first, then the warning. Both answers are
    // registered before the click.
    answers.chooseFile(path, &caption, &filters);
    answers.readMessage(&message);
    button("Load from file...")->click();
    // Checked ahead of the message fields, which mean something only if the warning was shown.
    QVERIFY(answers.allGiven());
    QCOMPARE(caption, QStringLiteral("Load theme"));
    QCOMPARE(filters, QStringLiteral("JSON files (*.json);;All files (*)"));
    QCOMPARE(message.title, QStringLiteral("Load failed"));
    QCOMPARE(message.icon, QMessageBox::Warning);
    QVERIFY2(message.text.startsWith(expectedStart), qPrintable(message.text));
    if (expectedStart.startsWith(QLatin1String("Invalid JSON")))
        QVERIFY(message.text.size() > expectedStart.size()); // the parser's own words follow
    // Here the full text is known, so the path is checked as well; a parser message is only
    // checked for its start.
    if (unreadable)
        QCOMPARE(message.text, expectedStart + path);
    // A failed load must leave the theme being edited as it was and tell no listener otherwise.
    QCOMPARE(changes->count(), 0);
    QCOMPARE(editor->workingJson(), normalizeThemeJson(sampleTheme()));
}

void TestThemeEditor::loadReplacesWorkingCopy()
{
    const QByteArray loaded = R"({"meta": {"id": "user/1234", "displayName": "Loaded", "variant": "dark"},
                                  "viewer": {"defaultBackgroundColor": "#0a0b0c", "flag": false}})";
    const QString path = writeFile(*dir, QStringLiteral("loaded.json"), loaded);
    // A search left in place is not applied to the new tree.
    editor->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setText(QStringLiteral("uppercase"));
    ModalAnswer::Scope answers;
    answers.chooseFile(path);
    button("Load from file...")->click();
    // Only one announcement, because the sample and the file are both dark and the combo box does
    // not move. loadedVariantRewrittenOnlyWhenComboMoves() covers the case with two.
    QCOMPARE(changes->count(), 1);
    const QJsonObject expected = normalizeThemeJson(QJsonDocument::fromJson(loaded).object());
    QCOMPARE(editor->workingJson(), expected);
    QCOMPARE(changes->last().first().toJsonObject(), expected);
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *leaf = item({"Viewer", "Default background color"});
    QVERIFY(leaf);
    // The search text "uppercase" does not match this leaf, so it would be hidden if the old
    // filter were applied to the new tree.
    QVERIFY(!leaf->isHidden());
    QVERIFY(item({"Viewer"})->isExpanded());
    QCOMPARE(leaf->text(1), QStringLiteral("#0A0B0C"));
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("idLabel"))->text(), QStringLiteral("user/1234"));
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("displayNameEdit"))->text(), QStringLiteral("Loaded"));

    // Cancelling the chooser changes nothing.
    answers.chooseFile(QString());
    button("Load from file...")->click();
    QCOMPARE(changes->count(), 1);
}

void TestThemeEditor::loadedVariantRewrittenOnlyWhenComboMoves()
{
    auto *variant = editor->findChild<QComboBox *>(QStringLiteral("variantCombo"));
    // The first half depends on starting at Dark; with any other start the load would move the
    // combo box.
    QCOMPARE(variant->currentIndex(), 1);
    // "Light" is not "light": it reads as dark. The combo already shows Dark,
    // so the variant text stays as the file has it.
    const QString path = writeFile(*dir, QStringLiteral("a.json"), R"({"meta": {"variant": "Light"}, "x": {"y": 1}})");
    ModalAnswer::Scope answers;
    answers.chooseFile(path);
    button("Load from file...")->click();
    QCOMPARE(variant->currentText(), QStringLiteral("Dark"));
    QCOMPARE(changes->count(), 1);
    QCOMPARE(valueAt(editor->workingJson(), {"meta", "variant"}).toString(), QStringLiteral("Light"));

    // Coming from Light, the combo moves, which writes "dark" and announces
    // once more before the load's own announcement.
    variant->setCurrentIndex(0);
    // Moving the combo box to Light was itself announced, so the spy is emptied to count only what
    // the load sends.
    changes->clear();
    answers.chooseFile(path);
    button("Load from file...")->click();
    QCOMPARE(variant->currentText(), QStringLiteral("Dark"));
    QCOMPARE(changes->count(), 2);
    // The same file now gives "dark" instead of "Light": what is stored depends on where the combo
    // box stood before the load.
    QCOMPARE(valueAt(editor->workingJson(), {"meta", "variant"}).toString(), QStringLiteral("dark"));
}

void TestThemeEditor::exportGivesBuiltinANewUserId()
{
    const QString path = dir->filePath(QStringLiteral("exported"));
    QString caption;
    ModalAnswer::Scope answers;
    answers.chooseFile(path, &caption);
    button("Export to file...")->click();
    QCOMPARE(caption, QStringLiteral("Save theme"));
    // The label shows the new id, so exporting changes the editor's own theme and not just the
    // written file. The change is not announced.
    const QString id = editor->findChild<QLabel *>(QStringLiteral("idLabel"))->text();
    QVERIFY2(id.startsWith(QLatin1String("user/")) && id.size() == 5 + 36, qPrintable(id));
    QCOMPARE(changes->count(), 0);

    // Written as chosen (no extension added), normalised and indented.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The working copy is read after the export, so the expected bytes already include the new id.
    QCOMPARE(bytes, QJsonDocument(normalizeThemeJson(editor->workingJson())).toJson(QJsonDocument::Indented));
    QCOMPARE(valueAt(QJsonDocument::fromJson(bytes).object(), {"meta", "id"}).toString(), id);
    // Upper case, not spelt out: nothing edited it.
    QCOMPARE(valueAt(QJsonDocument::fromJson(bytes).object(), {"mainToolbar", "iconColor"}).toString(),
             QStringLiteral("#ABC"));

    // A user id is kept, and a cancelled export still keeps it.
    answers.chooseFile(QString());
    button("Export to file...")->click();
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("idLabel"))->text(), id);

    // A following save asks for that id.
    QSignalSpy saves(editor.get(), &ThemeEditorDialog::saveToLibraryRequested);
    button("Save and apply")->click();
    QCOMPARE(saves.count(), 1);
    // The same id in the file and in the save request ties the exported theme and the library's
    // copy together.
    QCOMPARE(valueAt(saves.first().first().toJsonObject(), {"meta", "id"}).toString(), id);
}

void TestThemeEditor::exportFailure()
{
    const QString folder = dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    // The owner can still enter and list the folder but not create files in it, so opening the
    // target for writing fails.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    TestSupport::WithoutPermissionOverride noOverride;
    if (!noOverride.active())
        QSKIP("file permissions do not bind this user");
    const QString path = folder + QStringLiteral("/theme.json");
    ModalAnswer::Scope answers;
    Message message;
    answers.chooseFile(path);
    answers.readMessage(&message);
    button("Export to file...")->click();
    QVERIFY(answers.allGiven());
    QCOMPARE(message.title, QStringLiteral("Save failed"));
    QCOMPARE(message.text, QStringLiteral("Could not open file for writing:\n") + path);
    // The failed export must not leave an empty or partial file behind.
    QVERIFY(!QFile::exists(path));
    // Gives the owner write access again before cleanup() removes the temporary directory.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestThemeEditor::saveAndApplyCarriesWorkingJson()
{
    QSignalSpy saves(editor.get(), &ThemeEditorDialog::saveToLibraryRequested);
    // Edits a value first, so the request is shown to carry the current working copy and not the
    // theme the dialog was opened with.
    doubleClick(item({"Sidebar", "Uppercase labels"}));
    button("Save and apply")->click();
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.first().first().toJsonObject(), editor->workingJson());
    QCOMPARE(valueAt(editor->workingJson(), {"sidebar", "uppercaseLabels"}), QJsonValue(false));
    // The editor itself stores nothing: the id stays the built-in one.
    QCOMPARE(valueAt(editor->workingJson(), {"meta", "id"}).toString(), QStringLiteral("builtin/dark"));

    // A dialog that was never shown is already invisible, so without this the check after Close
    // would pass whatever the button did.
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get(), TestSupport::windowWaitMs));
    button("Close")->click();
    QVERIFY(!editor->isVisible());
}

// Supplies main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestThemeEditor)
#include "tst_themeeditor.moc"
