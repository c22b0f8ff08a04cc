#pragma once

#include <QString>
#include <QThread>

// Merges a comics-information file into a library database on a thread of
// its own, rewriting the covers whose cover page the import changed. The
// outcome is read after the thread has finished.
class Importer : public QThread
{
    Q_OBJECT

public:
    Importer(const QString &source, const QString &destination);

    bool succeeded() const { return m_succeeded; }
    QString error() const { return m_error; }

protected:
    void run() override;

private:
    QString m_source;
    QString m_destination;
    bool m_succeeded = false;
    QString m_error;
};
