/*
 * Provides two static pools and one selection count shared by both, whichever pool Select is
 * called on.
 */
#include "kelvo/core/CMemPool.h"

#include <atomic>

namespace {
CMemPool objectsPool;
CMemPool dataPool;
std::atomic<int> selectionDepth{0};
}

CMemPool *CMemPool::Objects() { return &objectsPool; }
CMemPool *CMemPool::Data() { return &dataPool; }

void CMemPool::Select() { selectionDepth.fetch_add(1); }

void CMemPool::Deselect()
{
    // An unbalanced Deselect must not drive the count negative.
    int depth = selectionDepth.load();
    // A failed exchange reloads depth, so the test against zero is repeated on the current count.
    while (depth > 0 && !selectionDepth.compare_exchange_weak(depth, depth - 1)) {
    }
}

int CMemPool::SelectionDepth() { return selectionDepth.load(); }

void CMemPool::MakeMinimumFreeContiguous(size_t) {}
