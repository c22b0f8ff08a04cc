#pragma once

#include <QString>

// The system information block of the about dialogs and of the headless
// server's "system-info" option; each line ends with a line break.
// compressionBackend names the archive libraries (the archive layer's
// CompressedArchive::backendVersion(), which sits above this one).
QString systemInfoText(const QString &compressionBackend);

// The generic data location joined with the organisation name (when it is
// not blank). Touches no file.
QString sharedDataFolderPath();
// Where a user may drop extra image format plug-ins. Touches no file.
QString userImagePluginFolderPath();
