// Colour separation plates: which plates a drawing needs, the order they
// print in, their halftone settings kept in the settings file, and the
// spot colours that print on plates of their own.
#pragma once

#include <win16/win16.h>

#include <cstdint>

constexpr int kMaxPlates = 16;
constexpr int kSpotColorEntries = 8;
constexpr int kPlateNameBytes = 24;
constexpr int kTransferSteps = 9;

// Plate bits.
constexpr int16_t kPlateCyan = 1, kPlateMagenta = 2, kPlateYellow = 4, kPlateBlack = 8, kPlateSpot = 16;

struct HalftoneRecord {
  int16_t angle;          // degrees
  uint8_t frequency;      // lines per inch
  uint8_t dotFunction;    // index of the PostScript writer's spot functions
  uint8_t transfer[kTransferSteps];  // output percent for 10 % .. 90 %
  uint8_t dotGain;        // percent
};

struct PlateRecord {
  int16_t next;           // next plate of the print order, -1 ends
  int16_t selected;       // selected in the plate list
  int16_t print;
  int16_t active;         // process plates 1; a spot colour on a plate of its own
  int16_t bit;            // kPlate*
  int16_t list;           // 258 or 259 for a spot colour, 0 for process plates
  uint8_t colour[6];      // ColorValue: magenta, cyan, black, yellow, tint, 128
  char name[kPlateNameBytes];
  HalftoneRecord halftone;
};

struct PlateListRecord {
  int16_t separations;
  int16_t plateBits;      // process plates present
  int16_t count;          // plates (to print, after the Print dialog's OK)
  int16_t current;        // the plate being printed or chosen
  int16_t overflow;       // a 17th plate was refused
  int16_t first;          // first plate of the print order, -1 for none
  PlateRecord plates[kMaxPlates];
};

struct SpotColorEntry {
  int16_t list;           // 0 ends the table
  uint8_t inks[4];        // magenta, cyan, black, yellow
};

// The plate list while the Print dialog or a job uses it (built is false
// otherwise), the composite halftone record and the spot colour table
// (which lasts from one print to the next).
extern PlateListRecord PlateList;
extern bool PlateListBuilt;
extern HalftoneRecord CompositeHalftone;
extern SpotColorEntry SpotColorTable[kSpotColorEntries];

// Builds the list from the drawing (the plates in print order, their
// halftones read) and fills the plate list box of dialog when given.
void BuildPlateList(HWND dialog, int listId);
void CollectPlates();
void AddPlatesForColor(uint8_t fillKind, const uint8_t colourValue[6]);
void AddProcessPlate(int16_t bit);
void AddSpotPlate(int16_t list, const uint8_t colourValue[6]);
// The index of the new plate, -1 when refused.
int AddPlate(int16_t bit, const uint8_t colourValue[6], int16_t list, const char* name);
void InsertPlateInOrder(int index);
// Active spot plates into the spot colour table; plates not to print leave
// the print order.
void CommitPlateSelection();
// With save, every active plate's halftone is written to its section.
void FreePlateList(bool save);
// Whether a spot colour prints on a plate of its own.
bool IsSpotColor(int16_t list, const uint8_t colourValue[6]);

// The job's walk over the print order.
int PlatesToPrint();
void BeginPlateOrder();
void NextPlateInOrder();
// The plate being printed, or null without separations.
const PlateRecord* CurrentPlate();
// The plate at a position of the print order, -1 past its end.
int PlateAtPosition(int position);

// Halftones: the defaults of a plate bit; a section read over defaults;
// a section written; the composite record read; the record the dialogs edit.
void DefaultHalftone(HalftoneRecord* record, const char* transferText, int16_t angle);
void ReadHalftone(const char* section, const HalftoneRecord& defaults, HalftoneRecord* record);
void WriteHalftone(const char* section, const HalftoneRecord& record);
void LoadCompositeHalftone();
HalftoneRecord* SelectedHalftoneRecord();
int16_t DefaultScreenAngle(int16_t bit);
// "Halftone - " + name.
void HalftoneSection(const char* plateName, char* out, int size);
