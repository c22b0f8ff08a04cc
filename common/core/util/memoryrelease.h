#pragma once

// Hands memory the program freed back to the system. The allocator keeps
// freed blocks for reuse, so after a large reply or after letting comics go
// the resident size would otherwise stay at its peak. Takes a few
// milliseconds on a large heap: call it after large frees, not per request.
void releaseFreedMemory();

// From now on blocks of a mebibyte or more (rendered and inflated pages,
// replies) are mapped on their own and go back to the system when freed.
// Otherwise the allocator takes them, once it has seen one that large freed,
// from the heap of the thread asking, one heap for each thread that ever
// did, and keeps them there: a server whose comic threads rendered PDF pages
// then held hundreds of megabytes that nothing used. Call it once, early;
// a server calls it when it starts.
void mapLargeBlocksApart();
