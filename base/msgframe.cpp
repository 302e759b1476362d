/*
 * Gives a child window whose painting and mouse handling are done by its parent. The window
 * procedure clears and refills one record shared by all controls of the class, then sends its
 * address to the parent and waits for the answer. The parent must therefore copy what it needs
 * before another message reaches such a control.
 */
#include "base/msgframe.h"

#include "base/threedlook.h"

namespace {

MsgFrameRecord g_record;

LRESULT Forward(UINT message) {
  return SendMessage(g_record.dialog, MSGFRAME_NOTIFY, message, reinterpret_cast<LPARAM>(&g_record));
}

void PaintThroughDialog(HWND window) {
  PAINTSTRUCT ps;
  // BeginPaint can send WM_ERASEBKGND, which re-enters the procedure and clears the record, so the
  // DC and rectangle are stored after it returns. The DC ends with EndPaint, so the parent has to
  // draw within the forwarded call.
  g_record.dc = BeginPaint(window, &ps);
  g_record.paint = ps.rcPaint;
  Forward(WM_PAINT);
  EndPaint(window, &ps);
}

BOOL EraseInFace(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (!face) return FALSE;
  FillRect(dc, &client, face);
  DeleteObject(face);
  return TRUE;
}

}  // namespace

LRESULT CALLBACK MSGFRAMEPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_record = MsgFrameRecord{};
  g_record.dialog = GetParent(window);
  g_record.control = window;
  g_record.id = static_cast<int16_t>(GetDlgCtrlID(window));
  if (!g_record.dialog || !g_record.id) return 1;
  switch (message) {
    case WM_PAINT:
      PaintThroughDialog(window);
      return 0;
    case WM_ERASEBKGND:
      // With the look off, or when no brush could be made, the default procedure erases with the
      // class background.
      if (ThreeDLookOn() && EraseInFace(window, HDC(static_cast<uint16_t>(wParam)))) return 1;
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      g_record.wParam = wParam;
      g_record.lParam = lParam;
      Forward(message);
      return 0;
    default:
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

BOOL RegisterMsgFrameClass(HINSTANCE instance) {
  WNDCLASS wc{};
  if (GetClassInfo(instance, kMsgFrameClass, &wc)) return TRUE;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_CLASSDC;
  wc.lpfnWndProc = MSGFRAMEPROC;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(static_cast<uint16_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kMsgFrameClass;
  return RegisterClass(&wc) != 0;
}
