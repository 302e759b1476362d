// Link frames: named rectangles of the drawing that OLE link clients refer
// to by item name. They are LinkFrame records (model/atoms.h, 50 words) on
// the drawing's list 251, the link frame layer, and live only in memory: the
// drawing writer leaves them out of files and Native data.
//
// A frame comes into being in two ways. A Copy in a drawing that clients may
// link to prepares one over the copied objects and keeps it pending; it is
// inserted when a client connects to its name. A client asking for an item
// no frame carries gets a new frame of that name over the whole drawing.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <string>

#include "base/coord.h"

// Whether link frames are shown: set at start-up; opening a drawing for a
// client shows or hides the link frame layer from it, and deleting asks
// about links only while it is set.
extern int16_t LinkFrameDisplay;

// Copies the frame named `name` (case-insensitive, at most 39 characters)
// into out (kLinkFrameWords words), making it first when none carries the
// name: the pending frame when a client connects to it, else a frame over
// the whole drawing. Always 1: a frame that could not be inserted is
// reported, and out still names it with its box.
int16_t FindLinkFrame(const char* name, uint16_t* out, int16_t connect);

// Builds in out (kLinkFrameWords words) the frame a Copy offers for linking:
// a name no frame on list 251 (nor the pending frame) carries, and the union
// of the selected frames' boxes (empty when none is selected). The number of
// selected frames.
int16_t PrepareLinkFrame(uint16_t* out);

// The pending frame: a copy of the record a Copy offered. Every Copy
// replaces it; it is inserted once, when a client connects to its name, and
// forgotten when the server document is revoked.
void SetPendingLinkFrame(const uint16_t* record);
void DropPendingLinkFrame();

// The name a frame record carries (at most 39 characters).
std::string LinkFrameName(const uint16_t* frame);

// Adds a frame to list 251 through the editing engine: 0, or the status of
// the step that failed (-4 without the atom buffer) after the message.
uint16_t InsertLinkFrame(const char* name, const Box& box);

// Shows (1) or hides (0) the link frame layer; the layer command's status.
uint16_t ShowLinkFrameLayer(int16_t show);

// Before Cut and Clear delete the selection: when frames are shown and a
// selected frame is among it, asks whether to break the links. TRUE to go on.
BOOL ConfirmDeleteLinkedPart();

// ---- For tests ---------------------------------------------------------------------------
// The pending frame's name, empty when none is pending.
const char* PendingLinkFrameName();
