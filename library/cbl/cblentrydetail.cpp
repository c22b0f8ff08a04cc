/*
 * Builds the panel that compares one book of a reading list with comics of the library. The
 * constructor picks one of three cases: a chosen comic, several or single candidates, or no match
 * with perhaps the closest series. Each case yields comparison columns and an explanation, and the
 * columns are then laid out in a grid beside the file's values. Six values are compared in one
 * fixed order, which the value arrays, difference flags and row labels share by index. A blank
 * value on either side never counts as a difference.
 */
#include "cbl/cblentrydetail.h"

#include "cbl/cblmatchkeys.h"
#include "db/issuenumber.h"
#include "util/librarypaths.h"
#include "util/naturalsort.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A year of 0 or less means unknown and becomes an empty text, which the comparisons ignore and
// the grid shows as a dash.
QString yearText(int year)
{
    return year > 0 ? QString::number(year) : QString();
}

// The library values of a comic or placeholder, in the rows' order.
template<typename Record> std::array<QString, 6> recordValues(const Record &record)
{
    // The order must match the flags of recordDifferences(), the labels and the file values in the
    // constructor, since all are read by the same row index.
    return { record.series, record.number,     record.volume, yearText(yearOfLibraryDate(record.date)),
             record.format, record.comicVineId };
}

template<typename Record> CblFieldFlags recordDifferences(const CblBook &book, const Record &record)
{
    // A book carries its format in one of two fields, depending on the kind of list it came from;
    // the format wins when both are set.
    const QString bookFormat = book.format.isEmpty() ? book.issueType : book.format;
    const int year = bookYear(book);
    const int recordYear = yearOfLibraryDate(record.date);
    // Numbers go through sameNumber() instead of a text comparison, and years are compared as
    // integers, so each needs its own guard against missing values. A file year of 2011 against a
    // record of 2012 is marked; against a record without a date it is not.
    return { valuesDiffer(book.series, record.series),
             !book.number.trimmed().isEmpty() && !record.number.trimmed().isEmpty()
                     && !sameNumber(book.number, record.number),
             valuesDiffer(book.volume, volumeOrSeriesYear(record)),
             year > 0 && recordYear > 0 && year != recordYear,
             valuesDiffer(bookFormat, record.format),
             valuesDiffer(firstComicVineIssue(book), record.comicVineId) };
}

bool isComicWithFile(const CblCandidate &candidate)
{
    // False for a placeholder as well as for a comic without a file; both are presented as
    // missing.
    const auto *comic = std::get_if<CblLibraryComic>(&candidate);
    return comic && comic->hasFile;
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *dimLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // A palette role instead of a fixed colour keeps the text readable in light and dark themes.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QString shown(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("—") : value;
}

} // namespace

bool valuesDiffer(const QString &a, const QString &b)
{
    // Simplifying trims the ends and reduces inner runs of white space to one space, so "The
    // Flash " and "the flash" are equal. Since blanks give false, a false result does not prove
    // that the two are equal.
    const QString left = a.simplified();
    const QString right = b.simplified();
    return !left.isEmpty() && !right.isEmpty() && left.compare(right, Qt::CaseInsensitive) != 0;
}

CblFieldFlags fieldDifferences(const CblBook &book, const CblCandidate &candidate)
{
    // Both kinds of candidate have the fields the template reads, so one comparison serves them.
    return std::visit([&](const auto &record) { return recordDifferences(book, record); }, candidate);
}

QString cblCoverPath(const QString &dataFolderPath, const CblCandidate &candidate)
{
    // The names come from a database that another program may have written:
    // one that could leave the covers folder names no cover.
    if (const auto *comic = std::get_if<CblLibraryComic>(&candidate))
        return isSafeCoverName(comic->hash) ? coverPathForComicHash(dataFolderPath, comic->hash) : QString();
    const QString &key = std::get<CblLibraryPlaceholder>(candidate).coverKey;
    return isSafeCoverName(key) ? placeholderCoverPath(dataFolderPath, key) : QString();
}

QStringList distinctSortedValues(const QStringList &values)
{
    QStringList distinct;
    for (const QString &value : values) {
        // Duplicates are found by exact comparison, so texts that differ in case both stay.
        if (!value.isEmpty() && !distinct.contains(value))
            distinct.append(value);
    }
    std::sort(distinct.begin(), distinct.end(), naturalLessThan);
    return distinct;
}

bool anyValueMatches(const QStringList &values, const QString &value,
                     const std::function<bool(const QString &, const QString &)> &test)
{
    // Nothing to compare counts as a match, so that the caller marks no difference for a missing
    // value.
    if (value.trimmed().isEmpty() || values.isEmpty())
        return true;
    // The test gets the book's value first and the library's element second.
    return std::any_of(values.begin(), values.end(), [&](const QString &element) { return test(value, element); });
}

// The numbers are the matching steps as the entry's result reports them. The constructor uses the
// texts both for the step that matched and for the list of steps tried; another number gives an
// empty text.
QString tierDescription(int tier)
{
    switch (tier) {
    case 0:
        return CblEntryDetail::tr("ComicVine ID");
    case 1:
        return CblEntryDetail::tr("series and number");
    case 2:
        return CblEntryDetail::tr("series without the volume, and number");
    case 3:
        return CblEntryDetail::tr("letters and digits of the series, and number");
    case 4:
        return CblEntryDetail::tr("series with its year, and number");
    default:
        return QString();
    }
}

CblEntryDetail::ComparisonColumn CblEntryDetail::candidateColumn(const QString &title,
                                                                 const CblCandidate &candidate) const
{
    ComparisonColumn column;
    column.title = title;
    // A comic with a file is named by the last part of its path: "/DC/Batman 012.cbz" gives
    // "Batman 012.cbz". Other candidates have no file to name and show series and number, as in
    // "Batman #12", or the series alone when the number is empty.
    if (isComicWithFile(candidate)) {
        column.subtitle = std::get<CblLibraryComic>(candidate).path.section(u'/', -1);
    } else {
        std::visit(
                [&](const auto &record) {
                    column.subtitle = record.number.isEmpty() ? record.series
                                                              : record.series + QStringLiteral(" #") + record.number;
                },
                candidate);
    }
    // A set candidate makes columnHeader() add a button that chooses it; the constructor clears it
    // again for a comic that is already chosen.
    column.candidate = candidate;
    column.showsCover = true;
    column.coverPath = cblCoverPath(m_dataFolderPath, candidate);
    column.values = std::visit([](const auto &record) { return recordValues(record); }, candidate);
    column.differs = fieldDifferences(m_book, candidate);
    return column;
}

CblEntryDetail::ComparisonColumn CblEntryDetail::closestSeriesColumn(const QList<CblLibraryComic> &comics) const
{
    // The list must not be empty, which the constructor checks before the call. Series name, cover
    // and folder come from the first comic and stand for the whole series.
    const CblLibraryComic &first = comics.first();
    ComparisonColumn column;
    column.title = tr("Closest series in your library");
    column.showsCover = true;
    column.coverPath = cblCoverPath(m_dataFolderPath, CblCandidate(first));
    // Drops the file name and then the leading slash: "/DC/Batman/01.cbz" becomes "DC/Batman". A
    // comic at the top, "/01.cbz", leaves nothing and is shown as the library itself.
    QString folder = first.path.section(u'/', 0, -2);
    if (folder.startsWith(u'/'))
        folder.remove(0, 1);
    column.subtitle = folder.isEmpty() ? tr("Library") : folder;

    QStringList numbers;
    QStringList volumes;
    QStringList years;
    QStringList formats;
    for (const CblLibraryComic &comic : comics) {
        numbers.append(comic.number);
        // The same substitute for a missing volume as in recordDifferences(), so both kinds of
        // column judge the book's volume alike.
        volumes.append(volumeOrSeriesYear(comic));
        years.append(yearText(yearOfLibraryDate(comic.date)));
        formats.append(comic.format);
    }
    numbers = distinctSortedValues(numbers);
    volumes = distinctSortedValues(volumes);
    years = distinctSortedValues(years);
    formats = distinctSortedValues(formats);

    QString numberText;
    if (!numbers.isEmpty()) {
        // The text stops after 12 numbers to keep the column narrow: of 15 numbers, 12 are shown
        // and ", …" follows. The comparison below still uses the full list.
        numberText = tr("Has %1").arg(numbers.mid(0, 12).join(QStringLiteral(", ")));
        if (numbers.size() > 12)
            numberText += QStringLiteral(", …");
    }
    // The last value stays empty, and its flag false, because a group of comics has no single
    // ComicVine ID.
    column.values = { first.series,
                      numberText,
                      volumes.join(QStringLiteral(", ")),
                      years.join(QStringLiteral(", ")),
                      formats.join(QStringLiteral(", ")),
                      QString() };
    const auto same = [](const QString &a, const QString &b) { return !valuesDiffer(a, b); };
    // A value is marked when no comic of the series has it. If the library holds numbers 1 to 6
    // and the file asks for 7, the number is amber; if it asks for 3, it is not, although the
    // other comics have other numbers.
    column.differs = { valuesDiffer(m_book.series, first.series),
                       !anyValueMatches(numbers, m_book.number,
                                        [](const QString &a, const QString &b) { return sameNumber(a, b); }),
                       !anyValueMatches(volumes, m_book.volume, same),
                       !anyValueMatches(years, yearText(bookYear(m_book)), same),
                       !anyValueMatches(formats, m_book.format, same),
                       false };
    return column;
}

QWidget *CblEntryDetail::columnHeader(const ComparisonColumn &column)
{
    auto *header = new QWidget(this);
    auto *box = new QHBoxLayout(header);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    if (column.showsCover) {
        auto *cover = new QLabel(header);
        cover->setFixedSize(36, 54);
        cover->setAlignment(Qt::AlignCenter);
        cover->setAccessibleName(tr("Cover"));
        // An empty path and a file that cannot be read both give a null image, and the grey box
        // below then keeps the cover's place so that the texts stay aligned.
        const QImage image = column.coverPath.isEmpty() ? QImage() : QImage(column.coverPath);
        if (!image.isNull())
            cover->setPixmap(
                    QPixmap::fromImage(image.scaled(cover->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        else
            cover->setStyleSheet(QStringLiteral("background-color: palette(mid);"));
        box->addWidget(cover);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(boldLabel(column.title, header));
    texts->addWidget(dimLabel(column.subtitle, header));
    if (column.candidate) {
        // The handler runs long after the constructor's list of columns is gone, so it captures
        // its own copy of the candidate.
        const CblCandidate candidate = *column.candidate;
        auto *use = new QPushButton(isComicWithFile(candidate) ? tr("Use this comic") : tr("Use this missing comic"),
                                    header);
        // In a dialog, push buttons become default buttons by themselves, and Enter could then
        // choose a comic.
        use->setAutoDefault(false);
        connect(use, &QPushButton::clicked, this, [this, candidate] { emit candidateChosen(candidate); });
        texts->addWidget(use, 0, Qt::AlignLeft);
    }
    box->addLayout(texts);
    box->addStretch();
    return header;
}

CblEntryDetail::CblEntryDetail(const CblImportEntry &entry, int row, int rowCount,
                               const QList<CblLibraryComic> &closestSeries, const QString &dataFolderPath,
                               const QColor &amber, QWidget *parent)
    : QWidget(parent)
    , m_book(entry.book)
    , m_dataFolderPath(dataFolderPath)
{
    setAccessibleName(tr("Entry detail"));
    QList<ComparisonColumn> columns;
    QString explanation;
    // The tier is optional; an absent one is described like tier 1. The candidate case below reads
    // the optional itself, where an absent tier is not equal to 0.
    const int tier = entry.result.tier.value_or(1);
    if (entry.chosen) {
        const bool withFile = isComicWithFile(*entry.chosen);
        ComparisonColumn column = candidateColumn(
                withFile ? tr("Comic in your library") : tr("Missing in your library"), *entry.chosen);
        // The comic is in use already, so its header gets no button.
        column.candidate.reset();
        columns.append(column);
        // The order decides the text: a change by the user comes first, since the tier no longer
        // explains the choice, then a link the entry already had, and the matching step last.
        if (entry.changed)
            explanation = tr("Changed by you.");
        else if (entry.existingLink && *entry.existingLink == *entry.chosen)
            explanation = tr("The entry has this comic.");
        else if (withFile)
            explanation = tr("Matched by %1.").arg(tierDescription(tier));
        else
            explanation
                    = tr("Your library already has this comic as missing. Matched by %1.").arg(tierDescription(tier));
    } else if (!entry.result.candidates.isEmpty()) {
        // Each candidate gets its own column and button; titles count from 1 while the list counts
        // from 0.
        for (qsizetype i = 0; i < entry.result.candidates.size(); ++i)
            columns.append(candidateColumn(tr("Possible comic %1").arg(i + 1), entry.result.candidates.at(i)));
        // An entry that was changed but has no chosen comic is one the user set to missing. The
        // candidates stay listed, so another choice is still possible.
        if (entry.changed)
            explanation = tr("Changed by you: it is imported as missing.");
        else if (entry.result.tier == 0)
            explanation = tr("The comics have the same ComicVine ID.");
        else if (entry.result.candidates.size() == 1)
            explanation = tr("The comic has the same series and number, but its volume or year is different.");
        else
            explanation = tr("The comics have the same series and number.");
        explanation += u' ' + tr("Values that are different from the file are in amber.");
    } else {
        // Without a closest series there are no library columns, and the grid shows the file's
        // values alone.
        if (!closestSeries.isEmpty())
            columns.append(closestSeriesColumn(closestSeries));
        if (entry.changed) {
            explanation = tr("Changed by you: it is imported as missing.");
        } else {
            QStringList tried;
            // The list names the steps for which the book has data: step 0 needs a ComicVine
            // issue, steps 1 to 4 need a series. A book with a series but no such ID lists four
            // steps.
            if (!firstComicVineIssue(entry.book).isEmpty())
                tried.append(tierDescription(0));
            if (!entry.book.series.trimmed().isEmpty()) {
                for (int t = 1; t <= 4; ++t)
                    tried.append(tierDescription(t));
            }
            explanation = tr("No comic found. Tried: %1.").arg(tried.join(QStringLiteral("; ")));
        }
    }

    // The delegate paints nothing in a detail row, so the panel has to fill its own background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_amberStyle = QStringLiteral("color: %1;").arg(amber.name());

    // The grid has no parent until it is added to the layout at the end, so the widgets put into
    // it are created as children of the panel.
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(4);
    auto *fileHeader = new QWidget(this);
    auto *fileBox = new QVBoxLayout(fileHeader);
    fileBox->setContentsMargins(0, 0, 0, 0);
    fileBox->setSpacing(0);
    // The stretch pushes the two texts down, level with the lower edge of taller headers that have
    // a cover.
    fileBox->addStretch();
    fileBox->addWidget(boldLabel(tr("In the file"), fileHeader));
    fileBox->addWidget(dimLabel(tr("Entry %1 of %2").arg(row + 1).arg(rowCount), fileHeader));
    // Row 0 holds the headers. Column 0 is for the row labels, column 1 for the file, and the
    // library columns start at 2, hence the offsets in the loops.
    m_grid->addWidget(fileHeader, 0, 1, Qt::AlignBottom);
    for (qsizetype c = 0; c < columns.size(); ++c)
        m_grid->addWidget(columnHeader(columns.at(c)), 0, int(c) + 2, Qt::AlignBottom);

    const QStringList labels
            = { tr("Series"), tr("Number"), tr("Volume"), tr("Year"), tr("Format"), tr("ComicVine ID") };
    const std::array<QString, 6> fileValues = { m_book.series,
                                                m_book.number,
                                                m_book.volume,
                                                yearText(bookYear(m_book)),
                                                m_book.format.isEmpty() ? m_book.issueType : m_book.format,
                                                firstComicVineIssue(m_book) };
    for (int r = 0; r < 6; ++r) {
        // One differing column is enough to mark the row's label, but the values are coloured one
        // by one. If just the second of two candidates has another year, the label and that
        // candidate's year are amber, and the first one's year stays dim.
        const bool anyDiffers = std::any_of(columns.begin(), columns.end(),
                                            [r](const ComparisonColumn &column) { return column.differs[r]; });
        QLabel *label = nullptr;
        if (anyDiffers) {
            label = new QLabel(labels.at(r) + QStringLiteral(" ≠"), this);
            label->setStyleSheet(m_amberStyle);
        } else {
            label = dimLabel(labels.at(r), this);
        }
        // Keeps the widest label, with the " ≠" already included, for the host that lines up the
        // columns.
        m_labelColumnWidth = qMax(m_labelColumnWidth, label->sizeHint().width());
        m_grid->addWidget(label, r + 1, 0);
        m_grid->addWidget(new QLabel(shown(fileValues[r]), this), r + 1, 1);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const ComparisonColumn &column = columns.at(c);
            QLabel *value = nullptr;
            if (column.differs[r]) {
                value = new QLabel(shown(column.values[r]), this);
                value->setStyleSheet(m_amberStyle);
            } else {
                value = dimLabel(shown(column.values[r]), this);
            }
            m_grid->addWidget(value, r + 1, int(c) + 2);
        }
    }
    // An empty column after the last one takes the spare width, so the others keep to their
    // contents: with two library columns in 2 and 3, column 4 stretches.
    m_grid->setColumnStretch(int(columns.size()) + 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 10);
    layout->addLayout(m_grid);
    layout->addSpacing(6);
    QLabel *explanationLabel = dimLabel(explanation, this);
    explanationLabel->setWordWrap(true);
    explanationLabel->setObjectName(QStringLiteral("explanation"));
    layout->addWidget(explanationLabel);
}
