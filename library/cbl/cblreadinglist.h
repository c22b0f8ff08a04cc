#pragma once

#include "cbl/cblbook.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The form a reading list was read from.
enum class CblFormat : int {
    Xml = 0,
    Json = 1,
};

// A list that a JSON list names as related ("listDetails" > "relationships").
struct CblRelationship
{
    QString name;
    QString uuid;
    QString relationship;

    bool operator==(const CblRelationship &) const = default;
};

// Where a JSON list comes from ("listDetails" > "source").
struct CblListSource
{
    QString name;
    QString url;
    QString id;

    bool operator==(const CblListSource &) const = default;
};

// A whole reading list as read from its file. The XML form carries the name,
// summary, counts and dates; the JSON form carries its list details and notes.
struct CblReadingList
{
    CblFormat format = CblFormat::Xml;
    QString uuid;
    QString name;
    QString summary;
    std::optional<int> numIssues;
    std::optional<int> startYear;
    std::optional<int> startMonth;
    std::optional<int> endYear;
    std::optional<int> endMonth;
    QString publisher;
    QString imprint;
    QString type;
    QStringList tags;
    QStringList coverImageUrls;
    QList<CblRelationship> relationships;
    QList<CblListSource> sources;
    QString notes;
    QList<CblBook> books;

    bool operator==(const CblReadingList &) const = default;
};
