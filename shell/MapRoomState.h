// The "map room" state block: the room shown at shut-down and the desktop's pebbles, kept in the
// persistent store between runs.
#pragma once

// 0, or the first failure; nothing is saved without a map element or a valid image link table.
long SaveMapRoomState(long location);
// Restores the pebbles of a block with the version text "version 0.19" (another version is ignored) and
// starts a new untitled show. room is always 0 afterwards: every run starts in the in room. 0 also when
// there is no block; 9 when the link table or a stack cannot be had, or the stack's or desktop's code.
long LoadMapRoomState(long &room, long location);
