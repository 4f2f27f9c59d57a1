/*
 * Sizes and places a property sheet from a 96-DPI description: ComputeSheetLayout scales the
 * frame, centres it on a work area and scales the tab, OK and Cancel rectangles. ApplySheetLayout
 * then moves those windows and, given a font, sets it on the tab and every button.
 */
#include "sheet_layout.h"

#include <commctrl.h>

#include "dpi_scaling.h"

namespace {

// A 96-DPI rectangle written as x, y, width, height.
RECT Scaled(const RECT& r, int dpi) {
  // On input right and bottom hold width and height; the result turns them into edges by adding
  // the scaled size to the scaled origin.
  const int left = ScaleForDpi(r.left, dpi);
  const int top = ScaleForDpi(r.top, dpi);
  return RECT{left, top, left + ScaleForDpi(r.right, dpi), top + ScaleForDpi(r.bottom, dpi)};
}

void MoveTo(HWND window, const RECT& rect) {
  // A missing window, such as a sheet without Cancel, is skipped.
  if (window) MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

}  // namespace

SheetLayout ComputeSheetLayout(const SheetFrame96& frame, int dpi, const RECT& workArea) {
  SheetLayout layout{};
  const int width = ScaleForDpi(frame.width, dpi);
  const int height = ScaleForDpi(frame.height, dpi);
  const POINT at = CenterOnWorkArea(workArea, width, height);
  layout.sheet = RECT{at.x, at.y, at.x + width, at.y + height};
  layout.tab = Scaled(frame.tab, dpi);
  layout.ok = Scaled(frame.ok, dpi);
  layout.cancel = Scaled(frame.cancel, dpi);
  return layout;
}

void ApplySheetLayout(HWND sheet, const SheetLayout& layout, HFONT font) {
  HWND tab = PropSheet_GetTabControl(sheet);
  HWND ok = GetDlgItem(sheet, IDOK);
  HWND cancel = GetDlgItem(sheet, IDCANCEL);
  MoveTo(sheet, layout.sheet);
  MoveTo(tab, layout.tab);
  MoveTo(ok, layout.ok);
  MoveTo(cancel, layout.cancel);
  // A null font leaves the controls' fonts as they are.
  if (!font) return;
  if (tab) SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // Every button of the frame, also the hidden apply and help buttons.
  for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[16] = L"";
    // The class name is read into 16 characters, enough for "Button".
    GetClassNameW(child, cls, 16);
    if (lstrcmpiW(cls, L"Button") == 0) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}
