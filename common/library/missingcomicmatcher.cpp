/*
 * Links a comic to the placeholder that stands for it as a missing comic in the same folder.
 * matchComic loads the folder's placeholders once, lets missingComicOf choose one, and makes the
 * link inside a savepoint. The choice goes by Comic Vine id, then by the comic's stored number and
 * series, then by a number read from the file name, and a step succeeds only when exactly one
 * placeholder fits. For file names, the folder's numbered comics teach where the issue number
 * stands; general patterns serve until such a position has proved itself. Linked placeholders
 * leave the cached folder state, and known numbers are added to it, so earlier comics influence
 * later ones.
 */
#include "library/missingcomicmatcher.h"
#include "db/sqlid.h"

#include "db/dbhelper.h"
#include "db/issuenumber.h"
#include "log/logger.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Compiled once per process (thread-safe statics) and only read afterwards.
// No Unicode properties: \d is an ASCII digit.
const QRegularExpression &cvdbNote()
{
    static const QRegularExpression re(QStringLiteral("\\[CVDB(\\d+)\\]"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &bracketGroup()
{
    // Each alternative excludes its own brackets from the content, so of nested groups of one kind
    // only the innermost matches: "(a (b))" loses "(b)" and keeps the rest.
    static const QRegularExpression re(QStringLiteral("\\([^()]*\\)|\\[[^\\[\\]]*\\]|\\{[^{}]*\\}"));
    return re;
}

const QRegularExpression &numberOccurrence()
{
    static const QRegularExpression re(QStringLiteral("\\d+(?:\\.\\d+)?"));
    return re;
}

const QRegularExpression &notAnIssueWord()
{
    // The word boundaries keep short entries such as gn from matching inside "design".
    static const QRegularExpression re(
            QStringLiteral("\\b(special|annual|one[ -]shot|tpb|trade paper back|omnibus|compendium|absolute|graphic "
                           "novel|gn|fcbd|giant[ -]size|director's cut|box[ -]set|anthology|prologue|epilogue|"
                           "reference)\\b|\\bsp\\d+\\b"),
            QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Tried in order, and the first pattern that matches decides, so moving one changes results. Each
// must hold the issue number in its first capture group, the one issueNumberFromFileName returns.
const QList<QRegularExpression> &issuePatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        // The (?![\d.]) after a number stops the match from backing off to fewer digits. In "Name
        // 12 vol 3" the 12 is refused because "vol" follows; without that check the pattern would
        // settle for the 1. The 3 is refused by the lookbehind for "vol", so this name yields no
        // number.
        const QStringList texts {
            QStringLiteral("\\((\\d+) of \\d+"),
            QStringLiteral("^.+?(\\d+)[\\s-]?\\(of"),
            QStringLiteral("^.+?\\S\\.\\d (\\d+)"),
            QStringLiteral("^.+? v\\d+ (?:c ?)?(\\d+(?:\\.\\d+)?)"),
            QStringLiteral("^.+?\\s#(\\d+(?:\\.\\d+)?)"),
            QStringLiteral("^.+?(?:(?:chapter|ch|c)\\.?|issue)\\s#?(\\d+(?:\\.\\d+)?)"),
            QStringLiteral("^.+?(?<!vol)(?<!vol\\.)(?<!volume)\\s(\\d+(?:\\.\\d+)?)(?![\\d.])\\s*-"),
            QStringLiteral("^.+?(?<!vol)(?<!vol\\.)(?<!volume) (\\d+(?:\\.\\d+)?)(?![\\d.])"
                           "(?!\\s*-?\\s*(?:vol(?:ume)?|tome)(?![a-z]))"),
            QStringLiteral("^.+?-(?:chapter-)?(\\d+)"),
        };
        QList<QRegularExpression> compiled;
        for (const QString &text : texts)
            compiled.append(QRegularExpression(text, QRegularExpression::CaseInsensitiveOption));
        return compiled;
    }();
    return patterns;
}

QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// The name before its last dot, when that dot is not the first character.
QString withoutSuffix(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

// Picks the one placeholder that passes; none, or several, pick nothing.
template<typename Test> std::optional<Placeholder> unique(const QList<Placeholder> &placeholders, Test test)
{
    std::optional<Placeholder> found;
    for (const Placeholder &placeholder : placeholders) {
        if (!test(placeholder))
            continue;
        if (found)
            return std::nullopt;
        found = placeholder;
    }
    return found;
}

// One number in a file name, with the text before it as the key that identifies its position.
struct Occurrence
{
    QString key;
    QString number;
};

// "Series 2 003 (2011).cbz" is normalized to "series 2 003" and gives two occurrences: key "series
// " with number 2, and key "series # " with number 003. Text after a number is not part of its
// key, so differing titles there do not matter.
QList<Occurrence> occurrences(const QString &fileName)
{
    const QString stem = normalizedFileStem(fileName);
    QList<Occurrence> found;
    QRegularExpressionMatchIterator it = numberOccurrence().globalMatch(stem);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString key = stem.left(match.capturedStart());
        // Earlier numbers become # so that files differing only in those numbers share one key.
        key.replace(numberOccurrence(), QStringLiteral("#"));
        found.append({ key, match.captured() });
    }
    return found;
}

// A position needs three agreeing files, as one or two may agree by chance. A single mismatch
// rules it out for good, because learn only ever adds to the counts.
bool isReliable(const MissingComicMatcher::NumberPrefixStats &stats)
{
    return stats.matches >= 3 && stats.mismatches == 0;
}

} // namespace

// The id field wins over the notes; without it, a note containing "[CVDB12345]" gives 12345. The
// result is empty when neither holds an id.
QString comicVineIdOf(const DescriptiveComicMetadata &metadata)
{
    const QString own = text(metadata.comicVineID).trimmed();
    if (!own.isEmpty())
        return own;
    const QRegularExpressionMatch match = cvdbNote().match(text(metadata.notes));
    return match.hasMatch() ? match.captured(1) : QString();
}

// Whitespace is collapsed last because a removed group leaves the spaces from both its sides:
// "Some_Name (2011) 004.cbz" ends as "some name 004".
QString normalizedFileStem(const QString &fileName)
{
    QString stem = withoutSuffix(fileName);
    stem.replace(QLatin1Char('_'), QLatin1Char(' '));
    stem.remove(bracketGroup());
    return stem.toCaseFolded().simplified();
}

// Returns the digits as written, leading zeros included. Bracketed text is kept here, unlike in
// normalizedFileStem, because some patterns read forms such as "(3 of 6)".
std::optional<QString> issueNumberFromFileName(const QString &fileName)
{
    QString stem = withoutSuffix(fileName);
    // An underscore counts as a word character in a regular expression, so "_annual_" would have
    // no word boundary and slip past the check below.
    stem.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (notAnIssueWord().match(stem).hasMatch())
        return std::nullopt;
    for (const QRegularExpression &pattern : issuePatterns()) {
        const QRegularExpressionMatch match = pattern.match(stem);
        if (match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

namespace NumberPositions {

// Every number in the name is judged against the known one. "Series 2 12.cbz" with known number 12
// adds a match to "series # " and a mismatch to "series ".
void learn(Table &table, const QString &fileName, const QString &knownNumber)
{
    for (const Occurrence &occurrence : occurrences(fileName)) {
        MissingComicMatcher::NumberPrefixStats &stats = table[occurrence.key];
        if (sameNumber(occurrence.number, knownNumber))
            ++stats.matches;
        else
            ++stats.mismatches;
    }
}

bool hasReliableKey(const Table &table)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (isReliable(it.value()))
            return true;
    }
    return false;
}

// Numbers at unknown or unproven positions are skipped. If two reliable positions hold different
// numbers, the name is ambiguous and gives nothing.
std::optional<QString> read(const Table &table, const QString &fileName)
{
    std::optional<QString> held;
    for (const Occurrence &occurrence : occurrences(fileName)) {
        const auto stats = table.constFind(occurrence.key);
        if (stats == table.cend() || !isReliable(stats.value()))
            continue;
        if (held && !sameNumber(*held, occurrence.number))
            return std::nullopt;
        held = occurrence.number;
    }
    return held;
}

} // namespace NumberPositions

void MissingComicMatcher::buildNumberPrefixes(const ComicDB &comic, FolderState &state, const QSqlDatabase &database)
{
    // The table is created before the query, so after a failed read it stays empty and is not
    // built again for this folder; file names are then read by the general patterns until enough
    // numbers are remembered.
    state.numberPrefixes.emplace();
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT c.fileName, ci.number FROM comic c INNER JOIN comic_info ci ON ci.id = "
                                 "c.comicInfoId WHERE c.parentId = :folder_id AND c.id <> :comic_id AND "
                                 "TRIM(COALESCE(ci.number, '')) <> ''"));
    query.bindValue(QStringLiteral(":folder_id"), sqlId(comic.parentId));
    query.bindValue(QStringLiteral(":comic_id"), sqlId(comic.id));
    if (!query.exec()) {
        QLOG_ERROR() << "Unable to read the numbered comics of a folder:" << query.lastError().text();
        return;
    }
    while (query.next())
        NumberPositions::learn(*state.numberPrefixes, query.value(0).toString(), query.value(1).toString());
}

// Without a table there is nothing to add to: buildNumberPrefixes reads the folder's stored
// numbers itself when it first runs.
void MissingComicMatcher::rememberNumber(FolderState &state, const QString &fileName, const QString &number)
{
    if (!state.numberPrefixes || number.trimmed().isEmpty())
        return;
    NumberPositions::learn(*state.numberPrefixes, fileName, number);
}

std::optional<Placeholder> MissingComicMatcher::missingComicOf(const ComicDB &comic, FolderState &state,
                                                               const QSqlDatabase &database)
{
    const QList<Placeholder> &placeholders = state.placeholders;

    const QString comicVineId = comicVineIdOf(comic.info);
    // An id that fits no placeholder, or several, is not final: the search goes on with the
    // number.
    if (!comicVineId.isEmpty()) {
        if (std::optional<Placeholder> found = unique(placeholders, [&](const Placeholder &placeholder) {
                return comicVineIdOf(placeholder) == comicVineId;
            }))
            return found;
    }

    const QString number = text(comic.info.number).trimmed();
    // A comic with a stored number is decided here, match or not; its file name is not consulted.
    if (!number.isEmpty()) {
        const QString series = text(comic.info.series).simplified();
        return unique(placeholders, [&](const Placeholder &placeholder) {
            const QString placeholderSeries = text(placeholder.series).simplified();
            // A series missing on either side counts as agreement, so it takes two different names
            // to rule a placeholder out.
            const bool seriesAgree = series.isEmpty() || placeholderSeries.isEmpty()
                    || series.compare(placeholderSeries, Qt::CaseInsensitive) == 0;
            return seriesAgree && sameNumber(text(placeholder.number), number);
        });
    }

    if (!state.numberPrefixes)
        buildNumberPrefixes(comic, state, database);
    // Once the folder has a reliable position, the general patterns are out of use: a name that
    // fits no learned position gives no match instead of a guess.
    const std::optional<QString> fileNumber = NumberPositions::hasReliableKey(*state.numberPrefixes)
            ? NumberPositions::read(*state.numberPrefixes, comic.name)
            : issueNumberFromFileName(comic.name);
    if (!fileNumber)
        return std::nullopt;
    return unique(placeholders,
                  [&](const Placeholder &placeholder) { return sameNumber(text(placeholder.number), *fileNumber); });
}

// Returns the id of the linked placeholder, or no value when nothing fits or a database step
// fails. cleanup is added to only after a successful link.
std::optional<quint64> MissingComicMatcher::matchComic(const ComicDB &comic, const QString &libraryDataPath,
                                                       QSqlDatabase &database, PlaceholderLinkCleanup &cleanup)
{
    auto stateIt = m_folders.find(comic.parentId);
    if (stateIt == m_folders.end()) {
        // A failed read is not cached, so the folder's next comic tries again. An empty list is
        // cached, so a folder without placeholders costs one query.
        std::optional<QList<Placeholder>> placeholders = DBHelper::getFolderPlaceholders(comic.parentId, database);
        if (!placeholders)
            return std::nullopt;
        stateIt = m_folders.insert(comic.parentId, FolderState { std::move(*placeholders), std::nullopt });
    }
    FolderState &state = stateIt.value();
    if (state.placeholders.isEmpty())
        return std::nullopt;

    const QString ownNumber = text(comic.info.number);
    const std::optional<Placeholder> placeholder = missingComicOf(comic, state, database);
    if (!placeholder) {
        // An unmatched comic can still teach where its folder's names carry the number.
        rememberNumber(state, comic.name, ownNumber);
        return std::nullopt;
    }

    // A savepoint nests inside a transaction the caller may have open, so a failed link undoes its
    // own changes and leaves the earlier ones in place.
    QSqlQuery savepoint(database);
    if (!savepoint.exec(QStringLiteral("SAVEPOINT missing_comic_match")))
        return std::nullopt;

    PlaceholderLinkCleanup local;
    const bool linked = assignComicToPlaceholder(placeholder->id, comic.info.id, libraryDataPath, database, local);
    QSqlQuery end(database);
    if (!linked)
        end.exec(QStringLiteral("ROLLBACK TO missing_comic_match"));
    // Needed in both cases: ROLLBACK TO undoes the changes but leaves the savepoint open, and
    // RELEASE is what ends it.
    end.exec(QStringLiteral("RELEASE missing_comic_match"));

    if (!linked) {
        // The rollback covers the database alone; cover files already copied have to be removed by
        // hand.
        for (const QString &path : std::as_const(local.copiedCoverPaths))
            QFile::remove(path);
        rememberNumber(state, comic.name, ownNumber);
        return std::nullopt;
    }

    const quint64 linkedId = placeholder->id;
    // Keeps the placeholder from being chosen for a second comic. It can also settle a tie: of two
    // placeholders with the same number, the remaining one is now unique.
    state.placeholders.removeIf([linkedId](const Placeholder &p) { return p.id == linkedId; });
    // A comic without its own number teaches with the placeholder's: "Series 2 12.cbz" linked to
    // number 12 adds a match for "series # ".
    rememberNumber(state, comic.name, ownNumber.trimmed().isEmpty() ? text(placeholder->number) : ownNumber);
    cleanup.copiedCoverPaths += local.copiedCoverPaths;
    cleanup.placeholderCoverKeys += local.placeholderCoverKeys;
    cleanup.removedComicHashes += local.removedComicHashes;
    return linkedId;
}
