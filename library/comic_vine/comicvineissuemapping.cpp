/*
 * Turns the JSON reply for one issue into a metadata update. metadataFromComicVineIssue drives the
 * work: it parses the reply, files the people through authorsByRole, lists the other credits
 * through creditNames, and makes a second request through storyArcPosition when the issue names an
 * arc. Title, number and series become null when absent, count and publisher come from the chosen
 * volume, and the credit fields stay unset when their member is absent. A reply that cannot be
 * parsed or reports no results gives an update with nothing set.
 */
#include "comicvineissuemapping.h"

#include "comicvineclient.h"

#include "log/logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

// A member as text, or a null value when it is absent or null.
QVariant textOrNull(const QJsonValue &value)
{
    // Absent and null both become a null QVariant, which keeps "not given" apart from an empty
    // text; the check of the arc id relies on that.
    if (value.isUndefined() || value.isNull())
        return {};
    return value.toVariant().toString();
}

// Takes numbers as well as strings: an id of 42 gives "42". An absent or null member gives an
// empty text, so a caller that must tell those cases apart uses textOrNull or presentAndNotNull.
QString text(const QJsonValue &value)
{
    return value.toVariant().toString();
}

bool presentAndNotNull(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

// The names one per line. No names give an empty text, never a null one:
// a null would be stored as NULL, and an empty text says the reply named no
// one.
QString joinedNames(const QStringList &names)
{
    const QString joined = names.join(QLatin1Char('\n'));
    return joined.isNull() ? QString(QLatin1String("")) : joined;
}

// Leaves reply untouched on a syntax error. Valid JSON whose top level is not an object gives true
// and an empty object, which the callers then reject because its result count reads as 0.
bool parse(const QByteArray &json, QJsonObject &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        QLOG_DEBUG() << "Error detected";
        return false;
    }
    reply = document.object();
    return true;
}

} // namespace

QMultiMap<QString, QString> authorsByRole(const QJsonArray &credits)
{
    QMultiMap<QString, QString> authors;
    for (const QJsonValue &credit : credits) {
        const QJsonObject person = credit.toObject();
        const QString name = text(person.value(QStringLiteral("name")));
        // One person can hold several roles in a single text: "penciler, inker" splits into
        // "penciler" and " inker", and the trim below removes the space before the exact match.
        // The name is then filed under both roles.
        const QStringList roles = text(person.value(QStringLiteral("role"))).split(QLatin1Char(','));
        for (const QString &role : roles) {
            const QString word = role.trimmed();
            if (word == QStringLiteral("writer") || word == QStringLiteral("inker")
                || word == QStringLiteral("colorist") || word == QStringLiteral("letterer")
                || word == QStringLiteral("cover"))
                authors.insert(word, name);
            else if (word == QStringLiteral("penciler") || word == QStringLiteral("penciller"))
                authors.insert(QStringLiteral("penciller"), name);
        }
    }
    return authors;
}

QStringList creditNames(const QJsonArray &credits)
{
    QStringList names;
    names.reserve(credits.size());
    for (const QJsonValue &credit : credits)
        names.append(text(credit.toObject().value(QStringLiteral("name"))));
    return names;
}

std::pair<QString, QString> storyArcPosition(const QString &arcId, const QString &issueId)
{
    bool error = false;
    bool timeout = false;
    const QByteArray body = ComicVineClient().getStoryArcDetail(arcId, error, timeout);
    if (error || timeout)
        return {};
    QJsonObject reply;
    if (!parse(body, reply) || reply.value(QStringLiteral("number_of_total_results")).toVariant().toInt() <= 0)
        return {};
    const QJsonObject arc = reply.value(QStringLiteral("results")).toObject();
    if (!arc.contains(QStringLiteral("issues")))
        return {};
    const QJsonArray issues = arc.value(QStringLiteral("issues")).toArray();
    int position = 0;
    for (qsizetype i = 0; i < issues.size(); ++i) {
        // The list may hold the id as a JSON number while issueId is text, so both sides are
        // compared as text.
        if (text(issues.at(i).toObject().value(QStringLiteral("id"))) == issueId) {
            position = int(i) + 1;
            break;
        }
    }
    // The third issue in a list of six gives "3" and "6". An issue the list does not hold gives
    // "0" and "6", because position keeps its starting value.
    return { QString::number(position), QString::number(issues.size()) };
}

DescriptiveComicMetadataUpdate metadataFromComicVineIssue(const QString &json, const SelectedVolumeInfo &volume)
{
    DescriptiveComicMetadataUpdate update;
    QJsonObject reply;
    // The update must still be without fields here: prepareMissingComic recognises an unusable
    // reply by isEmpty() and then falls back to the issue list's own data.
    if (!parse(json.toUtf8(), reply) || reply.value(QStringLiteral("number_of_total_results")).toVariant().toInt() <= 0)
        return update;

    const QJsonObject issue = reply.value(QStringLiteral("results")).toObject();
    update.setField(MetadataField::Title, textOrNull(issue.value(QStringLiteral("name"))));
    update.setField(MetadataField::Number, textOrNull(issue.value(QStringLiteral("issue_number"))));
    update.setField(MetadataField::Series,
                    textOrNull(issue.value(QStringLiteral("volume")).toObject().value(QStringLiteral("name"))));

    if (presentAndNotNull(issue, QStringLiteral("person_credits"))) {
        const QMultiMap<QString, QString> authors
                = authorsByRole(issue.value(QStringLiteral("person_credits")).toArray());
        const std::pair<MetadataField, QString> roles[] = {
            { MetadataField::Writer, QStringLiteral("writer") },
            { MetadataField::Penciller, QStringLiteral("penciller") },
            { MetadataField::Inker, QStringLiteral("inker") },
            { MetadataField::Colorist, QStringLiteral("colorist") },
            { MetadataField::Letterer, QStringLiteral("letterer") },
            { MetadataField::CoverArtist, QStringLiteral("cover") },
        };
        // Once the credits are present, a role nobody holds is set too, to an empty text. values()
        // returns the latest insertion first, so writers credited as A, then B, are stored as B,
        // then A.
        for (const auto &[field, role] : roles)
            update.setField(field, joinedNames(authors.values(role)));
    }

    if (presentAndNotNull(issue, QStringLiteral("cover_date"))) {
        // "2011-06-01" splits into three parts, is reversed and joined to "01/06/2011". A text
        // with any other number of parts leaves the date unset.
        QStringList parts = text(issue.value(QStringLiteral("cover_date"))).split(QLatin1Char('-'));
        if (parts.size() == 3) {
            std::reverse(parts.begin(), parts.end());
            update.setField(MetadataField::Date, parts.join(QLatin1Char('/')));
        }
    }

    // Whitespace alone counts as no text, so a blank description still lets the deck be used. The
    // volume's description comes last and only when the volume has at most one issue; with 12
    // issues the synopsis stays unset.
    const auto filledText = [&issue](const QString &key) {
        return presentAndNotNull(issue, key) && !text(issue.value(key)).trimmed().isEmpty();
    };
    if (filledText(QStringLiteral("description")))
        update.setField(MetadataField::Synopsis, text(issue.value(QStringLiteral("description"))));
    else if (filledText(QStringLiteral("deck")))
        update.setField(MetadataField::Synopsis, text(issue.value(QStringLiteral("deck"))));
    else if (!volume.description.trimmed().isEmpty() && volume.numIssues <= 1)
        update.setField(MetadataField::Synopsis, volume.description.trimmed());

    if (presentAndNotNull(issue, QStringLiteral("story_arc_credits"))) {
        // Only the first arc is used. at(0) on an empty array gives an undefined value and so an
        // empty object, whose null id skips the arc without a request.
        const QJsonObject arc = issue.value(QStringLiteral("story_arc_credits")).toArray().at(0).toObject();
        const QVariant arcId = textOrNull(arc.value(QStringLiteral("id")));
        if (!arcId.isNull()) {
            const auto [position, count] = storyArcPosition(arcId.toString(), text(issue.value(QStringLiteral("id"))));
            // An issue the arc's list does not hold has no place in it to store.
            if (!position.isNull() && position != QStringLiteral("0")) {
                update.setField(MetadataField::StoryArc, text(arc.value(QStringLiteral("name"))));
                update.setField(MetadataField::ArcNumber, position);
                update.setField(MetadataField::ArcCount, count);
            }
        }
    }

    const std::pair<MetadataField, QString> groups[] = {
        { MetadataField::Locations, QStringLiteral("location_credits") },
        { MetadataField::Teams, QStringLiteral("team_credits") },
        { MetadataField::Characters, QStringLiteral("character_credits") },
    };
    // An empty array passes the presence test and sets an empty text, while an absent or null
    // member leaves the field unset.
    for (const auto &[field, key] : groups) {
        if (presentAndNotNull(issue, key))
            update.setField(field, joinedNames(creditNames(issue.value(key).toArray())));
    }

    update.setField(MetadataField::Count, volume.numIssues);
    update.setField(MetadataField::Publisher, volume.publisher);
    return update;
}
