#include "api/updatecomiccontrollerv2.h"

#include "api/apirequestsupport.h"
#include "db/remotestatecheck.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "log/logger.h"

namespace {

void replyNoComicInfo(HttpResponse &response)
{
    response.setStatus(412, "No comic info received");
    response.write(QByteArray(), true);
}

} // namespace

void UpdateComicControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    m_applied = false;
    const ApiPath path(request);
    const qulonglong libraryId = path.uint64At(3);
    const qulonglong comicId = path.uint64At(5);
    const QString body = QString::fromUtf8(request.getBody());
    QLOG_TRACE() << "POST DATA: " << body;

    const QStringList lines = body.split(QLatin1Char('\n'));
    // The first line carries the page as "key:value": without the colon there
    // is no progress to store.
    if (body.isEmpty() || !lines.first().contains(QLatin1Char(':'))) {
        replyNoComicInfo(response);
        return;
    }

    const std::optional<ComicDB> comic = DBHelper::getComicInfo(int(libraryId), comicId);
    if (!comic) {
        response.write("OK", true);
        return;
    }

    // Pages count from 1; a page the comic is known not to have is no
    // progress either. Nothing of the request is stored then.
    bool pageOk = false;
    const int page = lines.first().section(QLatin1Char(':'), 1).trimmed().toInt(&pageOk);
    if (!pageOk || !RemoteStateCheck::pageFits(page, comic->info.numPages, false)) {
        QLOG_WARN() << "Reading progress: skipped page" << lines.first() << "of comic" << comicId << "with"
                    << comic->info.numPages.toInt() << "pages";
        replyNoComicInfo(response);
        return;
    }

    ComicInfo progress;
    progress.currentPage = page;

    if (lines.size() > 1 && !lines.at(1).isEmpty())
        DBHelper::setComicAsReading(int(libraryId), lines.at(1).toULongLong());

    // A third line without its tab is left out, and so is one whose filters
    // do not parse; the page is stored all the same.
    const QString filters = lines.size() > 2 ? lines.at(2).section(QLatin1Char('\t'), 1) : QString();
    const bool filtersOk = RemoteStateCheck::filtersParse(filters);
    if (!filtersOk)
        QLOG_WARN() << "Reading progress: skipped image filters that are no JSON for comic" << comicId;
    if (filtersOk && lines.size() > 2 && lines.at(2).contains(QLatin1Char('\t'))) {
        const QString time = lines.at(2).section(QLatin1Char('\t'), 0, 0);
        ComicInfo imageFilters;
        imageFilters.lastTimeImageFiltersSet = time.toULongLong();
        if (!filters.isEmpty())
            imageFilters.imageFiltersJson = filters;
        DBHelper::updateImageFilters(int(libraryId), comicId, imageFilters);
    }

    if (DBHelper::updateReadingStateFromClient(int(libraryId), comicId, progress)) {
        m_libraryId = libraryId;
        m_comicId = comicId;
        m_applied = true;
    }
    response.write("OK", true);
}

std::optional<LibraryChangeReport::UpdatedComic> UpdateComicControllerV2::updatedComic() const
{
    if (!m_applied)
        return std::nullopt;
    return UpdatedComic { m_libraryId, m_comicId };
}
