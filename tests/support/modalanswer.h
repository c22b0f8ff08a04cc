#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Modal dialogs (message boxes, file choosers, input boxes, colour and
// number dialogs) run their own event loop, so a test arranges its answers
// before the action that asks: each answer waits, in the order given, for the
// next modal dialog of its type and acts on it from inside that dialog's
// loop, as a person would.
//
// Driven by the dialogs, never by time: while an answer waits, the answerer
// watches the application's windows being shown, hidden, blocked and
// unblocked (a modal dialog blocks the others when it comes up), and after
// each such change, once the event loop runs again, looks at the active modal
// widget. A dialog shown from exec() is looked at from inside its own loop;
// one opened before its answer was arranged (QDialog::open) is looked at when
// the answer is added. An answer waits for as long as its test runs: one
// still waiting when its test function (or data row) is over is dropped
// unused, never given in the next.
//
// The free functions below capture only values and write what they saw to a
// record the test holds through a shared pointer. A Scope kept in the test
// function answers through the same queue and takes its answers back when it
// goes, so its answers may write into the test's own variables.
namespace ModalAnswer {

// What an answer saw of its dialog.
struct Seen
{
    bool seen = false;
    // Dropped unused: its test ended, or its Scope went, before the dialog came.
    bool timedOut = false;
    QString title;
    // Message boxes.
    QString text;
    QString informativeText;
    QString detailedText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standardButtons;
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
    // What a screen reader calls the box's field.
    QString fieldName;
};
using SeenPtr = std::shared_ptr<Seen>;
// A message box as a test reads it.
using Message = Seen;

inline QString plainText(QString text)
{
    // "&&" is a literal ampersand, a single "&" marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

namespace Detail {

// The test function and data row running now.
inline QString currentTest()
{
    const char *function = QTest::currentTestFunction();
    const char *row = QTest::currentDataTag();
    return QString::fromUtf8(function ? function : "") + QLatin1Char('/') + QString::fromUtf8(row ? row : "");
}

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

    // owner: the Scope that arranged it, or null.
    void add(Answer answer, SeenPtr seen, const void *owner = nullptr)
    {
        dropFinishedTests();
        m_queue.push_back({ std::move(answer), std::move(seen), owner, currentTest() });
        watch();
        // The dialog may be up already (opened without exec, or by a timer).
        scheduleLook();
    }

    // A standing answer: takes the message boxes no arranged answer takes.
    void setStanding(const void *owner, Answer answer)
    {
        m_standing.erase(std::remove_if(m_standing.begin(), m_standing.end(),
                                        [owner](const Standing &standing) { return standing.owner == owner; }),
                         m_standing.end());
        m_standing.push_back({ owner, std::move(answer) });
        watch();
        scheduleLook();
    }

    // Drops what owner arranged; its answers still waiting are marked dropped.
    void removeOwned(const void *owner)
    {
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (it->owner == owner) {
                it->seen->timedOut = true;
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
        m_standing.erase(std::remove_if(m_standing.begin(), m_standing.end(),
                                        [owner](const Standing &standing) { return standing.owner == owner; }),
                         m_standing.end());
        unwatchWhenIdle();
    }

    void clear()
    {
        for (const Entry &entry : m_queue)
            entry.seen->timedOut = true;
        m_queue.clear();
        unwatchWhenIdle();
    }

    bool idle()
    {
        dropFinishedTests();
        return m_queue.empty();
    }
    qsizetype pendingOf(const void *owner) const
    {
        return std::count_if(m_queue.begin(), m_queue.end(),
                             [owner](const Entry &entry) { return entry.owner == owner; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            // A window came, went, or a modal dialog now stands over the
            // others: the active modal widget may have changed. It is looked
            // at once the event loop runs again, from inside the dialog's own
            // loop when exec() opened it (at the Show the dialog is not modal
            // yet, and its loop has not started).
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                scheduleLook();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Entry
    {
        Answer answer;
        SeenPtr seen;
        const void *owner;
        QString test;
    };
    struct Standing
    {
        const void *owner;
        Answer answer;
    };

    explicit Answerer(QObject *parent)
        : QObject(parent)
    {
    }

    void watch()
    {
        if (!m_watching) {
            QApplication::instance()->installEventFilter(this);
            m_watching = true;
        }
    }

    void unwatchWhenIdle()
    {
        if (m_watching && m_queue.empty() && m_standing.empty()) {
            QApplication::instance()->removeEventFilter(this);
            m_watching = false;
        }
    }

    // One look at a time is pending; it is queued, so it runs in whichever
    // event loop runs next (a nested one included).
    void scheduleLook()
    {
        if (m_lookPending)
            return;
        m_lookPending = true;
        QMetaObject::invokeMethod(this, [this] { look(); }, Qt::QueuedConnection);
    }

    void dropFinishedTests()
    {
        // An answer of a test that is over is dropped, never given in the next.
        const QString test = currentTest();
        while (!m_queue.empty() && m_queue.front().test != test) {
            m_queue.front().seen->timedOut = true;
            m_queue.pop_front();
        }
    }

    void look()
    {
        m_lookPending = false;
        dropFinishedTests();
        if (m_queue.empty() && m_standing.empty()) {
            unwatchWhenIdle();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        // The dialog answered last may still be closing: the next answer is
        // for the next dialog.
        if (!modal || modal == m_lastAnswered || !modal->isVisible())
            return;
        if (!m_queue.empty()) {
            // Off the queue before it acts: a dialog the action opens is for
            // the next answer.
            Entry entry = m_queue.front();
            m_queue.pop_front();
            if (give(modal, entry.answer))
                return;
            m_queue.push_front(entry);
        }
        for (const Standing &standing : std::vector<Standing>(m_standing.begin(), m_standing.end())) {
            if (give(modal, standing.answer))
                return;
        }
    }

    bool give(QWidget *modal, const Answer &answer)
    {
        QPointer<QWidget> previous = m_lastAnswered;
        m_lastAnswered = modal;
        if (answer(modal)) {
            // What the answer left standing (a dialog beneath, or one opened
            // over it that is already up) is looked at afresh.
            scheduleLook();
            return true;
        }
        m_lastAnswered = previous;
        return false;
    }

    std::deque<Entry> m_queue;
    std::vector<Standing> m_standing;
    QPointer<QWidget> m_lastAnswered;
    bool m_watching = false;
    bool m_lookPending = false;
};

inline void readMessageBox(QMessageBox *box, Seen &seen)
{
    seen.seen = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.informativeText = box->informativeText();
    seen.detailedText = box->detailedText();
    seen.icon = box->icon();
    seen.standardButtons = box->standardButtons();
    seen.windowModal = box->windowModality() == Qt::WindowModal;
    seen.buttons.clear();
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

// Answers a box with a standard button, clicked as a person would: the
// static boxes report the button clicked, not the dialog's result code. A
// box without it is closed with it as its result.
inline void pressStandard(QMessageBox *box, QMessageBox::StandardButton answer, Seen &seen)
{
    readMessageBox(box, seen);
    if (QAbstractButton *button = box->button(answer)) {
        seen.pressed = plainText(button->text());
        button->click();
    } else {
        box->done(answer);
    }
}

template<typename Dialog> Answerer::Answer answerFor(std::function<void(Dialog *, Seen &)> action, SeenPtr seen)
{
    return [action, seen](QWidget *widget) {
        auto *dialog = qobject_cast<Dialog *>(widget);
        if (!dialog)
            return false;
        seen->seen = true;
        seen->title = dialog->windowTitle();
        QPointer<Dialog> guard(dialog);
        action(dialog, *seen);
        // An action cut short by a failed check leaves it open: close it, so
        // the test goes on to report the failure.
        if (guard && guard->isVisible())
            guard->reject();
        return true;
    };
}

inline std::function<void(QMessageBox *, Seen &)> pressing(const QString &buttonText)
{
    return [buttonText](QMessageBox *box, Seen &seen) {
        readMessageBox(box, seen);
        QAbstractButton *button = buttonText.isEmpty() ? static_cast<QAbstractButton *>(box->defaultButton())
                                                       : buttonWithText(box, buttonText);
        if (button) {
            seen.pressed = plainText(button->text());
            button->click();
        }
    };
}

inline std::function<void(QMessageBox *, Seen &)> pressingKey(Qt::Key key)
{
    return [key](QMessageBox *box, Seen &seen) {
        readMessageBox(box, seen);
        QPointer<QMessageBox> guard(box);
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        if (guard && box->clickedButton())
            seen.pressed = plainText(box->clickedButton()->text());
    };
}

inline std::function<void(QFileDialog *, Seen &)> choosing(const QString &path)
{
    return [path](QFileDialog *chooser, Seen &seen) {
        seen.nameFilters = chooser->nameFilters();
        seen.directory = chooser->directory().absolutePath();
        seen.proposedFile = chooser->selectedFiles().value(0);
        if (path.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->selectFile(path);
        // selectFile leaves the name field alone while it has the focus,
        // which it has once the chooser's window was activated: whether it
        // was by now is a matter of speed. A whole path in the field is what
        // the chooser reads either way.
        if (auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(path).absoluteFilePath());
        QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
    };
}

inline std::function<void(QInputDialog *, Seen &)> filling(const QString &text, bool accept)
{
    return [text, accept](QInputDialog *input, Seen &seen) {
        seen.label = input->labelText();
        seen.inputText = input->textValue();
        if (auto *field = input->findChild<QLineEdit *>()) {
            if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field))
                seen.fieldName = accessible->text(QAccessible::Name);
        }
        input->setTextValue(text);
        if (accept)
            input->accept();
        else
            input->reject();
    };
}

} // namespace Detail

// The next modal dialog of the type gets the action; afterwards, should the
// action have left it open (a failed check inside it), it is rejected so the
// test goes on to report the failure.
template<typename Dialog> SeenPtr when(std::function<void(Dialog *, Seen &)> action)
{
    auto seen = std::make_shared<Seen>();
    Detail::Answerer::instance().add(Detail::answerFor<Dialog>(std::move(action), seen), seen);
    return seen;
}

template<typename Dialog> SeenPtr when(std::function<void(Dialog *)> action)
{
    return when<Dialog>(std::function<void(Dialog *, Seen &)>([action](Dialog *dialog, Seen &) { action(dialog); }));
}

// Reads the next message box and presses the button with that text (without
// its mnemonic mark), or the default button for an empty text. A box without
// such a button is rejected and the record says what it offered.
inline SeenPtr answerMessage(const QString &buttonText = QString())
{
    return when<QMessageBox>(Detail::pressing(buttonText));
}

// Reads the next message box and sends it a key press, as a person at the
// keyboard would (Enter picks the default button, Escape the cancel one).
inline SeenPtr pressKeyOnMessage(Qt::Key key)
{
    return when<QMessageBox>(Detail::pressingKey(key));
}

// Chooses the path in the next file chooser; an empty path cancels it.
inline SeenPtr chooseFile(const QString &path)
{
    return when<QFileDialog>(Detail::choosing(path));
}

// Types the text into the next input box and accepts it; with accept false
// the box is cancelled after the text was typed.
inline SeenPtr fillInput(const QString &text, bool accept = true)
{
    return when<QInputDialog>(Detail::filling(text, accept));
}

// For an answer arranged for a message box that must not come, checked once
// the flow under test is over: lets what is already queued run (a box shown
// from it is answered and recorded), then tells whether none came.
inline bool noneCame(const SeenPtr &answer)
{
    QCoreApplication::processEvents();
    return !answer->seen;
}

// Drops the answers still waiting (their records say timedOut); for a test's
// cleanup, or a step after which no more dialogs may come.
inline void clear()
{
    Detail::Answerer::instance().clear();
}

// Whether every answer arranged in this test has been used (or dropped by
// clear()).
inline bool allAnswered()
{
    return Detail::Answerer::instance().idle();
}

// The same answers, arranged for as long as the Scope lives: keep it in the
// test function, declared before the step that opens the dialogs. When it
// goes, its answers not given go with it, so they may write into the test's
// own variables. It can also answer every message box no other answer takes
// (answerEveryMessage), keeping what each said.
//
//     ModalAnswer::Scope answers;
//     ModalAnswer::Message message;
//     answers.chooseFile(path);
//     answers.readMessage(&message);
//     importButton->click();
//     QVERIFY(answers.allGiven());
class Scope
{
public:
    Scope() = default;
    ~Scope()
    {
        const qsizetype left = pending();
        Detail::Answerer::instance().removeOwned(this);
        // Said, not failed: a test that arranged an answer for a dialog that
        // may not come checks allGiven() itself where it matters.
        if (left > 0)
            qWarning("ModalAnswer::Scope: %d arranged answer(s) found no dialog", int(left));
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    template<typename Dialog> SeenPtr when(std::function<void(Dialog *, Seen &)> action)
    {
        auto seen = std::make_shared<Seen>();
        Detail::Answerer::instance().add(Detail::answerFor<Dialog>(std::move(action), seen), seen, this);
        return seen;
    }
    template<typename Dialog> SeenPtr when(std::function<void(Dialog *)> action)
    {
        return when<Dialog>(
                std::function<void(Dialog *, Seen &)>([action](Dialog *dialog, Seen &) { action(dialog); }));
    }

    // Chooses path in the next file chooser (an empty path cancels it), and
    // tells its caption and filters (joined by ";;").
    SeenPtr chooseFile(const QString &path, QString *caption = nullptr, QString *filters = nullptr)
    {
        const auto choose = Detail::choosing(path);
        return when<QFileDialog>(std::function<void(QFileDialog *, Seen &)>(
                [choose, caption, filters](QFileDialog *chooser, Seen &seen) {
                    if (caption)
                        *caption = chooser->windowTitle();
                    if (filters)
                        *filters = chooser->nameFilters().join(QStringLiteral(";;"));
                    choose(chooser, seen);
                }));
    }

    // Reads the next message box into *message (when given) and answers it
    // with the standard button.
    SeenPtr readMessage(Message *message = nullptr, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        return when<QMessageBox>(
                std::function<void(QMessageBox *, Seen &)>([this, message, answer](QMessageBox *box, Seen &seen) {
                    Detail::pressStandard(box, answer, seen);
                    m_messages.append(seen);
                    if (message)
                        *message = seen;
                }));
    }

    // Presses the button shown as text (mnemonics ignored), or the default
    // button for an empty text, on the next message box. A box without it
    // fails the test and is closed.
    SeenPtr answerMessage(const QString &text = QString(), Message *message = nullptr)
    {
        const auto press = Detail::pressing(text);
        return when<QMessageBox>(std::function<void(QMessageBox *, Seen &)>([this, press, text,
                                                                             message](QMessageBox *box, Seen &seen) {
            press(box, seen);
            m_messages.append(seen);
            if (message)
                *message = seen;
            if (seen.pressed.isEmpty())
                QTest::qFail(qPrintable(QStringLiteral("The message box \"%1\" has no button \"%2\" (it has: %3)")
                                                .arg(seen.title, text, seen.buttons.join(QStringLiteral(", ")))),
                             __FILE__, __LINE__);
        }));
    }

    SeenPtr pressKeyOnMessage(Qt::Key key) { return when<QMessageBox>(Detail::pressingKey(key)); }

    // Types text into the next input dialog and accepts it (or cancels it
    // once typed).
    SeenPtr fillInput(const QString &text, bool accept = true)
    {
        return when<QInputDialog>(Detail::filling(text, accept));
    }

    // Until the Scope goes, every message box no arranged answer takes is
    // read into messages() and answered with the standard button.
    void answerEveryMessage(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        Detail::Answerer::instance().setStanding(this, [this, answer](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box)
                return false;
            Seen seen;
            Detail::pressStandard(box, answer, seen);
            m_messages.append(seen);
            return true;
        });
    }

    // Every message box this Scope read, in the order they came.
    const QList<Message> &messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }

    // Answers arranged here and not given yet.
    qsizetype pending() const { return Detail::Answerer::instance().pendingOf(this); }
    bool allGiven() const { return pending() == 0; }

private:
    QList<Message> m_messages;
};

} // namespace ModalAnswer
