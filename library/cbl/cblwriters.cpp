/*
 * Writes reading lists as XML or JSON bytes and turns library metadata into the CblBook such a
 * list holds. Both writers go through the items in order and prefer an item's stored source when
 * it is in their own format and still parses; otherwise they build the entry from the book's
 * fields with cblBookXml or cblBookJson. The XML is put together as text, so its values pass
 * through the escaping helper, while the JSON is built as a tree and escaped by Qt.
 */
#include "cbl/cblwriters.h"

#include "cbl/cblmatchkeys.h"
#include "cbl/cblreader.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// The escape of element text and attribute values: apostrophes stay.
QString escaped(const QString &text)
{
    // A single pass, so the ampersand of an entity just written is not escaped again. Text that
    // already looks escaped gains a level: "&lt;" becomes "&amp;lt;".
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            result += QStringLiteral("&amp;");
            break;
        case u'<':
            result += QStringLiteral("&lt;");
            break;
        case u'>':
            result += QStringLiteral("&gt;");
            break;
        case u'"':
            result += QStringLiteral("&quot;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

// A null value becomes an empty text, which the book writers treat as an absent field.
QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The leading space lets calls be chained right after an element name. An empty value writes
// nothing, which the reader takes back as empty. The name is not escaped, so it must be a valid
// attribute name.
QString cblXmlAttribute(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return QString();
    return u' ' + name + QStringLiteral("=\"") + escaped(value) + u'"';
}

QString cblBookXml(const CblBook &book)
{
    // A book without a year takes the part of its cover date before the first dash: "2012-05-16"
    // gives "2012". The month and day are not written in this form.
    const QString year = book.year.isEmpty() ? book.coverDate.section(u'-', 0, 0) : book.year;
    QString children;
    if (!book.bookId.isEmpty())
        children += QStringLiteral("      <Id>") + escaped(book.bookId) + QStringLiteral("</Id>\n");
    for (const CblDatabaseId &id : book.databaseIds) {
        // Comic Vine ids go out under the one name "cv", however the book spelled it; other names
        // stay as they are.
        const QString name = isComicVineDatabase(id) ? QStringLiteral("cv") : id.name;
        children += QStringLiteral("      <Database") + cblXmlAttribute(QStringLiteral("Name"), name)
                + cblXmlAttribute(QStringLiteral("Series"), id.series)
                + cblXmlAttribute(QStringLiteral("Issue"), id.issue) + QStringLiteral(" />\n");
    }
    if (!book.fileName.isEmpty())
        children += QStringLiteral("      <FileName>") + escaped(book.fileName) + QStringLiteral("</FileName>\n");
    const QString start = QStringLiteral("    <Book") + cblXmlAttribute(QStringLiteral("Series"), book.series)
            + cblXmlAttribute(QStringLiteral("Number"), book.number)
            + cblXmlAttribute(QStringLiteral("Volume"), book.volume) + cblXmlAttribute(QStringLiteral("Year"), year)
            + cblXmlAttribute(QStringLiteral("Format"), book.format);
    // The children are gathered first because they decide between a self-closing tag and a start
    // and end tag.
    if (children.isEmpty())
        return start + QStringLiteral(" />\n");
    return start + QStringLiteral(">\n") + children + QStringLiteral("    </Book>\n");
}

QByteArray writeCblXml(const QString &listName, const QList<CblExportItem> &items)
{
    // These are the same two namespace prefixes that parseCblBookSource puts around a stored Book.
    // Keep them in step: a Book that passes the check there relies on them here.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<ReadingList xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n");
    xml += QStringLiteral("  <Name>") + escaped(listName) + QStringLiteral("</Name>\n");
    // The count is filled in before the piece is joined on, so a "%1" in the list name is left
    // alone. It matches the Book elements below, as each item writes exactly one.
    xml += QStringLiteral("  <NumIssues>%1</NumIssues>\n").arg(items.size());
    xml += QStringLiteral("  <Books>\n");
    for (const CblExportItem &item : items) {
        // A stored Book goes out verbatim only when it stands on its own:
        // one with a namespace prefix or an entity only its file declared
        // would make the written file unreadable.
        if (item.sourceFormat == u"xml" && !item.source.isEmpty()
            && parseCblBookSource(item.source, QStringLiteral("xml"))) {
            // Trimmed because the indent and line end are added here; line breaks inside the
            // stored text stay.
            xml += QStringLiteral("    ") + item.source.trimmed() + u'\n';
        } else {
            xml += cblBookXml(item.book);
        }
    }
    xml += QStringLiteral("  </Books>\n</ReadingList>\n");
    // The bytes must be UTF-8, as the declaration at the top says.
    return xml.toUtf8();
}

// Compares whole names without regard to case and without trimming. An empty result means an
// unknown database, and cblBookJson then leaves the id out.
QString canonicalCblDatabaseName(const QString &name)
{
    const auto is = [&name](const char *known) { return name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0; };
    if (is("cv") || is("comicvine"))
        return QStringLiteral("comicvine");
    if (is("gcd") || is("grandcomicsdatabase"))
        return QStringLiteral("grandComicsDatabase");
    if (is("metron"))
        return QStringLiteral("metron");
    return QString();
}

QJsonObject cblBookJson(const CblBook &book)
{
    QJsonObject issue;
    if (!book.series.isEmpty())
        issue.insert(QStringLiteral("seriesName"), book.series);
    bool ok = false;
    // The volume counts as a start year only when it is a number from 1900 to 2100: "2012" is
    // written as the number 2012, while "2" leaves the key out.
    const int startYear = book.volume.toInt(&ok, 10);
    if (ok && startYear >= 1900 && startYear <= 2100)
        issue.insert(QStringLiteral("seriesStartYear"), startYear);
    if (!book.number.isEmpty())
        issue.insert(QStringLiteral("issueNumber"), book.number);
    if (!book.coverDate.isEmpty())
        issue.insert(QStringLiteral("issueCoverDate"), book.coverDate);
    if (!book.issueType.isEmpty())
        issue.insert(QStringLiteral("issueType"), book.issueType);
    QJsonArray ids;
    for (const CblDatabaseId &id : book.databaseIds) {
        const QString name = canonicalCblDatabaseName(id.name);
        if (name.isEmpty())
            continue;
        ids.append(QJsonObject { { QStringLiteral("name"), name },
                                 { QStringLiteral("series"), id.series },
                                 { QStringLiteral("issue"), id.issue } });
    }
    // When no id has a known database, the key is left out instead of holding an empty array.
    if (!ids.isEmpty())
        issue.insert(QStringLiteral("id"), ids);
    return issue;
}

QByteArray writeCblJson(const QString &listName, const QList<CblExportItem> &items, const QString &uuid)
{
    QJsonArray issues;
    for (const CblExportItem &item : items) {
        if (item.sourceFormat == u"json" && !item.source.isEmpty()) {
            // The stored issue is parsed and put into the tree, so keys that CblBook has no field
            // for survive, though the layout is written anew. Text that is no JSON object falls
            // through to the book's fields.
            QJsonParseError error;
            const QJsonDocument stored = QJsonDocument::fromJson(item.source.toUtf8(), &error);
            if (error.error == QJsonParseError::NoError && stored.isObject()) {
                issues.append(stored.object());
                continue;
            }
        }
        issues.append(cblBookJson(item.book));
    }
    // QJsonObject keeps its keys sorted, so the order of these inserts does not show in the file:
    // issueList comes before listDetails.
    QJsonObject root;
    root.insert(QStringLiteral("fileDetails"),
                QJsonObject { { QStringLiteral("version"), 1 }, { QStringLiteral("UUID"), uuid } });
    root.insert(QStringLiteral("listDetails"), QJsonObject { { QStringLiteral("name"), listName } });
    root.insert(QStringLiteral("issueList"), issues);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The position alone tells the fields apart: series, number, volume, date, format, Comic Vine id.
// Reordering them changes what each index means to a caller.
std::array<QString, 6> cblLinkFields(const DescriptiveComicMetadata &metadata)
{
    return { text(metadata.series), text(metadata.number), text(metadata.volume),
             text(metadata.date),   text(metadata.format), text(metadata.comicVineID) };
}

CblBook cblBookFromMetadata(const DescriptiveComicMetadata &metadata)
{
    CblBook book;
    book.series = text(metadata.series);
    book.number = text(metadata.number);
    book.volume = text(metadata.volume);
    book.format = text(metadata.format);
    const QString date = text(metadata.date);
    // The year is set apart from the full date, so a date with a usable year but an impossible day
    // can still give a year.
    const int year = yearOfLibraryDate(date);
    if (year > 0)
        book.year = QString::number(year);
    const QStringList parts = date.split(u'/');
    if (parts.size() == 3) {
        bool dayOk = false;
        bool monthOk = false;
        bool yearOk = false;
        // Library dates run day/month/year while QDate takes the year first, hence the reversed
        // parts: "1/5/2012" becomes "2012-05-01". A day such as 31/2/2012 is not valid and leaves
        // the cover date empty.
        const QDate day(parts.at(2).trimmed().toInt(&yearOk), parts.at(1).trimmed().toInt(&monthOk),
                        parts.at(0).trimmed().toInt(&dayOk));
        if (dayOk && monthOk && yearOk && day.isValid())
            book.coverDate = day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString comicVineId = text(metadata.comicVineID).trimmed();
    // The trimmed id is stored as the issue, with the series id left empty. The name "cv" is one
    // that canonicalCblDatabaseName knows, so the id also reaches the JSON form.
    if (!comicVineId.isEmpty())
        book.databaseIds.append({ QStringLiteral("cv"), QString(), comicVineId });
    return book;
}
