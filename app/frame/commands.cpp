/*
 * Answers three questions about a command id from constant tables: which handler runs it, whether
 * it finishes the current tool's work first, and which help topic it has. Each table holds id
 * ranges with both ends included and is searched from the top, so the first matching row decides.
 * The functions only look things up; running the handler, finishing the tool and opening help are
 * left to the caller. An id that matches no row has a defined answer in each case: no entry,
 * finish the tool, or the id itself as topic.
 */
#include "app/frame/commands.h"

#include <iterator>

#include "app/frame/framecommands.h"
#include "base/toolevent.h"

namespace {

// A row with two different ids sends every value between them to one handler, which tells them
// apart by CommandCall's id. A new id whose number falls inside such a range therefore runs that
// handler unless an earlier row catches it. One handler may stand in several rows, as CmdHelpTopic
// and CmdEnvelopeCommand do, and the trace name has to be kept in step with the handler by hand.
constexpr CommandEntry kCommands[] = {
    {CMD_CONTROL_PANEL, CMD_PRINT_MANAGER, CmdLaunchUtility, "LaunchUtility"},
    {CMD_NEW, CMD_NEW, CmdNew, "New"},
    {CMD_OPEN, CMD_OPEN, CmdOpen, "Open"},
    {CMD_SAVE, CMD_SAVE, CmdSave, "Save"},
    {CMD_SAVE_AS, CMD_SAVE_AS, CmdSaveAs, "SaveAs"},
    {CMD_PAGE_SETUP, CMD_PAGE_SETUP, CmdPageSetup, "PageSetup"},
    {CMD_PRINT, CMD_PRINT, CmdPrint, "Print"},
    {CMD_PRINT_SETUP, CMD_PRINT_SETUP, CmdPrintSetup, "PrintSetup"},
    {CMD_EXIT, CMD_EXIT, CmdExit, "Exit"},
    {CMD_EXPORT, CMD_EXPORT, CmdExport, "Export"},
    {CMD_IMPORT, CMD_IMPORT, CmdImport, "Import"},
    {CMD_GET_SYMBOLS, CMD_GET_SYMBOLS, CmdGetSymbols, "GetSymbols"},
    {CMD_SYMBOL_LIBRARY, CMD_SYMBOL_LIBRARY, CmdSymbolLibrary, "SymbolLibrary"},
    {CMD_RECENT_FIRST, CMD_RECENT_LAST, CmdRecentFile, "RecentFile"},
    {CMD_GROUP, CMD_GROUP, CmdGroup, "Group"},
    {CMD_UNGROUP, CMD_UNGROUP, CmdUngroup, "Ungroup"},
    {CMD_TO_FRONT, CMD_TO_CURRENT_LAYER, CmdArrange, "Arrange"},
    {CMD_COMBINE, CMD_COMBINE, CmdCombine, "Combine"},
    {CMD_BREAK_APART, CMD_BREAK_APART, CmdBreakApart, "BreakApart"},
    {CMD_LOCK, CMD_LOCK, CmdLock, "Lock"},
    {CMD_UNLOCK, CMD_UNLOCK, CmdUnlock, "Unlock"},
    {CMD_ALIGN, CMD_ALIGN, CmdAlign, "Align"},
    {CMD_FORWARD_ONE, CMD_BACKWARD_ONE, CmdForwardOrBackward, "ForwardOrBackward"},
    {CMD_BLEND, CMD_BLEND, CmdBlend, "Blend"},
    {CMD_LINEAR_COPY, CMD_CIRCULAR_COPY, CmdCopies, "Copies"},
    {CMD_CONVERT_TO_PATHS, CMD_CONVERT_TO_PATHS, CmdTextEffect, "TextEffect"},
    {CMD_WARP_ADD, CMD_WARP_ADD, CmdWarpAdd, "WarpAdd"},
    {CMD_WARP_REMOVE, CMD_WARP_REMOVE, CmdEnvelopeCommand, "EnvelopeCommand"},
    {CMD_EXTRUDE, CMD_EXTRUDE, CmdExtrude, "Extrude"},
    {CMD_SHAPE_TO_PATH, CMD_FIT_BELOW_PATH, CmdTextEffect, "TextEffect"},
    {CMD_ALL_ATTRIBUTES, CMD_ALL_ATTRIBUTES, CmdAllAttributes, "AllAttributes"},
    {CMD_MATCH_ATTRIBUTES, CMD_MATCH_ATTRIBUTES, CmdMatchAttributes, "MatchAttributes"},
    {CMD_APPLY_ATTRIBUTES, CMD_APPLY_ATTRIBUTES, CmdApplyAttributes, "ApplyAttributes"},
    {CMD_TEXT_ATTRIBUTES, CMD_TEXT_ATTRIBUTES, CmdTextAttributes, "TextAttributes"},
    {CMD_CREATE_PATTERN, CMD_CREATE_PATTERN, CmdCreatePattern, "CreatePattern"},
    {CMD_PALETTE_GET, CMD_PALETTE_SAVE, CmdPaletteFile, "PaletteFile"},
    {CMD_BITMAP_ATTRIBUTES, CMD_BITMAP_ATTRIBUTES, CmdBitmapAttributes, "BitmapAttributes"},
    {CMD_SNAP_TOGGLE, CMD_SNAP_TOGGLE, CmdSnapToggle, "SnapToggle"},
    {CMD_GUIDELINES, CMD_GUIDELINES, CmdGuidelines, "Guidelines"},
    {CMD_MEASUREMENTS, CMD_MEASUREMENTS, CmdMeasurements, "Measurements"},
    {CMD_PREFERENCES, CMD_PREFERENCES, CmdPreferences, "Preferences"},
    {CMD_SNAP_RESTORE, CMD_SNAP_RESTORE, CmdSnapRestore, "SnapRestore"},
    {CMD_SNAP_SUSPEND, CMD_SNAP_SUSPEND, CmdSnapSuspend, "SnapSuspend"},
    {CMD_NEXT_WINDOW, CMD_NEXT_WINDOW, CmdNextWindow, "NextWindow"},
    {CMD_SNAP_TO_GRID, CMD_SNAP_TO_GRID, CmdSnapToGrid, "SnapToGrid"},
    {CMD_SNAP_TO_POINTS, CMD_SNAP_TO_POINTS, CmdSnapToPoints, "SnapToPoints"},
    {CMD_DISPLAY, CMD_DISPLAY, CmdDisplay, "Display"},
    {CMD_STORE_LAST_POINT, CMD_STORE_LAST_POINT, CmdStoreLastPoint, "StoreLastPoint"},
    {CMD_RECALL_LAST_POINT, CMD_RECALL_LAST_POINT, CmdRecallLastPoint, "RecallLastPoint"},
    {CMD_STORE_ORIGIN, CMD_STORE_ORIGIN, CmdStoreOrigin, "StoreOrigin"},
    {CMD_RECALL_ORIGIN, CMD_RECALL_ORIGIN, CmdRecallOrigin, "RecallOrigin"},
    {CMD_CASCADE, CMD_TILE, CmdArrangeWindows, "ArrangeWindows"},
    {CMD_CLOSE_ALL_VIEWS, CMD_CLOSE_ALL_VIEWS, CmdCloseAllViews, "CloseAllViews"},
    {CMD_NEW_OUTLINE, CMD_NEW_PREVIEW, CmdNewView, "NewView"},
    {CMD_PREVIEW_OUTLINE, CMD_PREVIEW_OUTLINE, CmdPreviewOutline, "PreviewOutline"},
    {CMD_FULL_SCREEN, CMD_FULL_SCREEN, CmdFullScreen, "FullScreen"},
    {CMD_HELP_HOW_TO, CMD_HELP_GETTING_HELP, CmdHelpTopic, "HelpTopic"},
    {CMD_ABOUT, CMD_ABOUT, CmdAbout, "About"},
    {CMD_HELP_KEYBOARD, CMD_HELP_SEARCH, CmdHelpTopic, "HelpTopic"},
    {CMD_ONLINE_BOOKS, CMD_ONLINE_BOOKS, CmdOnlineBooks, "OnlineBooks"},
    {CMD_HELP_PICK, CMD_HELP_PICK, CmdHelpPick, "HelpPick"},
    {CMD_UNDO, CMD_UNDO, CmdUndo, "Undo"},
    {CMD_REDO, CMD_REDO, CmdRedo, "Redo"},
    {CMD_CUT, CMD_CUT, CmdCutOrClear, "CutOrClear"},
    {CMD_COPY, CMD_COPY, CmdCopy, "Copy"},
    {CMD_PASTE, CMD_PASTE, CmdPaste, "Paste"},
    {CMD_CLEAR, CMD_CLEAR, CmdCutOrClear, "CutOrClear"},
    {CMD_PASTE_ON_PATH, CMD_PASTE_ON_PATH, CmdPaste, "Paste"},
    {CMD_SELECT_ALL, CMD_SELECT_ALL, CmdSelectAll, "SelectAll"},
    {CMD_DUPLICATE, CMD_DUPLICATE, CmdDuplicate, "Duplicate"},
    {CMD_PASTE_SPECIAL, CMD_PASTE_SPECIAL, CmdPasteSpecial, "PasteSpecial"},
    {CMD_OLE_INSERT, CMD_OLE_INSERT, CmdOleInsert, "OleInsert"},
    {CMD_NUDGE_FIRST, CMD_CTRL_SPACE, CmdNudge, "Nudge"},
    {CMD_FONT_FIRST, CMD_FONT_LAST, CmdTextMenu, "TextMenu"},
    {CMD_FONT_OTHER, CMD_FONT_OTHER, CmdFontOther, "FontOther"},
    {CMD_SIZE_FIRST, CMD_SIZE_LAST, CmdTextMenu, "TextMenu"},
    {CMD_SIZE_OTHER, CMD_SIZE_OTHER, CmdSizeOther, "SizeOther"},
    {CMD_STYLE_FIRST, CMD_STYLE_LAST, CmdTextMenu, "TextMenu"},
    {CMD_FILL_NONE, CMD_FILL_TEXTURED, CmdFill, "Fill"},
    {CMD_LINE_NONE, CMD_LINE_TEXTURED, CmdLine, "Line"},
    {CMD_DASH_FIRST, CMD_DASH_OTHER, CmdDash, "Dash"},
    {CMD_WIDTH_FIRST, CMD_WIDTH_OTHER, CmdLineWidth, "LineWidth"},
    {CMD_WARP_PERMANENT, CMD_WARP_PERMANENT, CmdEnvelopePermanent, "EnvelopePermanent"},
    {CMD_COPY_WARP, CMD_PASTE_WARP, CmdEnvelopeCommand, "EnvelopeCommand"},
    {CMD_PERSPECTIVE_ADD, CMD_PERSPECTIVE_ADD, CmdPerspectiveAdd, "PerspectiveAdd"},
    {CMD_PERSPECTIVE_REMOVE, CMD_PERSPECTIVE_REMOVE, CmdEnvelopeCommand, "EnvelopeCommand"},
    {CMD_PERSPECTIVE_PERMANENT, CMD_PERSPECTIVE_PERMANENT, CmdEnvelopePermanent, "EnvelopePermanent"},
    {CMD_COPY_PERSPECTIVE, CMD_PASTE_PERSPECTIVE, CmdEnvelopeCommand, "EnvelopeCommand"},
    {CMD_QUICK_EFFECTS, CMD_QUICK_EFFECTS, CmdQuickEffects, "QuickEffects"},
    {CMD_SIMPLIFY, CMD_PUNCH, CmdPathEffect, "PathEffect"},
    {CMD_EDIT_SELECTION_ATTRIBUTES, CMD_EDIT_SELECTION_ATTRIBUTES, CmdEditSelectionAttributes,
     "EditSelectionAttributes"},
};

// Both ends belong to the range; a single id is written twice.
struct IdRange {
  uint16_t first;
  uint16_t last;
};

// True as soon as one range holds the id. The ranges need no sorting and may overlap, and a count
// of 0 gives false.
bool InRanges(uint16_t id, const IdRange* ranges, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (id >= ranges[i].first && id <= ranges[i].last) return true;
  return false;
}

// Applies whatever the current tool is and is tested before the text tool's list, so an id listed
// here needs no row there. A range also takes in the ids between its ends: the point-store row
// runs from storing the last point to recalling the origin.
constexpr IdRange kNeverFinish[] = {
    {CMD_SNAP_TOGGLE, CMD_SNAP_TOGGLE}, {CMD_SNAP_RESTORE, CMD_SNAP_SUSPEND},
    {CMD_STORE_LAST_POINT, CMD_RECALL_ORIGIN}, {CMD_PREVIEW_OUTLINE, CMD_PREVIEW_OUTLINE},
    {CMD_NUDGE_FIRST, CMD_CTRL_SPACE},
};

// Counts only while the text tool is current; with another tool these same ids finish its pending
// work. The font row runs on through the sizes to the last style. The fill and line ids are each
// given as two ranges, so an id lying between the two halves is not kept by them and finishes the
// text tool as well.
constexpr IdRange kKeptForTextTool[] = {
    {CMD_ALL_ATTRIBUTES, CMD_APPLY_ATTRIBUTES}, {CMD_TEXT_ATTRIBUTES, CMD_TEXT_ATTRIBUTES},
    {CMD_CUT, CMD_CLEAR},  {CMD_PASTE_SPECIAL, CMD_PASTE_SPECIAL},
    {CMD_FONT_FIRST, CMD_STYLE_LAST}, {CMD_FILL_NONE, CMD_FILL_MIX},
    {CMD_FILL_NAMED, CMD_FILL_TEXTURED}, {CMD_LINE_NONE, CMD_LINE_MIX},
    {CMD_LINE_NAMED, CMD_LINE_TEXTURED}, {CMD_DASH_FIRST, CMD_DASH_OTHER},
    {CMD_WIDTH_FIRST, CMD_WIDTH_OTHER},
};

// Commands that share one help topic: the first id of each group, or a
// topic of its own.
struct HelpGroup {
  uint16_t first;
  uint16_t last;
  // Returned for the whole range as it stands; it need not be an id inside the range.
  int16_t context;
};
// Only ids that share or borrow a topic need a row. Id 1004 falls in the window list and gives
// 1241, and snapping to grid or to points gives the topic of the snap toggle. The dash and width
// rows stop at their LAST ids, where kCommands goes on to the OTHER ids, so an OTHER id beyond
// LAST keeps a topic of its own.
constexpr HelpGroup kHelpGroups[] = {
    {CMD_RECENT_FIRST, 123, CMD_RECENT_FIRST},
    {CMD_FONT_FIRST, CMD_FONT_LAST, CMD_FONT_FIRST},
    {CMD_SIZE_FIRST, CMD_SIZE_LAST, CMD_SIZE_FIRST},
    {CMD_STYLE_FIRST, CMD_STYLE_LAST, CMD_STYLE_FIRST},
    {CMD_DASH_FIRST, CMD_DASH_LAST, CMD_DASH_FIRST},
    {CMD_WIDTH_FIRST, CMD_WIDTH_LAST, CMD_WIDTH_FIRST},
    {CMD_FILL_NONE, CMD_FILL_WHITE, CMD_FILL_NONE},
    {CMD_LINE_NONE, CMD_LINE_WHITE, CMD_LINE_NONE},
    {CMD_FILL_NAMED, CMD_FILL_NAMED, 1231},
    {CMD_LINE_NAMED, CMD_LINE_NAMED, 1231},
    {CMD_FILL_KIND_17, CMD_FILL_KIND_17, 1250},
    {CMD_LINE_KIND_17, CMD_LINE_KIND_17, 1250},
    {1000, 1009, 1241},  // the window list of the Window menu
    {CMD_SNAP_RESTORE, CMD_SNAP_SUSPEND, CMD_SNAP_TOGGLE},
    {CMD_SNAP_TO_GRID, CMD_SNAP_TO_POINTS, CMD_SNAP_TOGGLE},
};

}  // namespace

// The result points into the constant table: it stays valid for the whole run and must not be
// freed. Callers have to test for null before using run or name.
const CommandEntry* FindCommandEntry(uint16_t id) {
  for (const CommandEntry& e : kCommands)
    if (id >= e.first && id <= e.last) return &e;
  return nullptr;
}

// Finishing is the default, so a new command commits the tool's pending work until it is listed in
// one of the two tables. Ids that have no handler in kCommands get true as well.
bool CommandFinishesTool(uint16_t id, int16_t currentTool) {
  if (InRanges(id, kNeverFinish, std::size(kNeverFinish))) return false;
  // Both conditions are needed: cutting with the text tool current gives false, while cutting with
  // another tool gives true.
  if (currentTool == kToolText && InRanges(id, kKeptForTextTool, std::size(kKeptForTextTool))) return false;
  return true;
}

int16_t HelpContextOfCommand(uint16_t id) {
  // Tested before the groups and the fallback, since the fallback would otherwise return these ids
  // as topics of their own and 0 would never come back for them.
  if ((id >= CMD_NUDGE_FIRST && id <= CMD_CTRL_SPACE) || id == CMD_HELP_PICK) return 0;
  for (const HelpGroup& g : kHelpGroups)
    if (id >= g.first && id <= g.last) return g.context;
  // The topic number is the command id itself. The result is signed, so an id above 32767 would
  // come back negative.
  return static_cast<int16_t>(id);
}
