#pragma once

#include "cbl/cblimportentry.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QGridLayout;
class QLabel;

// The six compared rows: Series, Number, Volume, Year, Format, ComicVine ID.
using CblFieldFlags = std::array<bool, 6>;

// True only when both are non-blank and differ, simplified, ignoring case.
bool valuesDiffer(const QString &a, const QString &b);
CblFieldFlags fieldDifferences(const CblBook &book, const CblCandidate &candidate);
// The cover file of a comic (by hash) or placeholder (by cover key) in the
// data folder; empty when it has none or its name could leave the covers folder.
QString cblCoverPath(const QString &dataFolderPath, const CblCandidate &candidate);
// Without empty texts and duplicates, in natural order.
QStringList distinctSortedValues(const QStringList &values);
// True for a blank value or an empty list, else when the test holds for the
// value and some element.
bool anyValueMatches(const QStringList &values, const QString &value,
                     const std::function<bool(const QString &, const QString &)> &test);
QString tierDescription(int tier);

// The panel under one entry of the import list: the book as the file
// describes it beside the library comics that concern it (the chosen one, the
// possible ones, or the closest series), differences in amber with " ≠" on
// the row, and how the entry was matched. Built whole from copies in its
// constructor; choosing a possible comic only emits candidateChosen.
// GUI thread only.
class CblEntryDetail : public QWidget
{
    Q_OBJECT

public:
    CblEntryDetail(const CblImportEntry &entry, int row, int rowCount, const QList<CblLibraryComic> &closestSeries,
                   const QString &dataFolderPath, const QColor &amber, QWidget *parent = nullptr);

    // The host lines the grid's columns up with its list's columns.
    QGridLayout *gridLayout() const { return m_grid; }
    int labelColumnWidth() const { return m_labelColumnWidth; }

signals:
    void candidateChosen(const CblCandidate &candidate);

private:
    struct ComparisonColumn
    {
        QString title;
        QString subtitle;
        std::optional<CblCandidate> candidate; // a button chooses it
        bool showsCover = false;
        QString coverPath;
        std::array<QString, 6> values;
        CblFieldFlags differs {};
    };

    ComparisonColumn candidateColumn(const QString &title, const CblCandidate &candidate) const;
    ComparisonColumn closestSeriesColumn(const QList<CblLibraryComic> &comics) const;
    QWidget *columnHeader(const ComparisonColumn &column);

    CblBook m_book;
    QString m_dataFolderPath;
    QString m_amberStyle;
    QGridLayout *m_grid = nullptr;
    int m_labelColumnWidth = 0;
};
