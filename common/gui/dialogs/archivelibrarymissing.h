#pragma once

namespace Tessary {

// The exit code with which the event loop ends when the archive library
// cannot be loaded. With the archive readers linked in nothing ends with it
// here, but both windowed programs still tell the user after their loop.
inline constexpr int archiveLibraryMissingExitCode = 700;

// After the event loop: for that code, a critical box without parent titled
// "7z lib not found"; any other code shows nothing.
void reportArchiveLibraryExitCode(int exitCode);

} // namespace Tessary
