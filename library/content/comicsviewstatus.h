#pragma once

namespace Tessary {

// Which of the three comics views is current; kept in COMICS_VIEW_STATUS.
enum ComicsViewStatus : int {
    Flow = 0, // the classic table with its cover flow
    Grid = 1,
    Info = 2,
};

} // namespace Tessary
