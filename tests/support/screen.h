#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wait.h"

namespace testing_support {

// What the screen shows at (x, y).
COLORREF ScreenPixel(int x, int y);

// What the screen shows in a rectangle, read in one grab.
class ScreenImage {
 public:
  explicit ScreenImage(const RECT& rect);
  // Screen co-ordinates; a point outside the rectangle reads as CLR_INVALID.
  COLORREF At(int x, int y) const;
  // How many pixels of the rectangle are exactly `color`.
  int CountOf(COLORREF color) const;
  int area() const { return static_cast<int>(pixels_.size()); }

 private:
  RECT rect_;
  std::vector<uint32_t> pixels_;  // 0x00RRGGBB, top row first
};

// How many pixels of the window's client row y, from fromX up to toX, the
// screen shows in `color`.
int ClientRowCount(HWND window, int fromX, int toX, int y, COLORREF color);

// Pumps until the screen shows `color` at (x, y), so that a window's pixels are
// on the display before a test reads them or sends input to them.
bool WaitForScreenPixel(int x, int y, COLORREF color, DWORD deadlineMs = kWaitDeadlineMs);
// Pumps until the window shows on the screen over a background of one colour
// (less than half of its rectangle still shows that colour).
bool WaitForWindowOverColor(HWND window, COLORREF background, DWORD deadlineMs = kWaitDeadlineMs);

// The characters of `text` that the font has no glyph for (they would show
// as empty boxes); line breaks need none.
std::wstring MissingGlyphs(HFONT font, const std::wstring& text);

// Expects the list view and its header drawn in `font`, with a glyph for each
// character of the column captions and of every row's cells.
void ExpectListViewInFont(HWND list, HFONT font, const char* what);
// Expects the tab control drawn in `font`, with a glyph for each character of
// its tab captions.
void ExpectTabsInFont(HWND tab, HFONT font, const char* what);

// A label's text measured as the control draws it (word-wrapped where it
// wraps), beside the room the control gives it.
struct LabelFit {
  bool drawsText = false;  // false for images, frames and owner-drawn controls
  SIZE needed{};
  SIZE room{};
  bool fits() const { return !drawsText || (needed.cx <= room.cx && needed.cy <= room.cy); }
};
// A static's or button's text is measured in `font` in place of the
// control's own when one is given (a link always lays out in its own).
LabelFit MeasureLabel(HWND control, HFONT font = nullptr);
// Expects a static's, a button's or a link's text to fit the control: no line
// wider than its room and all lines within its height.
void ExpectLabelFits(HWND control, const char* what);

// Expects every labelled static, button and link, every tab control and every
// list view among the window's own controls to be drawn in `font` (list views
// in `listFont` when one is given) with a glyph for each character, each
// label's text to fit its control, and at least `fewest` of them. The labels
// `ownFont` names are drawn in a font of their own (a title): only their
// glyphs and fit are checked. A sheet's own controls are its frame: the pages
// are left out.
void ExpectLabelsInFont(HWND dialog, HFONT font, const char* what, int fewest, HFONT listFont = nullptr,
                        const std::vector<int>& ownFont = {});

}  // namespace testing_support
