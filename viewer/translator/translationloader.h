#pragma once

#include <QString>
#include <QThread>

// One translation request on a thread of its own: a GET of the service's
// "/get" address for the text from the source to the target language,
// given up after 5000 ms. Exactly one of the three signals comes, from this
// thread, before it finishes; the strings are set before it starts and only
// read by it.
class TranslationLoader : public QThread
{
    Q_OBJECT

public:
    static constexpr int timeoutMs = 5000;

    TranslationLoader(QString text, QString source, QString target, QString serviceBase);

signals:
    // The reply's responseData.translatedText, not empty.
    void requestFinished(QString translation);
    // No reply within timeoutMs; the request is abandoned.
    void timeOut();
    // A network error (the address refused included), a body that is not
    // JSON or holds no translation.
    void error();

protected:
    void run() override;

private:
    const QString m_text;
    const QString m_source;
    const QString m_target;
    const QString m_serviceBase;
};
