// The layer commands. Layer states are set in the store's descriptors; the
// stacking order changes by moving lists to new numbers (ListMgr 5) or by
// rotating descriptors among the numbers in use (ListMgr 24 and 25).
#include "model/documentrecord.h"
#include "model/layers.h"

#include <cstdlib>
#include <cstring>

#include "base/frameservices.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"

namespace {

constexpr int kNameChars = 23;

bool IsUserLayer(int n) { return n >= LIST_FIRST_LAYER && n <= LIST_LAST_LAYER; }

ListDescriptor& Layer(int n) { return *ListDescriptorOf(int16_t(n)); }

bool LayerInUse(int n) { return IsUserLayer(n) && Layer(n).inUse; }

// The repaint, tool finish and changed flag that end most operations.
void CommonTail() {
  RepaintAllViews();
  FinishToolAction();
  SetDrawingSaved(0);
}

void DeselectLayer(int n) {
  SelectionQuery q{};
  q.firstList = q.lastList = int16_t(n);
  SelectObjects(SK_DESELECT_LISTS, &q);
}

uint16_t MoveList(int from, int to) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.firstList = int16_t(from);
  rq.lastList = int16_t(to);
  return ListMgr(LM_MOVE_LIST, &rq);
}

// The entries of a caller's array, or none when it is missing.
uint16_t Entries(const int16_t* array, uint16_t count) { return array ? count : 0; }

// ---- Operations -------------------------------------------------------------------

// A layer that is not in use cannot become current: new objects would have
// no list to go to.
uint16_t MakeCurrent(LayerRequest* rq) {
  if (!Entries(rq->layers, rq->count)) return 0;
  int n = rq->layers[0];
  if (!LayerInUse(n)) return 0;
  int old = ListCurrentLayer;
  // The current layer is always drawn, in its objects' own colours, so the
  // views change when either layer is hidden or drawn in its layer colour.
  auto looksDifferent = [](int l) {
    if (l < 0 || l >= LIST_COUNT) return false;
    const ListDescriptor& d = Layer(l);
    return d.hidden || d.drawInLayerColour;
  };
  bool redraw = looksDifferent(n) || looksDifferent(old);
  DeselectLayer(old);
  ListCurrentLayer = int16_t(n);
  if (redraw)
    CommonTail();
  else
    SetDrawingSaved(0);
  return 0;
}

uint16_t Rename(LayerRequest* rq) {
  if (IsUserLayer(rq->layer) && rq->name) {
    char* name = Layer(rq->layer).name;
    std::strncpy(name, rq->name, kNameChars);
    name[kNameChars] = 0;
  }
  SetDrawingSaved(0);
  return 0;
}

uint16_t Insert(LayerRequest* rq) {
  if (PackLayers(&rq->layer) == 0) return 0;
  int n = rq->layer + 1;
  if (!IsUserLayer(n)) return 0;
  FinishToolAction();
  // After packing, layer 250 is free, so moving each layer one up from the
  // top down never lands on a number in use.
  if (Layer(n).inUse)
    for (int k = LIST_LAST_LAYER - 1; k >= n; --k)
      if (Layer(k).inUse) MoveList(k, k + 1);
  ListRequest create{};
  create.owner = ListDocumentId;
  create.list = int16_t(n);
  ListMgr(LM_CREATE, &create);
  ListCurrentLayer = int16_t(n);
  rq->layer = int16_t(n);
  SetDrawingSaved(0);
  return 0;
}

// Only user layers are deleted, and never the current one.
uint16_t Delete(LayerRequest* rq) {
  uint16_t count = Entries(rq->layers, rq->count);
  for (uint16_t i = 0; i < count; ++i) {
    int n = rq->layers[i];
    if (!IsUserLayer(n) || n == ListCurrentLayer) continue;
    ListRequest del{};
    del.owner = ListDocumentId;
    del.list = int16_t(n);
    ListMgr(LM_DELETE_LIST, &del);
  }
  if (count >= 1) CommonTail();
  return 0;
}

// Locked and hidden exclude each other. Only a hidden layer that becomes
// visible changes the views.
uint16_t Lock(LayerRequest* rq) {
  uint16_t count = Entries(rq->layers, rq->count);
  bool redraw = false;
  for (uint16_t i = 0; i < count; ++i) {
    int n = rq->layers[i];
    if (!IsUserLayer(n)) continue;
    ListDescriptor& d = Layer(n);
    if (d.hidden) redraw = true;
    d.locked = uint8_t(rq->state);
    d.hidden = 0;
    DeselectLayer(n);
  }
  if (redraw) CommonTail();
  return 0;
}

uint16_t Hide(LayerRequest* rq) {
  uint16_t count = Entries(rq->layers, rq->count);
  uint8_t hide = uint8_t(rq->state);
  bool changed = false;
  for (uint16_t i = 0; i < count; ++i) {
    int n = rq->layers[i];
    if (n < LIST_FIRST_LAYER || n > LIST_LINK_FRAMES) continue;
    ListDescriptor& d = Layer(n);
    bool visibilityChanges = (d.hidden != 0) != (hide != 0);
    d.hidden = hide;
    d.locked = 0;
    if (visibilityChanges) {
      changed = true;
      if (hide) DeselectLayer(n);
    }
  }
  if (changed) CommonTail();
  return 0;
}

uint16_t LayerColour(LayerRequest* rq) {
  uint16_t count = Entries(rq->layers, rq->count);
  for (uint16_t i = 0; i < count; ++i) {
    int n = rq->layers[i];
    if (!IsUserLayer(n)) continue;
    Layer(n).drawInLayerColour = uint8_t(rq->state);
    Layer(n).layerColour = rq->colour;
  }
  if (count >= 1) CommonTail();
  return 0;
}

// The target becomes current for the move only, since the editing engine
// moves the selection to the current layer. A target not in use has no list
// to receive the objects.
uint16_t MoveSelection(LayerRequest* rq) {
  int n = rq->layer;
  if (!LayerInUse(n)) return 0;
  int16_t saved = ListCurrentLayer;
  ListCurrentLayer = int16_t(n);
  ModifyRequest m{};
  m.subOperation = AO_TO_CURRENT_LAYER;
  Modify(MK_ARRANGE, &m);
  if (Layer(n).hidden || Layer(n).locked) DeselectLayer(n);
  ListCurrentLayer = saved;
  RepaintAllViews();
  SetDrawingSaved(0);
  return 0;
}

uint16_t Reorder(LayerRequest* rq, bool forward) {
  uint16_t count = Entries(rq->layers, rq->count);
  uint16_t otherCount = Entries(rq->others, rq->otherCount);
  if (forward)
    MoveLayersForward(count, rq->layers, otherCount, rq->others);
  else
    MoveLayersBackward(count, rq->layers, otherCount, rq->others);
  CommonTail();
  return 0;
}

// ---- Reordering -------------------------------------------------------------------

int HighestLayerInUse() {
  for (int n = LIST_LAST_LAYER; n >= LIST_FIRST_LAYER; --n)
    if (Layer(n).inUse) return n;
  return 0;
}

int LowestLayerInUse() {
  for (int n = LIST_FIRST_LAYER; n <= LIST_LAST_LAYER; ++n)
    if (Layer(n).inUse) return n;
  return 0;
}

// The two arrays must name distinct layers in use, or rotating descriptors
// would install an empty descriptor over a layer and lose its objects.
bool ValidLayerSet(uint16_t count, const int16_t* layers, uint16_t otherCount, const int16_t* others) {
  if (count + otherCount > LIST_LAST_LAYER) return false;
  bool seen[LIST_LAST_LAYER + 1] = {};
  for (int a = 0; a < 2; ++a) {
    const int16_t* array = a ? others : layers;
    uint16_t n = a ? otherCount : count;
    for (uint16_t i = 0; i < n; ++i) {
      int l = array[i];
      if (!LayerInUse(l) || seen[l]) return false;
      seen[l] = true;
    }
  }
  return true;
}

// The new order, front last: forward, each run of listed layers climbs over
// the layer directly in front of it.
void MergeForward(int16_t* order, uint16_t total, uint16_t count, const int16_t* layers, const int16_t* others,
                  uint16_t otherCount) {
  int k = total - 1, i = otherCount - 1, j = count - 1;
  while (k >= 0) {
    while (i >= 0 && layers[j] + 1 < others[i]) order[k--] = others[i--];
    do {
      order[k--] = layers[j--];
      if (j < 0) {
        while (i >= 0) order[k--] = others[i--];
        break;
      }
    } while (layers[j + 1] - layers[j] == 1);
  }
}

// Backward, each run of listed layers drops behind the layer directly
// behind it.
void MergeBackward(int16_t* order, uint16_t total, uint16_t count, const int16_t* layers, const int16_t* others,
                   uint16_t otherCount) {
  int k = 0, i = 0, j = 0;
  while (k < total) {
    while (i < otherCount && others[i] < layers[j] - 1) order[k++] = others[i++];
    do {
      order[k++] = layers[j++];
      if (j == count) {
        while (i < otherCount) order[k++] = others[i++];
        break;
      }
    } while (layers[j] == layers[j - 1] + 1);
  }
}

// Installs the layer order[s] as layer slots[s] for every s, through a copy
// of all descriptors, so that no layer is overwritten before it was copied.
bool RotateDescriptors(const int16_t* order, const int16_t* slots, uint16_t total) {
  HGLOBAL copiesBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(total) * sizeof(ListDescriptor));
  if (!copiesBlock) return false;
  auto* copies = static_cast<ListDescriptor*>(GlobalLock(copiesBlock));
  if (!copies) {
    GlobalFree(copiesBlock);
    return false;
  }
  for (uint16_t s = 0; s < total; ++s) {
    ListRequest get{};
    get.owner = ListDocumentId;
    get.list = order[s];
    get.descriptor = &copies[s];
    ListMgr(LM_GET_DESCRIPTOR, &get);
  }
  int16_t current = ListCurrentLayer;
  for (uint16_t s = 0; s < total; ++s) {
    ListRequest set{};
    set.owner = ListDocumentId;
    set.firstList = order[s];
    set.lastList = slots[s];
    set.descriptor = &copies[s];
    ListMgr(LM_SET_DESCRIPTOR, &set);
    if (order[s] == current) ListCurrentLayer = slots[s];
  }
  GlobalUnlock(copiesBlock);
  GlobalFree(copiesBlock);
  return true;
}

uint16_t MoveLayers(bool forward, uint16_t count, int16_t* layers, uint16_t otherCount, int16_t* others) {
  if (count == 0 || !layers || (otherCount && !others)) return 0;
  if (forward ? layers[0] == HighestLayerInUse() : layers[count - 1] == LowestLayerInUse()) return 0;
  if (!ValidLayerSet(count, layers, otherCount, others)) return 0;
  std::qsort(layers, count, sizeof *layers, CompareLayerNumbers);
  if (otherCount) std::qsort(others, otherCount, sizeof *others, CompareLayerNumbers);

  uint16_t total = uint16_t(count + otherCount);
  HGLOBAL orderBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(total) * 2);
  if (!orderBlock) return 0;
  auto* order = static_cast<int16_t*>(GlobalLock(orderBlock));
  if (!order) {
    GlobalFree(orderBlock);
    return 0;
  }
  if (forward)
    MergeForward(order, total, count, layers, others, otherCount);
  else
    MergeBackward(order, total, count, layers, others, otherCount);

  // The numbers in use stay the same; only which layer holds which changes.
  int16_t slots[LIST_LAST_LAYER];
  std::memcpy(slots, layers, count * sizeof *slots);
  if (otherCount) std::memcpy(slots + count, others, otherCount * sizeof *slots);
  std::qsort(slots, total, sizeof *slots, CompareLayerNumbers);

  if (RotateDescriptors(order, slots, total)) {
    for (uint16_t e = 0; e < count; ++e)
      for (uint16_t s = 0; s < total; ++s)
        if (order[s] == layers[e]) {
          layers[e] = slots[s];
          break;
        }
  }
  GlobalUnlock(orderBlock);
  GlobalFree(orderBlock);
  return 0;
}

}  // namespace

uint16_t LayerCommand(int16_t op, LayerRequest* rq) {
  if (!rq) return 0;
  switch (op) {
    case LO_MAKE_CURRENT: return MakeCurrent(rq);
    case LO_RENAME: return Rename(rq);
    case LO_INSERT: return Insert(rq);
    case LO_DELETE: return Delete(rq);
    case LO_LOCK: return Lock(rq);
    case LO_HIDE: return Hide(rq);
    case LO_LAYER_COLOUR: return LayerColour(rq);
    case LO_MOVE_SELECTION: return MoveSelection(rq);
    case LO_FORWARD: return Reorder(rq, true);
    case LO_BACKWARD: return Reorder(rq, false);
  }
  return 0;
}

uint16_t PackLayers(int16_t* reference) {
  uint16_t free = 0;
  int target = 0;
  for (int j = LIST_FIRST_LAYER; j <= LIST_LAST_LAYER; ++j) {
    if (!Layer(j).inUse) {
      ++free;
      if (!target) target = j;
    } else if (target) {
      MoveList(j, target);
      if (ListCurrentLayer == j) ListCurrentLayer = int16_t(target);
      if (reference && *reference == j) *reference = int16_t(target);
      ++target;
    }
  }
  return free;
}

uint16_t MoveLayersForward(uint16_t count, int16_t* layers, uint16_t otherCount, int16_t* others) {
  return MoveLayers(true, count, layers, otherCount, others);
}

uint16_t MoveLayersBackward(uint16_t count, int16_t* layers, uint16_t otherCount, int16_t* others) {
  return MoveLayers(false, count, layers, otherCount, others);
}

int CompareLayerNumbers(const void* first, const void* second) {
  return *static_cast<const int16_t*>(first) - *static_cast<const int16_t*>(second);
}
