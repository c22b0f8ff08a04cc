#include "util/memoryrelease.h"

#include <malloc.h>

namespace {

constexpr int largeBlockBytes = 1024 * 1024;

} // namespace

void releaseFreedMemory()
{
    malloc_trim(0);
}

void mapLargeBlocksApart()
{
    // A threshold set by hand also stops the allocator moving it (and the
    // trim threshold) up to the largest block freed.
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
}
