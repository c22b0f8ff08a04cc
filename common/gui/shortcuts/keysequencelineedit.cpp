/*
 * Records a key press as the text of a QKeySequence instead of editing text. event() claims the
 * key before window shortcuts and focus movement can use it, and keyPressEvent replaces the whole
 * text without calling the base class. The accept button emits the edit's own editingFinished, so
 * a listener sees a click on it and a loss of focus as the same signal.
 */
#include "gui/shortcuts/keysequencelineedit.h"

#include "gui/sharedguiresources.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QStyle>
#include <QToolButton>

namespace {

QToolButton *makeButton(QWidget *parent, const QString &iconPath, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(iconPath));
    button->setIconSize(QSize(15, 15));
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    // If a click gave a button the focus, the edit would lose it, and QLineEdit reports that as
    // editingFinished: Clear would end the edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

} // namespace

KeySequenceLineEdit::KeySequenceLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    initSharedGuiResources();
    // The text keeps to the right because the buttons lie over the left end.
    setAlignment(Qt::AlignRight);
    setAccessibleName(tr("Shortcut"));
    m_clearButton = makeButton(this, QStringLiteral(":/images/shortcuts/clear_shortcut.svg"), tr("Clear"));
    m_acceptButton = makeButton(this, QStringLiteral(":/images/shortcuts/accept_shortcut.svg"), tr("Accept"));
    connect(m_clearButton, &QToolButton::clicked, this, &QLineEdit::clear);
    connect(m_acceptButton, &QToolButton::clicked, this, &QLineEdit::editingFinished);
}

bool KeySequenceLineEdit::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // While a key is being captured it is the edit's, not a window
        // shortcut's.
        event->accept();
        // An accepted override makes Qt send the key on as an ordinary KeyPress, which the next
        // case gets.
        return true;
    case QEvent::KeyPress: {
        // Tab and Backtab would move the focus before keyPressEvent sees them.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QLineEdit::event(event);
}

void KeySequenceLineEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Ctrl+F arrives as two presses, Ctrl and then F. The first is swallowed and leaves the text
    // as it was.
    if (isModifierKey(key)) {
        event->accept();
        return;
    }

    const QString text = event->text();
    const Qt::KeyboardModifiers held = event->modifiers();
    // Other modifier bits are dropped, such as the keypad's, so a digit typed there is recorded as
    // the plain digit.
    Qt::KeyboardModifiers kept = held & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    // A printable symbol already says what Shift made of the key ("!" for
    // Shift+1 on many layouts): it is recorded with its own key, without Shift.
    if (held & Qt::ShiftModifier) {
        const QChar first = text.isEmpty() ? QChar() : text.at(0);
        // Shift stays for keys with no text (Shift+Left), control characters (Ctrl+Shift+F),
        // letters and digits (Shift+A) and the space; for "!" it is dropped.
        if (text.isEmpty() || !first.isPrint() || first.isLetterOrNumber() || first.isSpace())
            kept |= Qt::ShiftModifier;
    }

    const QKeySequence sequence(QKeyCombination(kept, static_cast<Qt::Key>(key)));
    setText(sequence.toString(QKeySequence::NativeText));
    event->accept();
}

void KeySequenceLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int x = style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, nullptr);
    // Centres a height of 19 pixels: an edit 29 pixels high puts the buttons at y = 5.
    const int y = (height() - 19) / 2;
    m_clearButton->move(x, y);
    m_acceptButton->move(x + m_clearButton->sizeHint().width(), y);
}
