// The frame's command handlers, one per command or group of commands of the
// vocabulary (app/commands.h), in the files of their menus.
#pragma once

#include "app/frame/commands.h"
#include "base/coord.h"

// File (framefile.cpp).
void CmdNew(const CommandCall& call);
void CmdOpen(const CommandCall& call);
void CmdSave(const CommandCall& call);
void CmdSaveAs(const CommandCall& call);
void CmdPageSetup(const CommandCall& call);
void CmdPrint(const CommandCall& call);
void CmdPrintSetup(const CommandCall& call);
void CmdExit(const CommandCall& call);
void CmdExport(const CommandCall& call);
void CmdImport(const CommandCall& call);
void CmdGetSymbols(const CommandCall& call);
void CmdSymbolLibrary(const CommandCall& call);
void CmdRecentFile(const CommandCall& call);
void CmdOleInsert(const CommandCall& call);

// Edit and Arrange (frameedit.cpp).
void CmdUndo(const CommandCall& call);
void CmdRedo(const CommandCall& call);
void CmdCutOrClear(const CommandCall& call);
void CmdCopy(const CommandCall& call);
void CmdPaste(const CommandCall& call);
void CmdSelectAll(const CommandCall& call);
void CmdDuplicate(const CommandCall& call);
void CmdPasteSpecial(const CommandCall& call);
void CmdGroup(const CommandCall& call);
void CmdUngroup(const CommandCall& call);
void CmdArrange(const CommandCall& call);
void CmdCombine(const CommandCall& call);
void CmdBreakApart(const CommandCall& call);
void CmdLock(const CommandCall& call);
void CmdUnlock(const CommandCall& call);
void CmdAlign(const CommandCall& call);
void CmdForwardOrBackward(const CommandCall& call);
void CmdNudge(const CommandCall& call);

// Effects (frameeffects.cpp).
void CmdBlend(const CommandCall& call);
void CmdCopies(const CommandCall& call);
void CmdTextEffect(const CommandCall& call);
void CmdWarpAdd(const CommandCall& call);
void CmdPerspectiveAdd(const CommandCall& call);
void CmdEnvelopeCommand(const CommandCall& call);
void CmdEnvelopePermanent(const CommandCall& call);
void CmdExtrude(const CommandCall& call);
void CmdQuickEffects(const CommandCall& call);
void CmdPathEffect(const CommandCall& call);

// Colour, attributes and text (frameattributes.cpp).
void CmdAllAttributes(const CommandCall& call);
void CmdMatchAttributes(const CommandCall& call);
void CmdApplyAttributes(const CommandCall& call);
void CmdTextAttributes(const CommandCall& call);
void CmdCreatePattern(const CommandCall& call);
void CmdPaletteFile(const CommandCall& call);
void CmdBitmapAttributes(const CommandCall& call);
void CmdFill(const CommandCall& call);
void CmdLine(const CommandCall& call);
void CmdDash(const CommandCall& call);
void CmdLineWidth(const CommandCall& call);
void CmdTextMenu(const CommandCall& call);
void CmdFontOther(const CommandCall& call);
void CmdSizeOther(const CommandCall& call);
void CmdEditSelectionAttributes(const CommandCall& call);

// Options, Window and Help (frameoptions.cpp).
void CmdSnapToggle(const CommandCall& call);
void CmdSnapRestore(const CommandCall& call);
void CmdSnapSuspend(const CommandCall& call);
void CmdSnapToGrid(const CommandCall& call);
void CmdSnapToPoints(const CommandCall& call);
void CmdGuidelines(const CommandCall& call);
void CmdMeasurements(const CommandCall& call);
void CmdPreferences(const CommandCall& call);
void CmdDisplay(const CommandCall& call);
void CmdStoreLastPoint(const CommandCall& call);
void CmdRecallLastPoint(const CommandCall& call);
void CmdStoreOrigin(const CommandCall& call);
void CmdRecallOrigin(const CommandCall& call);
void CmdNextWindow(const CommandCall& call);
void CmdArrangeWindows(const CommandCall& call);
void CmdCloseAllViews(const CommandCall& call);
void CmdNewView(const CommandCall& call);
void CmdPreviewOutline(const CommandCall& call);
void CmdFullScreen(const CommandCall& call);
void CmdHelpTopic(const CommandCall& call);
void CmdAbout(const CommandCall& call);
void CmdOnlineBooks(const CommandCall& call);
void CmdHelpPick(const CommandCall& call);
// The system menu's Control Panel and Print Manager items (WM_SYSCOMMAND).
void CmdLaunchUtility(const CommandCall& call);

// Shared by the handlers.
// Asks about unsaved changes before the drawing is replaced; false when the
// user cancelled.
bool ConfirmReplaceDrawing(HWND frame);
// Closes the drawing file kept open.
void CloseKeptFile();
// Repaints the readout bar.
void RepaintReadout();
// Sends message 1037 to the attributes dialog (when open) and the readout.
void RefreshAttributeViews();
// The current drawing view's slot, or -1.
short CurrentView();
// The page point at the centre of a view's drawing area.
void CentreOfView(short slot, CoordPoint* centre);
// Invalidates the drawing area of a view slot in use.
void InvalidateDrawingArea(short slot);
