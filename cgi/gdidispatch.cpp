// The built-in device's dispatch: which element may arrive in which state.
// A packet from the device entry gets the handler of the first slot of its
// opcode when the state word shares a bit with the slot's mask; anything
// else is ignored without a word.
#include "cgi/gdihandlers.h"

#include <cgipacket.h>

namespace cgi {

namespace {

// Masks by the states an element is taken in (see the state bits).
constexpr uint16_t kOnlyInitialised = 0x0001;
// Covers bits 0x0002 to 0x0040, so finishing output and the extent, viewport and surface inquiries
// are refused at 0x0001, before the device is opened.
constexpr uint16_t kOpenToText = 0x007E;
// kOpenToText without 0x0002 and 0x0010, the two bits in which kBeginPicture lets a picture start.
constexpr uint16_t kBackgroundInquiry = 0x006C;
constexpr uint16_t kBeginPicture = 0x0012;
constexpr uint16_t kDescriptor = 0x0004;
constexpr uint16_t kBody = 0x0008;
constexpr uint16_t kOpen = 0x0002;
constexpr uint16_t kDescriptorDefaults = 0x0084;
// Passing this mask is not enough to begin a figure: BeginFigure compares the whole state word
// with kStateBody again.
constexpr uint16_t kBodyElement = 0x8008;
constexpr uint16_t kInFigure = 0x8020;
constexpr uint16_t kFigureOrRegion = 0x8120;
constexpr uint16_t kTextAppend = 0x8048;
constexpr uint16_t kPrimitive = 0x8128;
// kPrimitive without 0x0020, the bit of kInFigure, so a polymarker between begin and end figure is
// ignored while a polyline is taken.
constexpr uint16_t kMarker = 0x8108;
constexpr uint16_t kAttribute = 0x8188;
// kAttribute without 0x8000: a state word of 0x8000 alone admits the other attributes but not the
// pattern table.
constexpr uint16_t kPatternTable = 0x0188;
// kAttribute plus 0x0040, the bit kTextAppend also has, so font, spacing, height and text colour
// can change between appended pieces of text.
constexpr uint16_t kTextAttribute = 0x81C8;
constexpr uint16_t kControl = 0x8088;
constexpr uint16_t kAcceptedControl = 0x0088;
// Holds each bit that the other masks use, so the state hardly limits an escape; DeviceEscape and
// its helpers make their own checks, such as the body state for begin region.
constexpr uint16_t kEscape = 0x8FFF;
constexpr uint16_t kErrorStack = 0x017F;
// kErrorStack without 0x0001: at that state the error stack can be read but the capabilities
// cannot.
constexpr uint16_t kCapabilityInquiry = 0x017E;

// The opcode is stored signed, and FirstSlotOf casts its argument the same way, so values above
// 0x7FFF still compare equal.
constexpr DispatchSlot S(uint16_t opcode, ElementHandler h, uint16_t mask) { return {int16_t(opcode), h, mask}; }

// 81 of the 111 slots are used; the rest stay zero.
const DispatchSlot kTable[kDispatchSlots] = {
    S(OP_BEGINMF, HandleOpenDevice, kOnlyInitialised),
    S(OP_SETUP, HandleSetupMessage, kOnlyInitialised),
    S(OP_ENDMF, FinishGdiOutput, kOpenToText),
    S(OP_INQVDCEXTENT, InquireVdcExtent, kOpenToText),
    S(OP_INQDEVICEVIEWPORT, InquireDeviceViewport, kOpenToText),
    S(OP_INQDISPSURF, InquireDisplaySurface, kOpenToText),
    S(OP_INQBACKGCOLR, InquireBackgroundColor, kBackgroundInquiry),
    S(OP_BEGINPIC, BeginPicture, kBeginPicture),
    S(OP_BEGINPICBODY, BeginPictureBody, kDescriptor),
    S(OP_DEVICEVIEWPORT, SetDeviceViewport, kDescriptor),
    S(OP_ENDPIC, EndPicture, kBody),
    S(OP_INQTEXTEXTENT, InquireTextExtent, kBody),
    S(OP_FONTLIST, SetFontList, kOpen),
    S(OP_VDCEXTENT, SetVdcExtent, kDescriptorDefaults),
    S(OP_BACKGCOLR, SetBackgroundColor, kDescriptorDefaults),
    S(OP_DEVVPSPECMODE, SetDeviceViewportSpecMode, kDescriptorDefaults),
    S(OP_BEGINFIGURE, BeginFigureElement, kBodyElement),
    S(OP_TEXT, DrawTextElement, kBodyElement),
    S(OP_RESTRTEXT, DrawRestrictedTextElement, kBodyElement),
    S(OP_CELLARRAY, DrawCellArrayElement, kBodyElement),
    S(OP_DRAWMODE, SetDrawingMode, kBodyElement),
    S(OP_ENDFIGURE, EndFigureElement, kInFigure),
    S(OP_NEWREGION, NewRegionElement, kFigureOrRegion),
    S(OP_APPENDTEXT, AppendTextElement, kTextAppend),
    S(OP_POLYLINE, DrawPolylineElement, kPrimitive),
    S(OP_DISJLINE, DrawDisjointPolylineElement, kPrimitive),
    S(OP_POLYGON, DrawPolygonElement, kPrimitive),
    S(OP_POLYGONSET, DrawPolygonSetElement, kPrimitive),
    S(OP_GDP, DrawGdpElement, kPrimitive),
    S(OP_RECT, DrawRectangleElement, kPrimitive),
    S(OP_CIRCLE, DrawCircleElement, kPrimitive),
    S(OP_CIRCARC3PT, DrawArc3PointElement, kPrimitive),
    S(OP_CIRCARC3PTCLOSE, DrawArc3PointCloseElement, kPrimitive),
    S(OP_CIRCARCCTR, DrawArcCentreElement, kPrimitive),
    S(OP_CIRCARCCTRCLOSE, DrawArcCentreCloseElement, kPrimitive),
    S(OP_ELLIPSE, DrawEllipseElement, kPrimitive),
    S(OP_ELLIPARC, DrawEllipticalArcElement, kPrimitive),
    S(OP_ELLIPARCCLOSE, DrawEllipticalArcCloseElement, kPrimitive),
    S(OP_POLYMARKER, DrawPolymarkerElement, kMarker),
    S(OP_AUXCOLR, SetAuxiliaryColor, kAttribute),
    S(OP_TRAN, SetTransparency, kAttribute),
    S(OP_LINETYPE, SetAttribute, kAttribute),
    S(OP_LINEWIDTH, SetAttribute, kAttribute),
    S(OP_LINECOLR, SetAttribute, kAttribute),
    S(OP_MARKERTYPE, SetAttribute, kAttribute),
    S(OP_MARKERSIZE, SetAttribute, kAttribute),
    S(OP_MARKERCOLR, SetAttribute, kAttribute),
    S(OP_CHARORI, SetAttribute, kAttribute),
    S(OP_TEXTPATH, SetAttribute, kAttribute),
    S(OP_TEXTALIGN, SetAttribute, kAttribute),
    S(OP_FILLINTSTYLE, SetAttribute, kAttribute),
    S(OP_FILLCOLR, SetAttribute, kAttribute),
    S(OP_FILLHATCHIND, SetAttribute, kAttribute),
    S(OP_FILLPATIND, SetAttribute, kAttribute),
    S(OP_EDGETYPE, SetAttribute, kAttribute),
    S(OP_EDGEWIDTH, SetAttribute, kAttribute),
    S(OP_EDGECOLR, SetAttribute, kAttribute),
    S(OP_EDGEVIS, SetAttribute, kAttribute),
    S(OP_FILLREFPT, SetAttribute, kAttribute),
    S(OP_PATSIZE, SetAttribute, kAttribute),
    S(OP_COLRTABLE, SetColorTable, kAttribute),
    S(OP_INTERPINTDEF, SetAttribute, kAttribute),
    S(OP_PATTABLE, SetPatternTable, kPatternTable),
    S(OP_TEXTFONTIND, SetAttribute, kTextAttribute),
    S(OP_TEXTPREC, SetAttribute, kTextAttribute),
    S(OP_CHAREXPANFACTOR, SetAttribute, kTextAttribute),
    S(OP_CHARSPACE, SetAttribute, kTextAttribute),
    S(OP_TEXTCOLR, SetAttribute, kTextAttribute),
    S(OP_CHARHT, SetAttribute, kTextAttribute),
    S(OP_CLIPRECT, SetClipRectangle, kControl),
    S(OP_CLIPIND, SetClipIndicator, kControl),
    S(776, ResetPictureAttributes, kControl),
    S(775, NoopElementHandler, kAcceptedControl),
    S(777, NoopElementHandler, kAcceptedControl),
    S(OP_ESCAPE, DeviceEscape, kEscape),
    S(OP_INQERRORSTACK, HandleInquireErrorStack, kErrorStack),
    S(OP_POPERRORSTACK, HandlePopErrorStack, kErrorStack),
    S(OP_EMPTYERRORSTACK, HandleEmptyErrorStack, kErrorStack),
    S(OP_INQCOLRCAPS, InquireColorCapabilities, kCapabilityInquiry),
    S(OP_INQDEVICECLASS, InquireDeviceClass, kCapabilityInquiry),
    S(OP_INQDEVICESPEC, InquireDeviceSpecification, kCapabilityInquiry),
};

// Linear search in table order, so a second slot for the same opcode would never be reached.
// Opcode 0 finds an unused slot, not null, and callers must therefore test the handler or the mask
// as well.
const DispatchSlot* FirstSlotOf(uint16_t opcode) {
  for (const DispatchSlot& slot : kTable)
    if (slot.opcode == int16_t(opcode)) return &slot;
  return nullptr;
}

// Without a device the state is 0, which shares no bit with a mask, so FindElementHandler refuses
// every opcode.
uint16_t State() {
  GdiDevice* d = TheDevice();
  return d ? d->frame.state : 0;
}

}  // namespace

// Its address also serves as the mark for "not taken": FunctionSupport compares against it and
// answers 0. Opcodes 775 and 777 have this handler in the table, so they are reported as
// unsupported even in a state that accepts them.
void NoopElementHandler(const uint8_t*) {}

// The array has kDispatchSlots entries, including the zero ones, whose handler is null.
const DispatchSlot* DispatchTable() { return kTable; }

// Never returns null, so the result can be called unchecked. The answer holds for the current
// state only, and so does FunctionSupport's, which asks here.
ElementHandler FindElementHandler(uint16_t opcode) {
  uint16_t state = State();
  // Gives what the table's slot would give, without the search; a change to that slot's handler or
  // mask has to be made here too.
  if (opcode == OP_POPERRORSTACK && (state & kErrorStack)) return HandlePopErrorStack;
  // An unused slot matched by opcode 0 has mask 0 and so refuses too.
  const DispatchSlot* slot = FirstSlotOf(opcode);
  // For example, OP_TEXT has mask 0x8008: state 0x0008 leaves 0x0008 and gets DrawTextElement,
  // state 0x0004 leaves 0 and gets the no-op.
  if (!slot || !(state & slot->mask) || !slot->handler) return NoopElementHandler;
  return slot->handler;
}

// Chooses a handler by opcode alone, with no look at the state, so a handler reached this way has
// only its own checks. The switch comes first because its opcodes either have no slot, and are
// ignored by FindElementHandler, or need a different handler here.
ElementHandler DirectElementHandler(uint16_t opcode) {
  switch (opcode) {
    case OP_LINEIND:
    case OP_MARKERIND:
    case OP_TEXTIND:
    case OP_FILLIND:
    case OP_EDGEIND:
      return SetBundleIndex;
    case OP_ASFS:
      return SetAspectSourceFlags;
    // The table has DrawCellArrayElement for this opcode; the case must stay ahead of the search
    // or that one would be returned.
    case OP_CELLARRAY:
      return DrawCellArrayDirect;
  }
  // The metafile descriptor elements, the picture descriptor modes, the VDC
  // precisions, the character set indices, message, application data and
  // pixel array have handlers that do nothing.
  const DispatchSlot* slot = opcode ? FirstSlotOf(opcode) : nullptr;
  // Opcode 0 skips the search, and an empty slot's null handler is caught as well, so this too
  // never returns null.
  return slot && slot->handler ? slot->handler : NoopElementHandler;
}

}  // namespace cgi
