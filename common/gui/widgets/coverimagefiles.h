#pragma once

#include <QString>

class QMimeData;
class QWidget;

// Choosing and recognising a cover image file, for the cover commands of
// folders and comics and for the cover label's drops.

// A modal open-file dialog over the user's home folder, filtered to the
// image formats Qt can read; the chosen path, or empty when cancelled.
QString selectCustomCoverImage(QWidget *parent);

// The local path of the first dropped URL when its suffix names a readable
// image format (the file's contents are not looked at); else empty.
QString imagePathFromMimeData(const QMimeData *mimeData);
