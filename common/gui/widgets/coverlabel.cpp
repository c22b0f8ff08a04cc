/*
 * Accepts a drag when its first URL is a local image file, then resolves the path again on drop
 * and emits it.
 */
#include "gui/widgets/coverlabel.h"

#include "gui/widgets/coverimagefiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace Tessary {

CoverLabel::CoverLabel(QWidget *parent)
    : QLabel(parent)
{
    setAcceptDrops(true);
}

void CoverLabel::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !imagePathFromMimeData(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

// Move events repeat while the pointer travels, so this does the cheap URL test; the file type was
// checked on entry and is checked again on drop.
void CoverLabel::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CoverLabel::dropEvent(QDropEvent *event)
{
    const QString path = imagePathFromMimeData(event->mimeData());
    if (path.isEmpty())
        return;
    emit imageDropped(path);
    event->acceptProposedAction();
}

} // namespace Tessary
