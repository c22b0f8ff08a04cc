#pragma once

#include <QString>

// The system information block of the about dialogs and of the headless
// server's "system-info" option; each line ends with a line break.
QString systemInfoText();

// The generic data location joined with the organisation name (when it is
// not blank). Touches no file.
QString sharedDataFolderPath();
// Where a user may drop extra image format plug-ins. Touches no file.
QString userImagePluginFolderPath();
