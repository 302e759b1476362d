// The native drawing file: one RIFF form of type "QWRW" holding the drawing
// header, the guides, a thumbnail, each list's descriptor ("LAYR") and atoms
// ("CHNK"), an end marker ("AEND"), the bitmaps ("BTMP") and a metafile
// rendition for the object handler ("OWMF"). The same form is the drawing
// file, templates, palette and named colour set files, the OLE native data
// and the private clipboard copy; they differ in list range and flags.
//
// The object store reaches it through ListMgr operations 13 to 20 and 27
// (ListFileOperation). Loading never trusts the data: every chunk and atom
// length is checked against the bytes there and the block it goes into, the
// list numbers against what the kind of file may hold, and the bitmaps'
// headers against their bits. A load that fails leaves the store, the
// bitmap table and the guides as they were. Saving writes a new file beside
// the old one and puts it in the old one's place only once it is complete,
// so a failed save never loses the drawing on disk.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "base/coord.h"
#include "model/documentrecord.h"
#include "model/liststore.h"
#include "model/riff.h"

// Content flags (the request's filter field when saving).
enum : uint16_t {
  DF_GUIDES = 0x01,
  DF_THUMBNAIL = 0x02,
  DF_METAFILE = 0x04,         // also limits bitmap-referring paths to the written extent
  DF_DOCUMENT = 0xFFFB,       // a document file: everything but the metafile
};
// Writer flags (the request's flags field when saving).
enum : uint16_t { DW_ALL_OBJECTS = 0x01 };  // clear: only the selection, no hidden or locked layers

// Chunk body sizes.
constexpr uint32_t kDrawingHeaderBytes = 256;
constexpr uint32_t kLayerChunkBytes = 72;
constexpr uint32_t kBitmapIdBytes = 40;
constexpr uint8_t kDrawingVersion = 2;
// "LAYR" flags.
enum : uint16_t {
  LAYR_LAYER_COLOUR = 0x0800,
  LAYR_LOCKED = 0x1000,
  LAYR_HIDDEN = 0x2000,
  LAYR_CURRENT = 0x4000,
};

// The document's open file (DocumentFile, model/documentrecord.h) is kept
// open for reading and writing with writers denied after a save (op 13) or
// an open (op 16); HFILE_ERROR when none.
// The drawing extent gathered while writing, a box (xmin, xmax, ymin, ymax).
extern Coord DrawingExtent[4];

// The thumbnail and the object-handler metafile need the renderers. Until
// they are set, these hooks are null and the chunks are not written.
// Makes the 100 x 100 thumbnail as a packed DIB; 0 for none.
typedef HGLOBAL (*ThumbnailMaker)();
extern ThumbnailMaker MakeThumbnailHook;
// Renders the drawing for the object handler into a memory metafile over
// area (xmin, ymax, xmax, ymin), the stroked bounds of the objects written;
// selectedOnly when only the selection is written. Returns
// a block holding the metafile's bytes, or 0 when it could not be made.
typedef HGLOBAL (*ObjectHandlerMetafileMaker)(Coord* area, uint16_t selectedOnly);
extern ObjectHandlerMetafileMaker MakeObjectHandlerMetafileHook;

// The body writer of the "RIFF" chunk (argument: the ListRequest).
uint32_t WriteDrawingForm(RiffStream* stream, void* request);
// Writes list's atoms as "CHNK" chunks; returns the bytes written.
uint32_t WriteLayerChunks(RiffStream* stream, int16_t list, ListRequest* request);
// The union of the boxes of the records WriteLayerChunks would write,
// bitmap-referring paths left out.
void LayerWriteExtent(Coord* out, RiffStream* stream, int16_t list, ListRequest* request);
// The union of the boxes of the objects of layers 1 to 251 whose first
// container lies inside area (xmin, ymax, xmax, ymin; boundaries included),
// each grown by half its widest line, replaces area; an object-store error
// is reported and leaves area as it was.
void StrokeBoundsInBox(Coord* area);
// b := a intersected with b; an empty axis becomes (32767, -32767).
void IntersectBox(const Coord* a, Coord* b);
