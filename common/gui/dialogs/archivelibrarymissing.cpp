/*
 * Maps one reserved exit code to a blocking error box, which runs its own event loop, so the
 * application object must still exist.
 */
#include "gui/dialogs/archivelibrarymissing.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace Tessary {

void reportArchiveLibraryExitCode(int exitCode)
{
    if (exitCode == archiveLibraryMissingExitCode)
        QMessageBox::critical(nullptr, QCoreApplication::translate("main", "7z lib not found"),
                              QCoreApplication::translate("main", "unable to load 7z lib from ./utils"));
}

} // namespace Tessary
