#pragma once

#include <QVariant>

// What a reading app's state for one comic must hold to be stored, the same
// for the sync route and the progress route: a state that fails is skipped
// (and logged by the caller), never stored as given.
namespace RemoteStateCheck {

// A page of the comic: at most its page count when that is known, and at
// least 1, or 0 where the caller takes 0 as "not opened yet".
bool pageFits(int page, const QVariant &numPages, bool zeroAllowed);

// Image filters as the viewers write them: JSON text. A null or empty value
// means no filters and passes.
bool filtersParse(const QVariant &imageFiltersJson);

} // namespace RemoteStateCheck
