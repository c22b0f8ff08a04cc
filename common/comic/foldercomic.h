#pragma once

#include "comic/comic.h"

// A folder of image files read as a comic, its pages in natural order of
// the file names.
class FolderComic : public Comic
{
    Q_OBJECT

public:
    FolderComic();
    ~FolderComic() override;

    using Comic::load;
    bool load(const QString &path, int atPage) override;

public slots:
    void process() override;
};
