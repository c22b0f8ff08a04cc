#include "server/requestroutes.h"

#include "api/comiccontrollerinreadinglistv2.h"
#include "api/comiccontrollerv2.h"
#include "api/comicdownloadinfocontrollerv2.h"
#include "api/comicfullinfocontroller_v2.h"
#include "api/covercontrollerv2.h"
#include "api/favoritescontrollerv2.h"
#include "api/foldercontentcontrollerv2.h"
#include "api/folderinfocontrollerv2.h"
#include "api/foldermetadatacontrollerv2.h"
#include "api/itemupdatecontrollerv2.h"
#include "api/librariescontrollerv2.h"
#include "api/pagecontrollerv2.h"
#include "api/readingcomicscontrollerv2.h"
#include "api/readinglistcontentcontrollerv2.h"
#include "api/readinglistinfocontrollerv2.h"
#include "api/readinglistscontrollerv2.h"
#include "api/searchcontroller.h"
#include "api/synccontrollerv2.h"
#include "api/tagcontentcontrollerv2.h"
#include "api/taginfocontrollerv2.h"
#include "api/tagscontrollerv2.h"
#include "api/updatecomiccontrollerv2.h"
#include "api/updatelibrariescontrollerv2.h"
#include "server/versioncontroller.h"
#include "web/foldercontrollersv3.h"
#include "web/librarycontrollersv3.h"
#include "web/librarymaintenancecontrollerv3.h"
#include "web/listcontrollersv3.h"
#include "web/webuicontroller.h"

// A controller joins its route by replacing the nullptr of its row with
// routeHandler<TheController>() (v2) or a lambda that passes the captured
// values (v3), and including its header here.

namespace {

template<typename Controller> std::unique_ptr<HttpRequestHandler> makeHandler(const RouteValues &)
{
    return std::make_unique<Controller>();
}

template<typename Controller> [[maybe_unused]] RouteHandlerFactory routeHandler()
{
    return &makeHandler<Controller>;
}

std::unique_ptr<HttpRequestHandler> versionV2(const RouteValues &)
{
    return std::make_unique<VersionController>(QByteArrayLiteral("2.3"));
}

// The mapper has looked the library up already.
std::unique_ptr<HttpRequestHandler> coverV2(const RouteValues &v)
{
    return std::make_unique<CoverControllerV2>(v.libraryPath);
}

std::unique_ptr<HttpRequestHandler> versionV3(const RouteValues &)
{
    return std::make_unique<VersionController>(QByteArrayLiteral("3.0"));
}

// The v3 rows: capture 1 is the library id the mapper checked, capture 2
// the item id or the cover path.
std::unique_ptr<HttpRequestHandler> folderContentV3(const RouteValues &v)
{
    return std::make_unique<FolderContentControllerV3>(v.libraryId, v.id(2));
}

std::unique_ptr<HttpRequestHandler> folderInfoV3(const RouteValues &v)
{
    return std::make_unique<FolderInfoControllerV3>(v.libraryId, v.id(2));
}

RouteHandlerFactory listContentV3(ListContentControllerV3::ListKind kind)
{
    return [kind](const RouteValues &v) {
        return std::make_unique<ListContentControllerV3>(v.libraryId, v.id(2), kind);
    };
}

RouteHandlerFactory listSectionV3(ListFolderKind kind, bool inFolder)
{
    return [kind, inFolder](const RouteValues &v) {
        return std::make_unique<ListSectionControllerV3>(v.libraryId, kind,
                                                         inFolder ? std::optional<quint64>(v.id(2)) : std::nullopt);
    };
}

std::unique_ptr<HttpRequestHandler> coverV3(const RouteValues &v)
{
    return std::make_unique<CoverControllerV3>(v.libraryId, v.text(2));
}

std::unique_ptr<HttpRequestHandler> tagsV3(const RouteValues &v)
{
    return std::make_unique<TagsControllerV3>(v.libraryId);
}

std::unique_ptr<HttpRequestHandler> recentV3(const RouteValues &v)
{
    return std::make_unique<RecentControllerV3>(v.libraryId);
}

std::unique_ptr<HttpRequestHandler> readingListItemV3(const RouteValues &v)
{
    return std::make_unique<ListItemControllerV3>(v.libraryId, ListItemControllerV3::ReadingListItem { v.id(2) });
}

std::unique_ptr<HttpRequestHandler> smartListItemV3(const RouteValues &v)
{
    return std::make_unique<ListItemControllerV3>(v.libraryId, ListItemControllerV3::SmartListItem { v.id(2) });
}

RouteHandlerFactory listFolderItemV3(ListFolderKind kind)
{
    return [kind](const RouteValues &v) {
        return std::make_unique<ListItemControllerV3>(v.libraryId, ListFolderId { kind, v.id(2) });
    };
}

RouteHandlerFactory librariesUpdateV2(LibrariesUpdateCoordinator *coordinator)
{
    return [coordinator](const RouteValues &) { return std::make_unique<UpdateLibrariesControllerV2>(coordinator); };
}

RouteHandlerFactory maintenanceStatusV3(LibrariesUpdateCoordinator *coordinator)
{
    return [coordinator](const RouteValues &) {
        return std::make_unique<LibraryMaintenanceControllerV3>(coordinator, -1, false);
    };
}

RouteHandlerFactory maintenanceRecoverV3(LibrariesUpdateCoordinator *coordinator)
{
    return [coordinator](const RouteValues &v) {
        return std::make_unique<LibraryMaintenanceControllerV3>(coordinator, v.libraryId, true);
    };
}

} // namespace

namespace RequestRoutes {

namespace {

QList<V2Route> v2OpenRoutes(LibrariesUpdateCoordinator *coordinator)
{
    return {
        { "/v2/libraries", nullptr, routeHandler<LibrariesControllerV2>() },
        { "/v2/version/?", nullptr, versionV2 },
        { "/v2/sync", nullptr, routeHandler<SyncControllerV2>() }, // reports changedLibraries
        { "/v2/libraries/update/?", nullptr, librariesUpdateV2(coordinator) },
        { "/v2/libraries/update/status/?", nullptr, librariesUpdateV2(coordinator) },
        { "/v2/libraries/update/cancel/?", nullptr, librariesUpdateV2(coordinator) },
    };
}

V2Route v2PatchRoute()
{
    // ItemUpdateControllerV2 (reports changedLibraries)
    return { "/v2/library/[0-9]+/(comic|folder)/[0-9]+/?", nullptr, routeHandler<ItemUpdateControllerV2>() };
}

QList<V2Route> v2LibraryRoutes(LibrariesUpdateCoordinator *coordinator)
{
    return {
        { "/v2/library/.+/folder/[0-9]+/info/?", nullptr, routeHandler<FolderInfoControllerV2>() },
        { "/v2/library/.+/cover/.+", nullptr, coverV2, true },
        { "/v2/library/.+/comic/[0-9]+/info/?", nullptr, routeHandler<ComicDownloadInfoControllerV2>() },
        { "/v2/library/.+/reading_list/[0-9]+/comic/[0-9]+/remote/?", nullptr,
          routeHandler<ComicControllerInReadingListV2>() },
        { "/v2/library/.+/comic/[0-9]+/?", "/v2/library/.+/comic/[0-9]+/remote/?", routeHandler<ComicControllerV2>() },
        { "/v2/library/.+/comic/[0-9]+/fullinfo/?", nullptr, routeHandler<ComicFullinfoController_v2>() },
        { "/v2/library/.+/comic/[0-9]+/page/[0-9]+/?", "/v2/library/.+/comic/[0-9]+/page/[0-9]+/remote?",
          routeHandler<PageControllerV2>() },
        { "/v2/library/.+/comic/[0-9]+/update/?", nullptr,
          routeHandler<UpdateComicControllerV2>() }, // reports updatedComic
        { "/v2/library/[0-9]+/update/?", "/v2/library/[0-9]+/rescan-xml/?", librariesUpdateV2(coordinator) },
        { "/v2/library/.+/folder/[0-9]+/content/?", nullptr, routeHandler<FolderContentControllerV2>() },
        { "/v2/library/.+/tags/?", nullptr, routeHandler<TagsControllerV2>() },
        { "/v2/library/.+/tag/[0-9]+/content/?", nullptr, routeHandler<TagContentControllerV2>() },
        { "/v2/library/.+/favs/?", nullptr, routeHandler<FavoritesControllerV2>() },
        { "/v2/library/.+/reading/?", nullptr, routeHandler<ReadingComicsControllerV2>() },
        { "/v2/library/.+/reading_lists/?", nullptr, routeHandler<ReadingListsControllerV2>() },
        { "/v2/library/.+/reading_list/[0-9]+/content/?", nullptr, routeHandler<ReadingListContentControllerV2>() },
        { "/v2/library/.+/reading_list/[0-9]+/info/?", nullptr, routeHandler<ReadingListInfoControllerV2>() },
        { "/v2/library/.+/tag/[0-9]+/info/?", nullptr, routeHandler<TagInfoControllerV2>() },
        { "/v2/library/.+/search/?", nullptr, routeHandler<SearchController>() },
        { "/v2/library/.+/folder/[0-9]+/metadata/?", nullptr, routeHandler<FolderMetadataControllerV2>() },
    };
}

QList<V3Route> v3Routes(LibrariesUpdateCoordinator *coordinator)
{
    const QByteArrayView get("GET");
    return {
        { "/v3/version/?", get, false, versionV3 },
        { "/v3/library/([0-9]+)/folder/([0-9]+)/content/?", get, true,
          folderContentV3 }, // FolderContentControllerV3 (library, folder)
        { "/v3/library/([0-9]+)/folder/([0-9]+)/info/?", get, true,
          folderInfoV3 }, // FolderInfoControllerV3 (library, folder)
        { "/v3/library/([0-9]+)/reading_list/([0-9]+)/content/?", get, true,
          listContentV3(ListContentControllerV3::ReadingList) }, // ListContentControllerV3 (reading list)
        { "/v3/library/([0-9]+)/tag/([0-9]+)/content/?", get, true,
          listContentV3(ListContentControllerV3::Label) }, // ListContentControllerV3 (label)
        { "/v3/library/([0-9]+)/reading_lists/?", get, true,
          listSectionV3(ListFolderKind::ReadingList, false) }, // ListSectionControllerV3 (reading lists, top)
        { "/v3/library/([0-9]+)/reading_list_folder/([0-9]+)/content/?", get, true,
          listSectionV3(ListFolderKind::ReadingList, true) }, // ListSectionControllerV3 (reading lists, folder)
        { "/v3/library/([0-9]+)/smart_lists/?", get, true,
          listSectionV3(ListFolderKind::SmartList, false) }, // ListSectionControllerV3 (smart lists, top)
        { "/v3/library/([0-9]+)/smart_list_folder/([0-9]+)/content/?", get, true,
          listSectionV3(ListFolderKind::SmartList, true) }, // ListSectionControllerV3 (smart lists, folder)
        { "/v3/library/([0-9]+)/smart_list/([0-9]+)/content/?", get, true,
          listContentV3(ListContentControllerV3::SmartList) }, // ListContentControllerV3 (smart list)
        { "/v3/library/([0-9]+)/cover/(.+)", get, true, coverV3 }, // CoverControllerV3 (library, cover path)
        { "/v3/library/([0-9]+)/tags/?", get, true, tagsV3 }, // TagsControllerV3
        { "/v3/library/([0-9]+)/recent/?", get, true, recentV3 }, // RecentControllerV3
        { "/v3/library/([0-9]+)/reading_list/([0-9]+)/?", get, true,
          readingListItemV3 }, // ListItemControllerV3 (reading list)
        { "/v3/library/([0-9]+)/reading_list_folder/([0-9]+)/?", get, true,
          listFolderItemV3(ListFolderKind::ReadingList) }, // ListItemControllerV3 (reading-list folder)
        { "/v3/library/([0-9]+)/smart_list/([0-9]+)/?", get, true,
          smartListItemV3 }, // ListItemControllerV3 (smart list)
        { "/v3/library/([0-9]+)/smart_list_folder/([0-9]+)/?", get, true,
          listFolderItemV3(ListFolderKind::SmartList) }, // ListItemControllerV3 (smart-list folder)
        { "/v3/libraries/maintenance/?", get, false,
          maintenanceStatusV3(coordinator) }, // LibraryMaintenanceControllerV3 (no library)
        { "/v3/library/([0-9]+)/maintenance/recover/?", QByteArrayView("POST"), true,
          maintenanceRecoverV3(coordinator) }, // LibraryMaintenanceControllerV3 (library)
    };
}

} // namespace

RouteSet standardRoutes(LibrariesUpdateCoordinator *coordinator)
{
    return RouteSet {
        v2OpenRoutes(coordinator),       v2PatchRoute(), v2LibraryRoutes(coordinator), v3Routes(coordinator),
        routeHandler<WebUIController>(),
    };
}

} // namespace RequestRoutes
