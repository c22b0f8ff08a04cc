#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// How a value of either form becomes the text the reader keeps. Pure
// functions over strings; any thread.

// The second entity pass over an already unescaped value, for files that were
// escaped twice ("&amp;amp;" in the file ends as "&"). One pass only.
QString decodeHtmlEntities(const QString &text);
// A trimmed base-10 int with an optional sign; none when it does not parse.
std::optional<int> parseCblInt(const QString &text);

// A string value trimmed and decoded once more; a number in decimal.
QString cblJsonStringText(QString text);
QString cblJsonNumberText(double number);
// A string trimmed and decoded, a number in decimal; anything else empty.
QString cblJsonText(const QJsonValue &value);
std::optional<int> cblJsonInt(const QJsonValue &value);
// The non-empty texts of an array's elements; empty for a non-array.
QStringList cblJsonStringList(const QJsonValue &value);
