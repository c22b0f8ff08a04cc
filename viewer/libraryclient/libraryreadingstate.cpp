/*
 * Writes a comic's reading state to a library's database and turns the outcome into a log line and
 * a bool. A callback decides, against a deadline, whether a busy library is tried again.
 */
#include "libraryclient/libraryreadingstate.h"

#include "db/viewerstatewrite.h"
#include "log/logger.h"

#include <QDeadlineTimer>

#include <limits>

namespace Tessary {

namespace {

constexpr int busyLibraryWaitMs = 10000;

} // namespace

bool storeReadingStateInLibrary(LibraryId libraryId, const ComicDB &comic, std::optional<quint64> nextComicId)
{
    // Ids of the list are 32-bit; a larger one names no library.
    if (libraryId > LibraryId(std::numeric_limits<int>::max())) {
        QLOG_ERROR() << "Storing Comic Info : no library has the id" << libraryId;
        return false;
    }
    // Started before the first try, so the time spent inside the tries counts against the wait as
    // well.
    const QDeadlineTimer deadline(busyLibraryWaitMs);
    const auto keepTrying = [&] {
        if (deadline.hasExpired())
            return false;
        QLOG_WARN() << "Storing Comic Info : the library is busy, trying again";
        return true;
    };
    // Larger ids have been turned away above, so the cast cannot make one name some other library.
    const DBHelper::StateWrite outcome = ViewerStateWrite::store(int(libraryId), comic, nextComicId, keepTrying);
    // There is no default case: an outcome added without a case here would return false with
    // nothing logged.
    switch (outcome) {
    case DBHelper::StateWrite::Stored:
        QLOG_INFO() << "Storing Comic Info : stored in the library's database, no library program answered";
        return true;
    case DBHelper::StateWrite::NoLibrary:
        QLOG_ERROR() << "Storing Comic Info : the library" << libraryId << "is not listed or has no database";
        break;
    case DBHelper::StateWrite::NoComic:
        QLOG_ERROR() << "Storing Comic Info : the library has no comic" << comic.id;
        break;
    case DBHelper::StateWrite::Locked:
        QLOG_ERROR() << "Storing Comic Info : the library stayed busy";
        break;
    case DBHelper::StateWrite::Failed:
        QLOG_ERROR() << "Storing Comic Info : unable to write the library's database";
        break;
    }
    return false;
}

} // namespace Tessary
