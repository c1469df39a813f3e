// What the run loop asks of the canvases and their element trees on every pass.
//
// The ui part of the framework implements it and registers itself with the loop (SetUiDispatcher) when
// its first canvas is made, so the loop never depends on how canvases and elements are built.
#pragma once

#include "kelvo/backend/BackendEvent.h"
#include "kelvo/core/KelvoEvents.h"

class CUiDispatcher {
public:
    virtual ~CUiDispatcher() = default;

    // A pointer press, release or move, to the canvas and element under the pointer (or the element that
    // holds the pointer). True when an element claimed it.
    virtual bool DeliverPointer(const BackendEvent &event) = 0;
    // A key, to the element that has keys and up through its parents. True when claimed.
    virtual bool DeliverKey(CKeyEvent &key, const CPlatformEvent &event) = 0;
    // Heartbeat callbacks of every element that has one, with the pointer in its local co-ordinates.
    virtual void RunHeartbeats() = 0;
    // Repaints what was invalidated and presents it.
    virtual void RepaintAndPresent() = 0;

    static void SetUiDispatcher(CUiDispatcher *dispatcher);
    static CUiDispatcher *Get();
};
