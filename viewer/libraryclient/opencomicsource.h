#pragma once

#include "protocol/localsocketprotocol.h"

#include <QMetaType>

// The core's record of where the library opened a comic from, made a
// meta-type here: the viewer passes it through slots, the core never does.
Q_DECLARE_METATYPE(Tessary::OpenComicSource)

namespace Tessary {

// Registers "Tessary::OpenComicSource" and the records the viewer hands
// through queued signals. Repeating is harmless.
void registerViewerMetaTypes();

} // namespace Tessary
