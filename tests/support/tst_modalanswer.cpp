// The dialog answerer every dialog test stands on: each answer finds its
// dialog however the dialog comes up (from exec, opened before the answer
// was arranged, from a timer while the test waits, from inside another
// answer), never answers a later test's dialog, and chooses a file whether
// or not the chooser's name field has the focus yet.

#include "support/modalanswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestModalAnswer : public QObject
{
    Q_OBJECT

private slots:
    void answersTheBoxExecOpens();
    void answersADialogOpenedBeforeTheAnswer();
    void answersADialogATimerOpens();
    void answersADialogOpenedFromInsideAnAnswer();
    void answerLeftByAFinishedRowIsDropped_data();
    void answerLeftByAFinishedRowIsDropped();
    void scopeTakesItsAnswersBack();
    void choosesAFileWhenTheNameFieldHasTheFocus();
};

namespace {

QMessageBox::StandardButton ask(const QString &text)
{
    return QMessageBox::question(nullptr, QStringLiteral("Question"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No);
}

} // namespace

void TestModalAnswer::answersTheBoxExecOpens()
{
    const auto answer = ModalAnswer::answerMessage(QStringLiteral("Yes"));
    QCOMPARE(ask(QStringLiteral("Go on?")), QMessageBox::Yes);
    QVERIFY(answer->seen);
    QCOMPARE(answer->text, QStringLiteral("Go on?"));
    QCOMPARE(answer->buttons, QStringList({ QStringLiteral("Yes"), QStringLiteral("No") }));
    QCOMPARE(answer->defaultButton, QStringLiteral("No"));
    QCOMPARE(answer->pressed, QStringLiteral("Yes"));
    QVERIFY(ModalAnswer::allAnswered());
}

void TestModalAnswer::answersADialogOpenedBeforeTheAnswer()
{
    // Opened without exec and without a Show to come: the answer looks when
    // it is added.
    QWidget window;
    window.show();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Already up"),
                    QMessageBox::Ok | QMessageBox::Cancel, &window);
    QSignalSpy finished(&box, &QDialog::finished);
    box.open();
    QTRY_VERIFY(QApplication::activeModalWidget() == &box);
    const auto answer = ModalAnswer::answerMessage(QStringLiteral("Cancel"));
    QTRY_VERIFY(answer->seen);
    QCOMPARE(answer->text, QStringLiteral("Already up"));
    QVERIFY(answer->windowModal);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(box.clickedButton(), box.button(QMessageBox::Cancel));
}

void TestModalAnswer::answersADialogATimerOpens()
{
    QMessageBox::StandardButton result = QMessageBox::NoButton;
    ModalAnswer::Scope answers;
    ModalAnswer::Message message;
    answers.readMessage(&message, QMessageBox::Yes);
    QTimer::singleShot(0, this, [&result] { result = ask(QStringLiteral("Later")); });
    QTRY_COMPARE(result, QMessageBox::Yes);
    QCOMPARE(message.text, QStringLiteral("Later"));
    QVERIFY(answers.allGiven());
}

void TestModalAnswer::answersADialogOpenedFromInsideAnAnswer()
{
    // The first answer's click opens a second box from inside the first
    // box's loop; the second answer takes it, and the first box then closes.
    QMessageBox outer(QMessageBox::Question, QStringLiteral("Outer"), QStringLiteral("Outer box"),
                      QMessageBox::Ok | QMessageBox::Cancel);
    QMessageBox::StandardButton inner = QMessageBox::NoButton;
    connect(outer.button(QMessageBox::Ok), &QAbstractButton::clicked, this,
            [&inner] { inner = ask(QStringLiteral("Inner box")); });
    const auto first = ModalAnswer::answerMessage(QStringLiteral("OK"));
    const auto second = ModalAnswer::answerMessage(QStringLiteral("Yes"));
    QCOMPARE(outer.exec(), int(QMessageBox::Ok));
    QCOMPARE(first->text, QStringLiteral("Outer box"));
    QCOMPARE(second->text, QStringLiteral("Inner box"));
    QCOMPARE(inner, QMessageBox::Yes);
    QVERIFY(ModalAnswer::allAnswered());
}

void TestModalAnswer::answerLeftByAFinishedRowIsDropped_data()
{
    QTest::addColumn<bool>("opensBox");
    QTest::newRow("arranges an answer, no box comes") << false;
    QTest::newRow("a box comes, answered by its own row") << true;
}

void TestModalAnswer::answerLeftByAFinishedRowIsDropped()
{
    QFETCH(bool, opensBox);
    static ModalAnswer::SeenPtr left;
    if (!opensBox) {
        // Left queued when the row ends.
        left = ModalAnswer::answerMessage(QStringLiteral("Yes"));
        return;
    }
    QVERIFY(left);
    QVERIFY(!left->seen);
    const auto own = ModalAnswer::answerMessage(QStringLiteral("No"));
    QCOMPARE(ask(QStringLiteral("Which row?")), QMessageBox::No);
    QVERIFY(own->seen);
    QVERIFY(!left->seen);
    QVERIFY(left->timedOut);
}

void TestModalAnswer::scopeTakesItsAnswersBack()
{
    ModalAnswer::SeenPtr taken;
    {
        ModalAnswer::Scope answers;
        taken = answers.answerMessage(QStringLiteral("Yes"));
        QTest::ignoreMessage(QtWarningMsg, "ModalAnswer::Scope: 1 arranged answer(s) found no dialog");
    }
    QVERIFY(taken->timedOut);
    QVERIFY(ModalAnswer::allAnswered());
    const auto answer = ModalAnswer::answerMessage(QStringLiteral("No"));
    QCOMPARE(ask(QStringLiteral("After the scope")), QMessageBox::No);
    QVERIFY(!taken->seen);
    QVERIFY(answer->seen);
}

void TestModalAnswer::choosesAFileWhenTheNameFieldHasTheFocus()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("chosen.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // A chooser whose window is active and whose name field has the focus,
    // as it is when the answer comes after the window was activated.
    QFileDialog chooser(nullptr, QStringLiteral("Choose"), dir.path());
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    auto *name = chooser.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QSignalSpy selected(&chooser, &QFileDialog::fileSelected);
    chooser.setWindowModality(Qt::ApplicationModal);
    chooser.show();
    chooser.activateWindow();
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());

    const auto answer = ModalAnswer::chooseFile(path);
    QTRY_VERIFY(answer->seen);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().toString(), path);
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestModalAnswer)
#include "tst_modalanswer.moc"
