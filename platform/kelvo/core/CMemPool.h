// The framework's two memory pools: objects (tables, small records) and data (pictures, stacks, file data).
//
// Linux has one allocator, so a pool is a name and a balanced selection count; blocks made "in" a pool are
// plain heap memory that never moves.
#pragma once

#include <cstddef>

class CMemPool {
public:
    static CMemPool *Objects();
    static CMemPool *Data();

    // While a plug-in runs, its allocations come from the selected pool. Only a count is kept; nesting and an
    // unbalanced Deselect are harmless.
    void Select();
    static void Deselect();
    static int SelectionDepth();

    // Asks the pool to have a contiguous block free; nothing to do on Linux.
    void MakeMinimumFreeContiguous(size_t bytes);
};
