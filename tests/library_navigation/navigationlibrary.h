#pragma once

// The fixture library of the navigation and window tests, registered as the
// only library of the list, so that a window opened on it selects it.

#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "library_comics_views/gldriver.h"
#include "library_models/listlibrary.h"

#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"

#include <QMap>

inline const QString libraryName = QStringLiteral("Comics");

// What a test case on the library's parts or window starts from: the
// program's names and light theme, the GL driver kept loaded, and the
// library list that database access reads.
inline void startWindowTestCase()
{
    LibraryWidgetsTest::startThemedTest();
    keepGlDriverLoaded();
    installLibraryListForDatabaseAccess();
}

// The library, registered as the only one so that the window selects it:
//   root: root 01
//   Empty
//   Many: issue 00 .. issue 59
//   Parents (only sub-folders): Child (child 01)
//   Series: Vol 1 (vol 1 01, vol 1 02)
// Lists: an empty label, an empty smart list "Nothing", and a reading-list
// folder "Arcs" holding the reading lists "Alpha" (vol 1 01) and "Beta"
// (empty) and the folder "More".
struct NavigationLibrary
{
    ListLibrary library;
    QMap<QString, quint64> ids;

    NavigationLibrary()
    {
        ids["Series"] = library.addFolder(1, QStringLiteral("Series"));
        ids["Vol 1"] = library.addFolder(ids["Series"], QStringLiteral("Vol 1"));
        ids["Parents"] = library.addFolder(1, QStringLiteral("Parents"));
        ids["Child"] = library.addFolder(ids["Parents"], QStringLiteral("Child"));
        ids["Empty"] = library.addFolder(1, QStringLiteral("Empty"));
        ids["Many"] = library.addFolder(1, QStringLiteral("Many"));
        const quint64 vol1 = library.addComic(ids["Vol 1"], QStringLiteral("vol 1 01.cbz"), 1);
        library.addComic(ids["Vol 1"], QStringLiteral("vol 1 02.cbz"), 2);
        library.addComic(ids["Child"], QStringLiteral("child 01.cbz"), 3);
        library.addComic(1, QStringLiteral("root 01.cbz"), 4);
        for (int n = 0; n < 60; ++n)
            library.addComic(ids["Many"], QStringLiteral("issue %1.cbz").arg(n, 2, 10, QLatin1Char('0')), 100 + n);
        ids["label"] = library.addLabel(QStringLiteral("Later"), Tessary::green);
        ids["smart"] = library.insert(
                QStringLiteral("INSERT INTO smart_list (name, query, ordering) VALUES ('Nothing', 'filename:zzz', 0)"));
        ids["Arcs"] = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("Arcs"));
        ids["More"] = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("More"), ids["Arcs"]);
        ids["Alpha"] = library.addReadingList(QStringLiteral("Alpha"), ids["Arcs"]);
        ids["Beta"] = library.addReadingList(QStringLiteral("Beta"), ids["Arcs"]);
        const QVariant vol1Info = library.scalar(QStringLiteral("SELECT comicInfoId FROM comic WHERE id = %1").arg(vol1));
        library.insert(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) "
                                      "VALUES (?, 0, ?)"),
                       { qint64(ids["Alpha"]), vol1Info });

        TessaryLibraries libraries;
        libraries.load();
        for (const QString &name : libraries.getNames())
            libraries.remove(name);
        libraries.addLibrary(libraryName, library.path());
        libraries.save();
    }
};
