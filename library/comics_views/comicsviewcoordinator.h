#pragma once

#include "db/comicdb.h"
#include "db/entrytable.h"
#include "models/comicmodel.h"

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

// The slots through which the current comics view reaches the comic
// management coordinator: opening comics, importing dropped files into the
// folder shown and setting a comic's cover. The views manager connects a
// view's signals to them with function pointers, so a slot that the
// coordinator spells differently fails to compile. Main thread only.
class ComicsViewCoordinator : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ComicsViewCoordinator() override = default;

public slots:
    // Opens the comic at the current comics view's current index.
    virtual void openCurrentComic() = 0;
    // Opens a comic a view hands over (the continue-reading strip, the banner).
    virtual void openComic(ComicDB comic, ComicModel::Mode mode) = 0;
    // (source path, path under the dropped item) per file.
    virtual void copyAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>> comics) = 0;
    virtual void moveAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>> comics) = 0;
    virtual void setCustomCover(ComicRowId row, QString imagePath) = 0;
};
