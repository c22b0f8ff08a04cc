#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// The appearance page and the theme editor ask through modal dialogs (file
// choosers, message boxes, the colour and number dialogs). A test arranges
// the answer before the click: the action runs on the first modal dialog of
// the given type to appear, from inside its own event loop, as a person's
// answer would. One that never appears answers nothing.
namespace ModalAnswer {

template<typename Dialog>
void when(std::function<void(Dialog *)> action)
{
    // Owned by the application, so one that never fired goes with it.
    auto *timer = new QTimer(QApplication::instance());
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            QPointer<Dialog> guard(dialog);
            action(dialog);
            // An action cut short by a failed check leaves it open: close
            // it, so the test goes on to report the failure.
            if (guard && guard->isVisible())
                guard->reject();
        } else if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Chooses the file in the next file chooser; an empty path cancels it.
inline void chooseFile(const QString &path, QString *caption = nullptr, QString *filters = nullptr)
{
    when<QFileDialog>([path, caption, filters](QFileDialog *chooser) {
        if (caption)
            *caption = chooser->windowTitle();
        if (filters)
            *filters = chooser->nameFilters().join(QStringLiteral(";;"));
        if (path.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->selectFile(path);
        QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
    });
}

struct Message
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Reads the next message box into *message and closes it.
inline void readMessage(Message *message)
{
    when<QMessageBox>([message](QMessageBox *box) {
        message->title = box->windowTitle();
        message->text = box->text();
        message->icon = box->icon();
        box->done(QMessageBox::Ok);
    });
}

} // namespace ModalAnswer
