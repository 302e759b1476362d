// The envelope dispatcher: warp (type 14) and perspective (type 15)
// envelopes bend the points of the object they stand in front of. Whoever
// walks such an object builds and pushes the envelope's grid (12 or 22),
// activates it (14), maps every point through it (15) and pops it (16) when
// the object is done.
//
// The envelope record: flag byte 0x80, type 14 or 15, its length, a subpath
// flags word and the envelope's box; then a warp mesh atom (type 37: the
// undistorted source box, then columns, rows, column subdivisions, row
// subdivisions), a move-to at the outline's top-left corner and
// 2 x (columns + rows) curve-tos running clockwise: the top side left to
// right, the right side downward, the bottom side right to left, the left
// side upward. The curves that end at a corner carry the corner flag.
//
// The grid of an envelope holds Nx x Ny target points (Nx = columns x
// column subdivisions + 1, Ny likewise), in rows from the top: the image of
// a regular lattice over the mesh box. A warp fills the inside of the
// sampled outline as a bilinearly blended patch, a perspective by crossing
// the lines between opposite sides. Mapping a point interpolates within the
// grid cell over it, in integers only, since it runs for every point of
// every warped object on every repaint.
#pragma once

#include <cstdint>
#include <vector>

#include "base/coord.h"
#include "model/envelopeservices.h"

// -1 when an add command refused the selection, otherwise 0.
int16_t WarpCommand(uint16_t code, WarpRequest* request);
// Makes WarpCommand the model's envelope service.
void InstallEnvelopeServices();

// The mesh an envelope is made with: its cells and how finely each cell's
// sides are sampled.
struct EnvelopeMesh {
  uint8_t columns;
  uint8_t rows;
  uint8_t columnSubdivisions;
  uint8_t rowSubdivisions;
};
constexpr EnvelopeMesh kWarpMesh{2, 2, 8, 8};
constexpr EnvelopeMesh kPerspectiveMesh{1, 1, 8, 8};

// The words of an envelope record of that mesh.
uint16_t EnvelopeRecordWords(const EnvelopeMesh& mesh);
// Writes an envelope record (type 14 or 15) whose outline lies straight on
// the box's sides, its curves splitting them into the mesh's cells (the
// last cell of a side takes what the integer cell size leaves over), and
// whose mesh box is the box. Returns its length in words.
uint16_t MakeEnvelopeRecord(uint16_t* dst, uint8_t type, const Box& box, const EnvelopeMesh& mesh);

// The codes WarpCommand has been called with, oldest first (for tests).
const std::vector<uint16_t>& WarpCommandJournal();
void WarpCommandJournalClear();
// The number of grids on the stack (for tests).
int WarpStackDepth();
