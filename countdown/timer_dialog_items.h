#pragma once
#include <windows.h>

// Formats value with "%d" into a buffer of `size` characters and makes it
// the control's text.
void TimerSetDlgItemNumber(int size, HWND control, int value);

// The font of the program's list views, as the scheduler's: "Meiryo UI" 16
// when installed, else the start-up's UI font, else the dialog's own.
HFONT TimerListFont(HWND dialog);
