#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QString>

// Pages through the whole issue list of a volume, one page in flight at a
// time, and hands on one reply shaped like a single page holding every issue
// once. Each page is asked from the offset after the results so far; a page
// that brings no result not seen before, or one that reaches the total, ends
// the run.
// A page that is an error document (or whose status is not 1) ends the run
// with that document, never with a merge of the pages that did arrive; a
// time-out of any page ends it with timeOut() and no reply. Either way
// finished() comes last. Touches the network.
class ComicVineAllVolumeComicsRetriever : public QObject
{
    Q_OBJECT
public:
    // Stands for the offset in the address given to the constructor.
    static inline const QString offsetToken = QStringLiteral("%CV_OFFSET%");

    ComicVineAllVolumeComicsRetriever(const QString &volumeComicsUrl, const QString &userAgent);

    void getVolumeComicsPage(int offset);

signals:
    void allVolumeComicsInfo(const QString &json);
    void finished();
    void timeOut();

protected slots:
    void appendVolumeComicsInfo(const QByteArray &data);

private:
    QString consolidateJSON() const;
    // What tells two results apart: the id, or the whole result without one.
    static QString resultKey(const QJsonValue &result);

    QString m_volumeComicsUrl;
    QString m_userAgent;
    // Each page is parsed once, on arrival; its results are kept for the
    // merge (shared, not copied, until then).
    QList<QJsonArray> m_pages;
    QSet<QString> m_seen;
    int m_offset = 0; // of the page in flight
};
