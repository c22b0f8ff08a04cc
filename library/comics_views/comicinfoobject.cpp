/*
 * Wraps one ComicRecord, a variant, and answers the getters from whichever case it holds.
 * comicState() finds the ComicInfo if there is one; the getters of reading state go through it and
 * fall back to 0, false or empty on null, while metadata() goes on to the placeholder's own
 * fields. The file name is worked out once, when a record is passed in, and is handed along when
 * the titles are built. The setters write into the held copy and signal only real changes.
 */
#include "comics_views/comicinfoobject.h"

#include <QFileInfo>

namespace {

// For a comic, the last part of its path: /comics/a/01.cbz gives 01.cbz. A deleted comic has only
// the name kept in lastKnown, if there is one; a placeholder has no file.
QString fileNameOf(const ComicRecord &record)
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record))
        return QFileInfo(comic->comic.path).fileName();
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record))
        return deleted->lastKnown ? deleted->lastKnown->first : QString();
    return QString();
}

QString dashIfEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

ComicInfoObject::ComicInfoObject(QObject *parent)
    : QObject(parent)
    , m_record(ComicRecordCase::Comic { ComicDB() })
{
}

// The record is moved into m_record first, so the file name and the availability are read from the
// member and not from the moved-from parameter.
ComicInfoObject::ComicInfoObject(ComicRecord record, bool isFavorite, QObject *parent)
    : QObject(parent)
    , m_record(std::move(record))
    , m_fileName(fileNameOf(m_record))
    , m_available(std::holds_alternative<ComicRecordCase::Comic>(m_record))
    , m_favorite(isFavorite)
{
}

const ComicInfo *ComicInfoObject::comicState() const
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&m_record))
        return &comic->comic.info;
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&m_record))
        return &deleted->info;
    return nullptr;
}

ComicInfo *ComicInfoObject::comicState()
{
    // Casting const away is allowed because this overload runs only on a non-const object; it
    // spares a second copy of the case analysis.
    return const_cast<ComicInfo *>(std::as_const(*this).comicState());
}

const DescriptiveComicMetadata &ComicInfoObject::metadata() const
{
    if (const ComicInfo *info = comicState())
        return *info;
    // Reached only when comicState() found nothing, which leaves the placeholder case; std::get
    // would throw for another one.
    return std::get<ComicRecordCase::Placeholder>(m_record).placeholder;
}

QVariant ComicInfoObject::stateField(QVariant ComicInfo::*field) const
{
    const ComicInfo *info = comicState();
    return info ? info->*field : QVariant();
}

QStringList ComicInfoObject::splitField(const QVariant &value)
{
    const QString text = value.toString();
    // Splitting an empty string would give a list with one empty entry, so it is caught first; an
    // invalid QVariant also reads as empty text.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

qulonglong ComicInfoObject::id() const
{
    const ComicInfo *info = comicState();
    return info ? info->id : 0;
}

bool ComicInfoObject::read() const
{
    const ComicInfo *info = comicState();
    return info && info->read;
}

bool ComicInfoObject::edited() const
{
    const ComicInfo *info = comicState();
    return info && info->edited;
}

QString ComicInfoObject::hash() const
{
    const ComicInfo *info = comicState();
    return info ? info->hash : QString();
}

int ComicInfoObject::rating() const
{
    const ComicInfo *info = comicState();
    return info ? info->rating : 0;
}

bool ComicInfoObject::hasBeenOpened() const
{
    const ComicInfo *info = comicState();
    return info && info->hasBeenOpened;
}

int ComicInfoObject::currentPage() const
{
    const ComicInfo *info = comicState();
    return info ? info->currentPage : 0;
}

int ComicInfoObject::bookmark1() const
{
    const ComicInfo *info = comicState();
    return info ? info->bookmark1 : 0;
}

int ComicInfoObject::bookmark2() const
{
    const ComicInfo *info = comicState();
    return info ? info->bookmark2 : 0;
}

int ComicInfoObject::bookmark3() const
{
    const ComicInfo *info = comicState();
    return info ? info->bookmark3 : 0;
}

int ComicInfoObject::brightness() const
{
    const ComicInfo *info = comicState();
    return info ? info->brightness : 0;
}

int ComicInfoObject::contrast() const
{
    const ComicInfo *info = comicState();
    return info ? info->contrast : 0;
}

int ComicInfoObject::gamma() const
{
    const ComicInfo *info = comicState();
    return info ? info->gamma : 0;
}

void ComicInfoObject::setRead(bool read)
{
    ComicInfo *info = comicState();
    // No signal when nothing changes, which keeps a QML binding that writes back the same value
    // from running in circles.
    if (!info || info->read == read)
        return;
    info->read = read;
    emit readChanged();
}

void ComicInfoObject::setRating(int rating)
{
    ComicInfo *info = comicState();
    if (!info || info->rating == rating)
        return;
    info->rating = rating;
    emit ratingChanged();
}

void ComicInfoObject::setFavorite(bool favorite)
{
    if (m_favorite == favorite)
        return;
    m_favorite = favorite;
    emit favoriteChanged();
}

QString ComicInfoObject::getTypeString() const
{
    const ComicInfo *info = comicState();
    return info ? info->getTypeString() : QString();
}

QString ComicInfoObject::getStoryArcInfoString() const
{
    return ComicInfo::getStoryArcInfoString(metadata());
}

QString ComicInfoObject::getAlternateSeriesString() const
{
    return ComicInfo::getAlternateSeriesString(metadata());
}

QString ComicInfoObject::getTitleOrFileName() const
{
    return dashIfEmpty(ComicInfo::getTitleOrFileName(metadata(), m_fileName));
}

QString ComicInfoObject::getTitleIncludingNumber() const
{
    return dashIfEmpty(ComicInfo::getTitleIncludingNumber(metadata(), m_fileName));
}

QString ComicInfoObject::getInfoTitle() const
{
    return dashIfEmpty(ComicInfo::getInfoTitle(metadata(), m_fileName));
}

qulonglong ComicInfoObject::getFileSize() const
{
    const ComicInfo *info = comicState();
    if (!info)
        return 0;
    bool ok = false;
    // Forty digits followed by 1048576 give 1048576; a hash of 40 characters or fewer leaves an
    // empty text, which does not parse.
    const qulonglong size = info->hash.mid(40).toULongLong(&ok);
    return ok ? size : 0;
}
