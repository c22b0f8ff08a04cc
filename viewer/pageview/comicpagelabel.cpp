#include "pageview/comicpagelabel.h"

namespace Tessary {

ComicPageLabel::ComicPageLabel(QWidget *parent)
    : QLabel(parent)
{
    setAccessibleName(tr("Page"));
}

} // namespace Tessary
