#pragma once

// Hands memory the program freed back to the system. The allocator keeps
// freed blocks for reuse, so after a large reply or after letting comics go
// the resident size would otherwise stay at its peak. Takes a few
// milliseconds on a large heap: call it after large frees, not per request.
void releaseFreedMemory();
