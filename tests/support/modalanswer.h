#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

// Modal dialogs (message boxes, file choosers, input boxes) run their own
// event loop, so a test arranges its answers before the action that asks:
// each answer waits, in the order given, for the next modal dialog of its
// type and acts on it from inside that dialog's loop, as a person would.
//
// Sound by construction: the answers and their timer belong to one object of
// the application, an answer captures only values and shared records (never
// a test's locals), and what it saw is written to a record the test holds
// through a shared pointer. A test that ends with answers left calls clear()
// (the fixtures' cleanup does), and an answer whose dialog never comes gives
// up after its time-out and marks its record as not seen.
namespace ModalAnswer {

// What an answer saw of its dialog.
struct Seen
{
    bool seen = false;
    bool timedOut = false;
    QString title;
    // Message boxes.
    QString text;
    QString informativeText;
    QString detailedText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // the texts, mnemonic marks removed, in layout order
    QString defaultButton;
    QString pressed;
    bool windowModal = false;
    // File choosers.
    QStringList nameFilters;
    QString directory;
    QString proposedFile;
    // Input boxes.
    QString label;
    QString inputText;
};
using SeenPtr = std::shared_ptr<Seen>;

inline QString plainText(QString text)
{
    // "&&" is a literal ampersand, a single "&" marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

namespace Detail {

class Answerer : public QObject
{
public:
    // Returns true when it took the widget (and acted on it).
    using Answer = std::function<bool(QWidget *)>;

    static Answerer &instance()
    {
        static QPointer<Answerer> answerer;
        if (!answerer)
            answerer = new Answerer(QApplication::instance());
        return *answerer;
    }

    void add(Answer answer, SeenPtr seen, int timeoutMs)
    {
        m_queue.push_back({ std::move(answer), std::move(seen), timeoutMs });
        if (m_queue.size() == 1)
            m_waiting.restart();
        m_timer.start();
    }

    void clear()
    {
        m_queue.clear();
        m_timer.stop();
    }

    bool idle() const { return m_queue.empty(); }

private:
    struct Entry
    {
        Answer answer;
        SeenPtr seen;
        int timeoutMs;
    };

    explicit Answerer(QObject *parent)
        : QObject(parent)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    }

    void poll()
    {
        if (m_queue.empty()) {
            m_timer.stop();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        // The dialog answered last may still be closing: the next answer is
        // for the next dialog.
        if (modal && modal != m_lastAnswered && modal->isVisible()) {
            Entry entry = m_queue.front();
            if (entry.answer(modal)) {
                m_lastAnswered = modal;
                m_queue.pop_front();
                m_waiting.restart();
                return;
            }
        }
        if (m_waiting.elapsed() > m_queue.front().timeoutMs) {
            m_queue.front().seen->timedOut = true;
            m_queue.pop_front();
            m_waiting.restart();
        }
    }

    QTimer m_timer;
    std::deque<Entry> m_queue;
    QElapsedTimer m_waiting;
    QPointer<QWidget> m_lastAnswered;
};

inline void readMessageBox(QMessageBox *box, Seen &seen)
{
    seen.seen = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.informativeText = box->informativeText();
    seen.detailedText = box->detailedText();
    seen.icon = box->icon();
    seen.windowModal = box->windowModality() == Qt::WindowModal;
    for (QAbstractButton *button : box->buttons()) {
        // The "Show Details..." toggle is a button of the box too.
        if (box->buttonRole(button) != QMessageBox::InvalidRole)
            seen.buttons.append(plainText(button->text()));
    }
    if (box->defaultButton())
        seen.defaultButton = plainText(box->defaultButton()->text());
}

inline QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) != QMessageBox::InvalidRole && plainText(button->text()) == text)
            return button;
    }
    return nullptr;
}

} // namespace Detail

constexpr int defaultTimeoutMs = 60000;

// The next modal dialog of the type gets the action; afterwards, should the
// action have left it open (a failed check inside it), it is rejected so the
// test goes on to report the failure.
template<typename Dialog> SeenPtr when(std::function<void(Dialog *, Seen &)> action, int timeoutMs = defaultTimeoutMs)
{
    auto seen = std::make_shared<Seen>();
    Detail::Answerer::instance().add(
            [action, seen](QWidget *widget) {
                auto *dialog = qobject_cast<Dialog *>(widget);
                if (!dialog)
                    return false;
                seen->seen = true;
                seen->title = dialog->windowTitle();
                QPointer<Dialog> guard(dialog);
                action(dialog, *seen);
                if (guard && guard->isVisible())
                    guard->reject();
                return true;
            },
            seen, timeoutMs);
    return seen;
}

template<typename Dialog> SeenPtr when(std::function<void(Dialog *)> action, int timeoutMs = defaultTimeoutMs)
{
    return when<Dialog>(std::function<void(Dialog *, Seen &)>([action](Dialog *dialog, Seen &) { action(dialog); }),
                        timeoutMs);
}

// Reads the next message box and presses the button with that text (without
// its mnemonic mark), or the default button for an empty text. A box without
// such a button is rejected and the record says what it offered.
inline SeenPtr answerMessage(const QString &buttonText = QString(), int timeoutMs = defaultTimeoutMs)
{
    return when<QMessageBox>(std::function<void(QMessageBox *, Seen &)>([buttonText](QMessageBox *box, Seen &seen) {
                                 Detail::readMessageBox(box, seen);
                                 QAbstractButton *button = buttonText.isEmpty()
                                         ? static_cast<QAbstractButton *>(box->defaultButton())
                                         : Detail::buttonWithText(box, buttonText);
                                 if (button) {
                                     seen.pressed = plainText(button->text());
                                     button->click();
                                 }
                             }),
                             timeoutMs);
}

// Reads the next message box and sends it a key press, as a person at the
// keyboard would (Enter picks the default button, Escape the cancel one).
inline SeenPtr pressKeyOnMessage(Qt::Key key, int timeoutMs = defaultTimeoutMs)
{
    return when<QMessageBox>(std::function<void(QMessageBox *, Seen &)>([key](QMessageBox *box, Seen &seen) {
                                 Detail::readMessageBox(box, seen);
                                 QPointer<QMessageBox> guard(box);
                                 QWidget *target = box->focusWidget() ? box->focusWidget() : box;
                                 QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                                 QApplication::sendEvent(target, &press);
                                 if (guard && box->clickedButton())
                                     seen.pressed = plainText(box->clickedButton()->text());
                             }),
                             timeoutMs);
}

// Chooses the path in the next file chooser; an empty path cancels it.
inline SeenPtr chooseFile(const QString &path, int timeoutMs = defaultTimeoutMs)
{
    return when<QFileDialog>(std::function<void(QFileDialog *, Seen &)>([path](QFileDialog *chooser, Seen &seen) {
                                 seen.nameFilters = chooser->nameFilters();
                                 seen.directory = chooser->directory().absolutePath();
                                 const QStringList selected = chooser->selectedFiles();
                                 seen.proposedFile = selected.value(0);
                                 if (path.isEmpty()) {
                                     chooser->reject();
                                     return;
                                 }
                                 chooser->selectFile(path);
                                 QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
                             }),
                             timeoutMs);
}

// Types the text into the next input box and accepts it; with accept false
// the box is cancelled after the text was typed.
inline SeenPtr fillInput(const QString &text, bool accept = true, int timeoutMs = defaultTimeoutMs)
{
    return when<QInputDialog>(
            std::function<void(QInputDialog *, Seen &)>([text, accept](QInputDialog *input, Seen &seen) {
                seen.label = input->labelText();
                seen.inputText = input->textValue();
                input->setTextValue(text);
                if (accept)
                    input->accept();
                else
                    input->reject();
            }),
            timeoutMs);
}

// Drops the answers still waiting; for a test's cleanup.
inline void clear()
{
    Detail::Answerer::instance().clear();
}

// Whether every answer given has been used (or given up).
inline bool allAnswered()
{
    return Detail::Answerer::instance().idle();
}

} // namespace ModalAnswer
