#pragma once

// The status of an entry of a list being imported or matched again, decided
// in this order: Changed, Matched, Ambiguous, Missing. The numbers are what
// the model reports and the filter buttons use (4 stands for all entries).
enum CblImportStatus : int {
    CblMatched = 0, // something is chosen
    CblAmbiguous = 1, // nothing chosen, but candidates
    CblMissing = 2, // nothing at all
    CblChanged = 3, // the user changed the entry
};
