/*
 * Edits one theme's JSON through a tree and a few theme info fields, emitting the whole object so
 * that it can be previewed. m_workingJson is what gets saved and exported, while the edit steps
 * read the present value back from a leaf's text in column 1, so an edit writes both. Leaves carry
 * their key path in PathRole and groups carry none, which is how the edit, flash and filter steps
 * tell them apart. A double-click runs through editItem to a typed editor, then
 * setJsonValueAtPath, then announce. Loading a file replaces the object and rebuilds the tree.
 */
#include "gui/themes/themeeditordialog.h"

#include "gui/themes/themerepository.h"
#include "gui/widgets/clearbutton.h"
#include "gui/widgets/comboboxaccessible.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString metaKey = QStringLiteral("meta");

// Numbers as the tree shows them: whole numbers in decimal form, others in
// the general form with six significant digits.
QString wholeNumberText(double value)
{
    // The fixed format avoids an exponent: 1500000 stays "1500000", where the general format would
    // give "1.5e+06".
    return QString::number(value, 'f', 0);
}

QString generalNumberText(double value)
{
    return QString::number(value, 'g', 6);
}

// The finite test is needed because truncating an infinity gives the same infinity, which would
// otherwise pass as a whole number.
bool isWhole(double value)
{
    return std::isfinite(value) && std::trunc(value) == value;
}

// The alpha goes first and is written only when the colour is not opaque: QColor(250, 0, 250)
// gives "#FA00FA", and the same colour with alpha 128 gives "#80FA00FA".
QString colorText(const QColor &color)
{
    const QString text = color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
    return text.toUpper();
}

QPixmap swatch(const QColor &color)
{
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    return pixmap;
}

// An item without PathRole data yields an empty list. populateTree sets that role on leaves only,
// so an empty path means a group, and callers must not write to the JSON with it.
QStringList pathOf(const QTreeWidgetItem *item)
{
    return item->data(0, ThemeEditorDialog::PathRole).toStringList();
}

bool matches(const QString &text, const QString &search)
{
    return text.contains(search, Qt::CaseInsensitive);
}

void showAll(QTreeWidgetItem *item)
{
    item->setHidden(false);
    for (int i = 0; i < item->childCount(); ++i)
        showAll(item->child(i));
}

// Only marked for translation here, because a static initialiser runs before a translator can be
// installed. The tr() calls in the file dialogs do the lookup, so the context has to stay the
// class name.
const char *const jsonFilesFilter = QT_TRANSLATE_NOOP("ThemeEditorDialog", "JSON files (*.json);;All files (*)");

} // namespace

ThemeEditorDialog::ThemeEditorDialog(const QJsonObject &params, QWidget *parent)
    : QDialog(parent)
    , m_workingJson(normalizeThemeJson(params))
{
    setWindowTitle(tr("Theme Editor"));
    resize(520, 700);

    auto *expandButton = new QPushButton(QStringLiteral("+"), this);
    expandButton->setToolTip(tr("Expand all"));
    expandButton->setAccessibleName(tr("Expand all"));
    auto *collapseButton = new QPushButton(QStringLiteral("-"), this);
    collapseButton->setToolTip(tr("Collapse all"));
    collapseButton->setAccessibleName(tr("Collapse all"));
    auto *flashButton = new QPushButton(QStringLiteral("i"), this);
    flashButton->setObjectName(QStringLiteral("flashButton"));
    flashButton->setToolTip(tr("Hold to flash the selected value in the UI (magenta / toggled / 0\u219410). "
                               "Releases restore the original."));
    flashButton->setAccessibleName(tr("Flash the selected value"));
    // Pressing it must leave the tree's current item where it is.
    flashButton->setFocusPolicy(Qt::NoFocus);
    for (QPushButton *button : { expandButton, collapseButton, flashButton })
        button->setFixedWidth(28);

    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setPlaceholderText(tr("Search\u2026"));
    m_searchEdit->setAccessibleName(tr("Search"));
    enableClearButton(m_searchEdit);

    auto *topRow = new QHBoxLayout;
    topRow->addWidget(expandButton);
    topRow->addWidget(collapseButton);
    topRow->addWidget(flashButton);
    topRow->addStretch();
    topRow->addWidget(m_searchEdit);

    auto *infoBox = new QGroupBox(tr("Theme info"), this);
    auto *infoForm = new QFormLayout(infoBox);
    m_idLabel = new QLabel(infoBox);
    m_idLabel->setObjectName(QStringLiteral("idLabel"));
    m_idLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_displayNameEdit = new QLineEdit(infoBox);
    m_displayNameEdit->setObjectName(QStringLiteral("displayNameEdit"));
    m_variantCombo = new QComboBox(infoBox);
    m_variantCombo->setObjectName(QStringLiteral("variantCombo"));
    // The item data holds the words stored in the JSON, so translating the labels does not change
    // the file. populateMetaFields relies on the order: index 0 is light, index 1 is dark.
    m_variantCombo->addItem(tr("Light"), QStringLiteral("light"));
    m_variantCombo->addItem(tr("Dark"), QStringLiteral("dark"));
    infoForm->addRow(tr("ID:"), m_idLabel);
    infoForm->addRow(tr("Display name:"), m_displayNameEdit);
    infoForm->addRow(tr("Variant:"), m_variantCombo);
    m_displayNameEdit->setAccessibleName(tr("Display name"));
    nameComboBox(m_variantCombo, tr("Variant"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("parameterTree"));
    m_tree->setAccessibleName(tr("Theme parameters"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({ tr("Parameter"), tr("Value") });
    // Stretching the last section would override the resize mode of column 1. With it off, the
    // parameter column takes the spare width and the value column stays as wide as its contents.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);

    auto *saveButton = new QPushButton(tr("Save and apply"), this);
    auto *exportButton = new QPushButton(tr("Export to file..."), this);
    auto *loadButton = new QPushButton(tr("Load from file..."), this);
    auto *closeButton = new QPushButton(tr("Close"), this);
    // Return in the search or name field must not press any of them.
    for (QPushButton *button : { saveButton, exportButton, loadButton, closeButton })
        button->setAutoDefault(false);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(saveButton);
    bottomRow->addWidget(exportButton);
    bottomRow->addWidget(loadButton);
    bottomRow->addStretch();
    bottomRow->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topRow);
    layout->addWidget(infoBox);
    layout->addWidget(m_tree, 1);
    layout->addLayout(bottomRow);

    // Filled before the signals are connected, so that setting the combo box here neither writes
    // to the working JSON nor announces a change.
    populateMetaFields();
    // Typing updates the working JSON at each keystroke but announces nothing; the announcement
    // waits for editingFinished. A save in between still gets the latest text.
    connect(m_displayNameEdit, &QLineEdit::textEdited, this,
            [this](const QString &text) { setMetaValue(QStringLiteral("displayName"), text); });
    connect(m_displayNameEdit, &QLineEdit::editingFinished, this, &ThemeEditorDialog::announce);
    connect(m_variantCombo, &QComboBox::currentIndexChanged, this, &ThemeEditorDialog::setVariantFromCombo);

    // From the object as given: a colour keeps the case it was typed in
    // until it is edited.
    populateTree(nullptr, params, {});
    m_tree->expandAll();

    connect(expandButton, &QPushButton::clicked, m_tree, &QTreeWidget::expandAll);
    connect(collapseButton, &QPushButton::clicked, m_tree, &QTreeWidget::collapseAll);
    connect(flashButton, &QPushButton::pressed, this, &ThemeEditorDialog::startFlash);
    connect(flashButton, &QPushButton::released, this, &ThemeEditorDialog::endFlash);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &ThemeEditorDialog::filterTree);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { editItem(item); });
    // The object is read when the button is clicked, not when the connection is made, so the
    // request carries the edits made up to then.
    connect(saveButton, &QPushButton::clicked, this, [this] { emit saveToLibraryRequested(m_workingJson); });
    connect(exportButton, &QPushButton::clicked, this, &ThemeEditorDialog::exportToFile);
    connect(loadButton, &QPushButton::clicked, this, &ThemeEditorDialog::loadFromFile);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

ThemeEditorDialog::~ThemeEditorDialog()
{
    // The children go after this object's own part is gone; one of them
    // losing the focus on the way (the name field ends its editing) must not
    // reach it any more.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
}

// Writes the id to both the JSON and the label, since the label is not derived from the JSON
// except in populateMetaFields.
void ThemeEditorDialog::setThemeId(const QString &id)
{
    setMetaValue(QStringLiteral("id"), id);
    m_idLabel->setText(id);
}

// A space goes before a capital that follows a lower-case letter or precedes one, so a run of
// capitals stays together as one word. "HTMLColor" becomes "Html color": the C is followed by "o"
// and gets the space, while T, M and L have capitals on both sides. In "toolbarBG" only the B gets
// one, giving "Toolbar bg".
QString ThemeEditorDialog::humanizeKey(const QString &key)
{
    QString result;
    result.reserve(key.size() + 4);
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (i > 0 && c.isUpper() && (key.at(i - 1).isLower() || (i + 1 < key.size() && key.at(i + 1).isLower())))
            result += QLatin1Char(' ');
        result += result.isEmpty() ? c.toUpper() : c.toLower();
    }
    return result;
}

void ThemeEditorDialog::setJsonValueAtPath(QJsonObject &object, const QStringList &path, const QJsonValue &value)
{
    if (path.isEmpty())
        return;
    if (path.size() == 1) {
        object.insert(path.first(), value);
        return;
    }
    // toObject() returns a copy, and an empty object when the member is absent or is not an
    // object. The changed copy therefore has to be inserted again below, at each level on the way
    // back up; without that the new value would be lost. A plain value standing in the middle of
    // the path is replaced by an object.
    QJsonObject member = object.value(path.first()).toObject();
    setJsonValueAtPath(member, path.mid(1), value);
    object.insert(path.first(), member);
}

// Adds one item per member and recurses into objects, extending the key path by one key per level.
// A leaf at "a" within "b" gets the path { "b", "a" }, which setJsonValueAtPath later follows to
// write the edit back. A null parent means the items go to the top level of the tree.
void ThemeEditorDialog::populateTree(QTreeWidgetItem *parent, const QJsonObject &object, const QStringList &path)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // The top-level meta block is edited through the theme info fields.
        if (path.isEmpty() && it.key() == metaKey)
            continue;
        const QStringList itemPath = path + QStringList { it.key() };
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, humanizeKey(it.key()));
        const QJsonValue value = it.value();

        if (value.isObject()) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
            // A group gets no PathRole, so editItem and startFlash ignore it even if it becomes
            // the current item.
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
            populateTree(item, value.toObject(), itemPath);
            continue;
        }

        // At most one of the three kind flags is true, since a colour is a string that passes
        // isColorString. For other strings, arrays and null all three are false, so neither
        // editing nor flashing touches them.
        const bool isColor = value.isString() && isColorString(value.toString());
        item->setData(0, PathRole, itemPath);
        item->setData(0, ColorRole, isColor);
        item->setData(0, BoolRole, value.isBool());
        item->setData(0, NumberRole, value.isDouble());
        if (isColor) {
            item->setText(1, value.toString());
            item->setData(1, Qt::DecorationRole, swatch(QColor(value.toString())));
            item->setToolTip(1, tr("Double-click to edit color"));
        } else if (value.isBool()) {
            item->setText(1, value.toBool() ? tr("true") : tr("false"));
            item->setToolTip(1, tr("Double-click to toggle"));
        } else if (value.isDouble()) {
            item->setText(1, generalNumberText(value.toDouble()));
            item->setToolTip(1, tr("Double-click to edit value"));
        } else {
            // Shown as it is and written back unchanged.
            item->setText(1, value.toString());
        }
    }
}

void ThemeEditorDialog::populateMetaFields()
{
    const QJsonObject meta = m_workingJson.value(metaKey).toObject();
    m_idLabel->setText(meta.value(QLatin1String("id")).toString());
    m_displayNameEdit->setText(meta.value(QLatin1String("displayName")).toString());
    // A missing variant reads as dark, and so does a value other than "light". Once the combo box
    // is connected, as during a load, a change of index here also runs setVariantFromCombo, so
    // m_workingJson must already hold the new theme.
    const bool light = meta.value(QLatin1String("variant")).toString(QStringLiteral("dark")) == QLatin1String("light");
    m_variantCombo->setCurrentIndex(light ? 0 : 1);
}

// Keeps the cell text, the swatch and the JSON in step, with the same upper-case text in the cell
// and the JSON. It does not announce; the caller does that once its own state is complete.
void ThemeEditorDialog::applyColorToItem(QTreeWidgetItem *item, const QColor &color)
{
    const QString text = colorText(color);
    item->setText(1, text);
    item->setData(1, Qt::DecorationRole, swatch(color));
    setJsonValueAtPath(m_workingJson, pathOf(item), text);
}

// The kind recorded when the tree was built picks the editor, not the present text. Leaves of no
// known kind fall through and stay as they are.
void ThemeEditorDialog::editItem(QTreeWidgetItem *item)
{
    if (!item || pathOf(item).isEmpty())
        return;
    if (item->data(0, ColorRole).toBool())
        editColor(item);
    else if (item->data(0, BoolRole).toBool())
        toggleBool(item);
    else if (item->data(0, NumberRole).toBool())
        editNumber(item);
}

// Previews each colour the user tries and settles the result at the end. With a start of
// "#ff0000", trying blue writes "#0000FF" and announces it; cancelling then writes "#FF0000", the
// same colour in the normalised case.
void ThemeEditorDialog::editColor(QTreeWidgetItem *item)
{
    const QColor start(item->text(1));
    // Qt's own dialog: it reports every move of the current colour, which
    // the live preview follows.
    QPointer<QColorDialog> dialog = new QColorDialog(this);
    dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    // Only now: before the alpha channel is shown, the dialog drops the alpha.
    dialog->setCurrentColor(start);
    dialog->setWindowTitle(tr("Edit: %1").arg(item->text(0)));
    // Connected after the start colour is set, so opening the dialog does not announce a change by
    // itself.
    connect(dialog, &QColorDialog::currentColorChanged, this, [this, item](const QColor &color) {
        applyColorToItem(item, color);
        announce();
    });
    // exec() runs its own event loop, in which the editor can be destroyed together with this
    // child dialog. The QPointer is then null, and neither the item nor a member may be used after
    // that.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return; // the editor went away meanwhile
    const QColor chosen = accepted ? dialog->selectedColor() : start;
    delete dialog;
    // Once more at the end, so a cancelled dialog takes back its preview.
    applyColorToItem(item, chosen);
    announce();
}

void ThemeEditorDialog::toggleBool(QTreeWidgetItem *item)
{
    // The translated cell text is the state that is read back, so it must be compared with the
    // same tr("true") that populateTree and the flash steps write.
    const bool value = item->text(1) == tr("true");
    item->setText(1, value ? tr("false") : tr("true"));
    setJsonValueAtPath(m_workingJson, pathOf(item), !value);
    announce();
}

// The present value decides the input: 12 opens an integer box, 0.35 a box with four decimals and
// a range of -1e9 to 1e9. A whole number can therefore only be changed to another whole number
// here.
void ThemeEditorDialog::editNumber(QTreeWidgetItem *item)
{
    const double current = item->text(1).toDouble();
    const QString title = tr("Edit: %1").arg(item->text(0));
    bool accepted = false;
    QString text;
    double value = 0;
    if (isWhole(current)) {
        // Cut to the int range first: a larger stored number would not fit.
        constexpr double low = std::numeric_limits<int>::min();
        constexpr double high = std::numeric_limits<int>::max();
        // Converting a double outside the int range is undefined behaviour, hence the clamp before
        // the cast: 3000000000 starts the box at 2147483647.
        const int start = static_cast<int>(std::clamp(current, low, high));
        const int chosen = QInputDialog::getInt(this, title, item->text(0), start, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max(), 1, &accepted);
        value = chosen;
        text = QString::number(chosen);
    } else {
        value = QInputDialog::getDouble(this, title, item->text(0), current, -1e9, 1e9, 4, &accepted, Qt::WindowFlags(),
                                        1);
        text = generalNumberText(value);
    }
    // The input boxes return a number on cancel too, so only this flag tells whether it may be
    // stored.
    if (!accepted)
        return;
    item->setText(1, text);
    setJsonValueAtPath(m_workingJson, pathOf(item), value);
    announce();
}

// Filtering only hides items and leaves the JSON alone. An empty search is handled apart, because
// it has to undo the hiding at all depths; clearing it leaves the tree expanded.
void ThemeEditorDialog::filterTree(const QString &text)
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        if (text.isEmpty())
            showAll(item);
        else
            filterItem(item, text);
    }
    if (!text.isEmpty())
        m_tree->expandAll();
}

// Returns whether the item stays visible, so that a group is shown when something below it
// matches. Leaves are matched on both label and value, so searching "#fa" finds colours by their
// text.
bool ThemeEditorDialog::filterItem(QTreeWidgetItem *item, const QString &text)
{
    bool visible = false;
    if (pathOf(item).isEmpty()) {
        // A group: its own label matching shows its direct children.
        if (matches(item->text(0), text)) {
            for (int i = 0; i < item->childCount(); ++i)
                item->child(i)->setHidden(false);
            visible = item->childCount() > 0;
        } else {
            // The recursive call stands before "|| visible" on purpose. The other way round, the
            // first match would short-circuit the rest and leave later siblings with the hidden
            // state of an earlier search.
            for (int i = 0; i < item->childCount(); ++i)
                visible = filterItem(item->child(i), text) || visible;
        }
    } else {
        visible = matches(item->text(0), text) || matches(item->text(1), text);
    }
    item->setHidden(!visible);
    return visible;
}

// Swaps the current leaf's value for a conspicuous one until endFlash puts it back. The swapped
// value goes into m_workingJson too, because announce sends that object. A press while a flash is
// still running is ignored; otherwise the flashed value would be saved as the original.
void ThemeEditorDialog::startFlash()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (m_flashItem || !item || pathOf(item).isEmpty())
        return;
    QJsonValue flashed;
    if (item->data(0, ColorRole).toBool()) {
        m_flashSavedValue = item->text(1);
        applyColorToItem(item, QColor(250, 0, 250));
        flashed = item->text(1);
    } else if (item->data(0, BoolRole).toBool()) {
        const bool value = item->text(1) == tr("true");
        m_flashSavedValue = value;
        item->setText(1, value ? tr("false") : tr("true"));
        flashed = !value;
    } else if (item->data(0, NumberRole).toBool()) {
        const double value = item->text(1).toDouble();
        m_flashSavedValue = value;
        // The shown number has to differ from the stored one: 12 flashes as 0, while 0 and -3
        // flash as 10.
        const double shown = value > 0 ? 0 : 10;
        item->setText(1, wholeNumberText(shown));
        flashed = shown;
    } else {
        return;
    }
    // Set only after the kind is known, so a leaf that cannot be flashed leaves no flash behind
    // for endFlash to undo.
    m_flashItem = item;
    m_flashPath = pathOf(item);
    setJsonValueAtPath(m_workingJson, m_flashPath, flashed);
    announce();
}

void ThemeEditorDialog::endFlash()
{
    if (!m_flashItem)
        return;
    // The state is copied and cleared before anything is written or announced, so a further call
    // finds no flash and returns.
    QTreeWidgetItem *item = m_flashItem;
    const QStringList path = m_flashPath;
    m_flashItem = nullptr;
    m_flashPath.clear();
    QJsonValue restored = m_flashSavedValue;
    if (item->data(0, ColorRole).toBool()) {
        applyColorToItem(item, QColor(m_flashSavedValue.toString()));
        // Taken from the cell because applyColorToItem may have changed the case of the saved
        // text; JSON and cell then agree.
        restored = item->text(1);
    } else if (item->data(0, BoolRole).toBool()) {
        item->setText(1, m_flashSavedValue.toBool() ? tr("true") : tr("false"));
    } else {
        const double value = m_flashSavedValue.toDouble();
        item->setText(1, isWhole(value) ? wholeNumberText(value) : generalNumberText(value));
    }
    setJsonValueAtPath(m_workingJson, path, restored);
    m_flashSavedValue = QJsonValue::Null;
    announce();
}

// A theme with no id or a built-in one gets a fresh user id first. That id stays in m_workingJson
// and the label, so a second export keeps it instead of making another. The file gets the
// normalised form, while the working object itself is not replaced.
void ThemeEditorDialog::exportToFile()
{
    const QString id = m_workingJson.value(metaKey).toObject().value(QLatin1String("id")).toString();
    // An exported built-in must not come back as the built-in it was made from.
    if (id.isEmpty() || id.startsWith(QLatin1String("builtin/")))
        setThemeId(QStringLiteral("user/") + QUuid::createUuid().toString(QUuid::WithoutBraces));

    const QString path = QFileDialog::getSaveFileName(this, tr("Save theme"), QString(), tr(jsonFilesFilter));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QMessageBox::warning(this, tr("Save failed"), tr("Could not open file for writing:\n%1").arg(path));
        return;
    }
    file.write(QJsonDocument(normalizeThemeJson(m_workingJson)).toJson(QJsonDocument::Indented));
}

// The file is read, parsed and checked for being an object before a member is touched, so a
// failure at any of these steps leaves the present theme and tree as they were.
void ThemeEditorDialog::loadFromFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Load theme"), QString(), tr(jsonFilesFilter));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, tr("Load failed"), tr("Could not open file:\n%1").arg(path));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        QMessageBox::warning(this, tr("Load failed"), tr("Invalid JSON:\n%1").arg(parseError.errorString()));
        return;
    }
    if (!document.isObject()) {
        QMessageBox::warning(this, tr("Load failed"), tr("Expected a JSON object."));
        return;
    }

    // Taken as it is, id and all: the file may be a theme of the user's own.
    m_workingJson = normalizeThemeJson(document.object());
    // A flash in progress refers to an item that is about to go.
    m_flashItem = nullptr;
    m_flashPath.clear();
    m_flashSavedValue = QJsonValue::Null;
    populateMetaFields();
    m_tree->clear();
    populateTree(nullptr, m_workingJson, {});
    m_tree->expandAll();
    announce();
}

// Stores the item data, "light" or "dark", rather than the translated label.
void ThemeEditorDialog::setVariantFromCombo(int index)
{
    setMetaValue(QStringLiteral("variant"), m_variantCombo->itemData(index).toString());
    announce();
}

// Leaves announcing to the caller: setThemeId must stay silent, and the name field announces only
// when its editing ends.
void ThemeEditorDialog::setMetaValue(const QString &key, const QJsonValue &value)
{
    setJsonValueAtPath(m_workingJson, { metaKey, key }, value);
}

void ThemeEditorDialog::announce()
{
    emit themeJsonChanged(m_workingJson);
}
