#pragma once

#include <QAccessible>
#include <QLabel>
#include <QSet>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <memory>

// Walks a window's accessibility tree as an assistive tool gets it and finds
// the labels that a screen reader would read as something else than what
// they show (a label is read as its text, names belong on controls), and
// the controls it would read without a fitting name.
namespace AccessibleLabels {

// What the label shows, as a person reads it: rich text as its plain text,
// a mnemonic's "&" dropped ("&&" shows one "&").
inline QString shownText(const QLabel *label)
{
    QString text = label->text();
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

namespace Detail {

// What a check finds at one node of the walk, appended to `found`; `where`
// names the node by the classes and object names above it.
using Check = std::function<void(QAccessibleInterface *node, const QString &where, QStringList *found)>;

inline void walk(QAccessibleInterface *node, const QString &path, QSet<QObject *> *seen, QStringList *found,
                 const Check &check)
{
    if (!node || !node->isValid())
        return;
    QObject *object = node->object();
    if (object) {
        if (seen->contains(object))
            return;
        seen->insert(object);
    }
    QString where = path;
    if (object)
        where += QLatin1Char('/') + QString::fromLatin1(object->metaObject()->className())
                 + (object->objectName().isEmpty() ? QString() : QLatin1Char('#') + object->objectName());
    check(node, where, found);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), where, seen, found, check);
}

inline void checkLabel(QAccessibleInterface *node, const QString &where, QStringList *found)
{
    if (node->role() != QAccessible::StaticText)
        return;
    QObject *object = node->object();
    const QString name = node->text(QAccessible::Name);
    if (auto *label = qobject_cast<QLabel *>(object)) {
        const QString shown = shownText(label);
        // Qt names a label that shows nothing after its group's title
        // (a colour swatch in "Background color"): it hides no text.
        const bool namedByQt = shown.isEmpty() && label->accessibleName().isEmpty();
        if (name != shown && !namedByQt)
            found->append(QStringLiteral("%1 reads \"%2\" but shows \"%3\"").arg(where, name, shown));
    } else if (object && object->property("text").isValid()) {
        const QString shown = object->property("text").toString();
        if (name != shown)
            found->append(QStringLiteral("%1 reads \"%2\" but shows \"%3\"").arg(where, name, shown));
    }
}

// The roles of what a person presses, chooses or types into.
inline bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
        return true;
    default:
        return false;
    }
}

// Only the controls the state shows: a page not shown, or a control kept
// hidden, gets its texts when it shows (a count on a button, a sentence on a
// check box).
inline void checkControl(const QWidget *root, QAccessibleInterface *node, const QString &where, QStringList *found)
{
    const auto *widget = qobject_cast<const QWidget *>(node->object());
    if (!isControl(node->role()) || (widget && widget != root && !widget->isVisibleTo(root)))
        return;
    const QString name = node->text(QAccessible::Name).trimmed();
    if (name.isEmpty())
        found->append(QStringLiteral("%1 has no name").arg(where));
    else if (name.endsWith(QLatin1Char(':')))
        found->append(QStringLiteral("%1 is named \"%2\", colon and all").arg(where, name));
    else if (widget && !widget->accessibleName().isEmpty() && name != widget->accessibleName())
        found->append(QStringLiteral("%1 reads \"%2\" but is named \"%3\"").arg(where, name, widget->accessibleName()));
}

} // namespace Detail

// One line for each label under `root` (hidden ones included: they are read
// once shown) whose accessible name is not its shown text; empty when none.
inline QStringList misreadLabels(QWidget *root)
{
    QStringList found;
    QSet<QObject *> seen;
    Detail::walk(QAccessible::queryAccessibleInterface(root), QString(), &seen, &found, &Detail::checkLabel);
    return found;
}

// One line for each button and field that `root` shows (or shows once it
// is shown itself) that a screen reader would read without a name, with the
// colon of its label ("Folder name:"), or by another name than the program
// gave it (Qt names a combo box by its current text).
inline QStringList misnamedControls(QWidget *root)
{
    QStringList found;
    QSet<QObject *> seen;
    Detail::walk(QAccessible::queryAccessibleInterface(root), QString(), &seen, &found,
                 [root](QAccessibleInterface *node, const QString &where, QStringList *into) {
                     Detail::checkControl(root, node, where, into);
                 });
    return found;
}

// Whether the walk from `root` reaches `widget`: a test sees that the labels
// it means to check are on the tree an assistive tool gets.
inline bool reaches(QWidget *root, const QWidget *widget)
{
    QSet<QObject *> seen;
    QStringList ignored;
    Detail::walk(QAccessible::queryAccessibleInterface(root), QString(), &seen, &ignored, &Detail::checkLabel);
    return seen.contains(const_cast<QWidget *>(widget));
}

// A dialog in the state a test walks, and whatever keeps it alive.
struct Shown
{
    std::shared_ptr<void> owner;
    QWidget *root = nullptr;
    // How the texts the state means to check start; the walk has to reach
    // their labels.
    QStringList checkedTexts;
};

template<typename T> Shown own(std::shared_ptr<T> widget, const QStringList &checkedTexts = {})
{
    return { widget, widget.get(), checkedTexts };
}

// The label under `root` whose text starts so.
inline QLabel *labelShowing(QWidget *root, const QString &start)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text().startsWith(start))
            return label;
    }
    return nullptr;
}

// What is wrong with the shown state for a screen reader: a checked text no
// label shows or the walk does not reach, and every misread label.
inline QStringList problemsOf(const Shown &shown)
{
    QStringList problems;
    for (const QString &text : shown.checkedTexts) {
        QLabel *checked = labelShowing(shown.root, text);
        if (!checked)
            problems.append(QStringLiteral("no label shows \"%1\"").arg(text));
        else if (!reaches(shown.root, checked))
            problems.append(QStringLiteral("the walk does not reach \"%1\"").arg(text));
    }
    return problems + misreadLabels(shown.root);
}

} // namespace AccessibleLabels
