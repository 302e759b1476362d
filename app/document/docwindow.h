// The windows that show the drawing: MDI children of class "DOCU_WINDOW",
// one per view slot, and the full-screen preview "FULLSCR_WINDOW".
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "base/viewtable.h"

constexpr const char* kDocumentWindowClass = "DOCU_WINDOW";
constexpr const char* kFullScreenClass = "FULLSCR_WINDOW";
// Sent by ActivateView to the window it activates.
constexpr UINT kActivateViewMessage = 1034;
// The rulers ask the window to drag the ruler origin, a guide out of the
// horizontal ruler, or one out of the vertical ruler (WM_USER + 3 to 5).
constexpr UINT kRulerDragOrigin = 1027;
constexpr UINT kRulerDragGuideH = 1028;
constexpr UINT kRulerDragGuideV = 1029;

BOOL RegisterDocumentWindowClasses(HINSTANCE instance);
LRESULT CALLBACK DOCUWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK FULLSCRWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A new view window of the kind (shown, maximised) in the first free slot
// 0 to 5, or in slot 6 or 7 when given; 1 when six views are open already.
uint16_t CreateViewWindow(int16_t kind, int16_t show, int16_t maximise, int16_t slot);
// 0, or 1 when the window could not be made.
uint16_t OpenFullScreenPreview();
// Hides and destroys every drawing view and resets the view table; the
// drawing becomes untitled and clean unless embedded.
void CloseAllViews();
void RetitleDocumentWindows();
// Lays the current view out anew after the frame changed size (a stand-in,
// base/standins.h, until the layout follows the frame).
void RelayOutCurrentView();
// Gives one view window the title of its view kind again.
void RetitleView(short slot);
void BuildViewTitle(int16_t slot, int16_t kind);
// The window of the next (2) or previous (3) slot in use, 0 when none.
HWND NextViewWindow(HWND window, int16_t direction);
void ActivateView(HWND window);
// The drawing views' windows close: without a question while another view
// of the drawing stays open; the last one asks whether to save a changed
// drawing, and closes the drawing unless the answer is Cancel. TRUE when
// the window closed.
BOOL CloseViewWindow(HWND window);
// The "Rulers" preference: 1 when new views show rulers.
int16_t RulersPreference();
// The slot's background becomes the system window colour.
void SetWindowColourBackground(ViewSlot& v);
// The page point at the middle of a view's drawing area.
void CentreOfView(short slot, CoordPoint* centre);
