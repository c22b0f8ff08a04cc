#include "mainwindowviewer.h"

#include "pageview/viewer.h"
#include "translator/tessarytranslator.h"

namespace Tessary {

void MainWindowViewer::createTranslator()
{
    translator = new TessaryTranslator(viewer);
    translator->hide();
    translator->move(-translator->width(), 10);
}

void MainWindowViewer::translatorSwitch()
{
    if (translator->isVisible()) {
        translator->hide();
        viewer->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Where the reader left it, kept inside the page view; centred the first time.
    int x = translator->x() < 0 ? (viewer->width() - translator->width()) / 2 : translator->x();
    x = qMax(0, qMin(x, viewer->width() - translator->width()));
    translator->move(x, translator->y());
    translator->show();
    translator->raise();
    translator->setFocus(Qt::OtherFocusReason);
}

} // namespace Tessary
