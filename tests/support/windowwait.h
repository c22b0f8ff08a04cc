#pragma once

namespace TestSupport {

// How long a test waits for a window to be exposed or made active. Qt's own
// 5 s is missed when the whole suite runs at once on a busy machine; a window
// that never comes still fails the test, only later.
inline constexpr int windowWaitMs = 30000;

} // namespace TestSupport
