/*
 * Helpers for the timer dialogs: setting a control's text from a number, and picking the list-view
 * font.
 */
#include "timer_dialog_items.h"

#include <cwchar>
#include <vector>

#include "shared/ui_setup.h"

void TimerSetDlgItemNumber(int size, HWND control, int value) {
  std::vector<wchar_t> text(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  _snwprintf(text.data(), text.size(), L"%d", value);
  // Forces termination when the number is cut: size 2 and value 123 show "1".
  text.back() = L'\0';
  SetWindowTextW(control, text.data());
}

HFONT TimerListFont(HWND dialog) {
  if (meiryoUi16Font) return meiryoUi16Font;
  if (uiFont) return uiFont;
  return reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
}
