#include "mainwindowviewer.h"

#include "pageview/viewer.h"
#include "translator/tessarytranslator.h"

namespace Tessary {

void MainWindowViewer::createTranslator()
{
    translator = new TessaryTranslator(viewer);
    // The page view slides it in and out, centred the first time and kept
    // inside the view where the reader left it.
    viewer->setTranslatorPanel(translator);
}

void MainWindowViewer::translatorSwitch()
{
    viewer->translatorSwitch();
}

} // namespace Tessary
