/*
 * Screen grabs and font checks for tests of drawn windows. ScreenImage copies a screen rectangle
 * in one BitBlt into a top-down 32-bit bitmap and keeps its pixels as 0x00RRGGBB for At and
 * CountOf. ClientRowCount and WaitForWindowOverColor build an image from a window's rectangle, and
 * the waits pump messages until a check passes or the deadline ends. The label checks walk a
 * dialog's direct children. They use DrawnTextFormat to learn how a static or button lays out its
 * text, MeasureLabel to compare that text's size with the control's client area, and MissingGlyphs
 * to find characters the font cannot show.
 */
#include "screen.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "edit_number.h"

namespace testing_support {

COLORREF ScreenPixel(int x, int y) {
  // The screen DC covers the whole desktop, so x and y are screen co-ordinates.
  HDC screen = GetDC(nullptr);
  const COLORREF color = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return color;
}

ScreenImage::ScreenImage(const RECT& rect) : rect_(rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // An empty or inverted rectangle leaves pixels_ empty: area() is 0 and At returns CLR_INVALID
  // everywhere.
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so row 0 of the bits is the rectangle's top row,
  // matching the indexing in At.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  if (section && memory) {
    HGDIOBJ old = SelectObject(memory, section);
    if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
      // GDI may batch its drawing; flushing makes sure the copy has reached the section's bits
      // before they are read.
      GdiFlush();
      const auto* p = static_cast<const uint32_t*>(bits);
      pixels_.assign(p, p + static_cast<size_t>(width) * height);
      // The top byte of each 32-bit pixel is not part of the colour, and clearing it lets CountOf
      // compare whole values.
      for (uint32_t& pixel : pixels_) pixel &= 0xFFFFFFu;
    }
    // The old bitmap is put back before the DC is deleted, so the section is no longer selected
    // when DeleteObject frees it.
    SelectObject(memory, old);
  }
  if (memory) DeleteDC(memory);
  if (section) DeleteObject(section);
  ReleaseDC(nullptr, screen);
}

COLORREF ScreenImage::At(int x, int y) const {
  const int width = rect_.right - rect_.left;
  if (x < rect_.left || x >= rect_.right || y < rect_.top || y >= rect_.bottom || pixels_.empty())
    return CLR_INVALID;
  // Row-major index: for a rectangle at left 100 and top 50 that is 20 wide, point (103, 52) reads
  // pixels_[2 * 20 + 3], index 43.
  const uint32_t pixel = pixels_[static_cast<size_t>(y - rect_.top) * width + (x - rect_.left)];
  // Stored pixels are 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the channels are taken apart
  // and rebuilt with RGB.
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

int ScreenImage::CountOf(COLORREF color) const {
  // The reverse conversion: RGB(255, 0, 0), which is 0x0000FF as a COLORREF, becomes 0xFF0000 to
  // match the stored pixels.
  const uint32_t wanted = (static_cast<uint32_t>(GetRValue(color)) << 16) |
                          (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
  int count = 0;
  for (uint32_t pixel : pixels_)
    if (pixel == wanted) ++count;
  return count;
}

int ClientRowCount(HWND window, int fromX, int toX, int y, COLORREF color) {
  // A one-pixel-high rectangle whose right edge is exclusive: fromX 10 and toX 20 cover ten pixels
  // of row y.
  POINT from{fromX, y}, to{toX, y + 1};
  ClientToScreen(window, &from);
  ClientToScreen(window, &to);
  return ScreenImage({from.x, from.y, to.x, to.y}).CountOf(color);
}

bool WaitForScreenPixel(int x, int y, COLORREF color, DWORD deadlineMs) {
  return PumpMessagesUntil([&] { return ScreenPixel(x, y) == color; }, deadlineMs);
}

bool WaitForWindowOverColor(HWND window, COLORREF background, DWORD deadlineMs) {
  return PumpMessagesUntil(
      [&] {
        RECT rect;
        if (!IsWindow(window) || !GetWindowRect(window, &rect)) return false;
        const ScreenImage image(rect);
        // An empty grab never counts as shown; for a 100 x 40 window (4000 pixels) the wait ends
        // once fewer than 2000 pixels still match the background.
        return image.area() > 0 && image.CountOf(background) < image.area() / 2;
      },
      deadlineMs);
}

std::wstring MissingGlyphs(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  // The font is selected into the screen DC only for the lookup, and the previous object is put
  // back before the DC is released.
  HGDIOBJ old = SelectObject(dc, font);
  std::vector<WORD> glyphs(text.size());
  std::wstring missing;
  // With this flag, a character that has no glyph gets index 0xFFFF instead of the font's default
  // glyph.
  if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                       GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
    // If the lookup fails, every character is reported missing, so a caller expecting an empty
    // result sees a failure.
    missing = text;
  } else {
    for (size_t i = 0; i < text.size(); ++i)
      if (glyphs[i] == 0xFFFF && text[i] != L'\n') missing += text[i];
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return missing;
}

namespace {

HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t cls[32] = L"";
  // Class names longer than 31 characters are cut to fit, and the comparison ignores case, so
  // "STATIC" matches "Static".
  GetClassNameW(window, cls, 32);
  return lstrcmpiW(cls, name) == 0;
}

bool Listed(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The link text a SysLink shows: its markup left out.
std::wstring WithoutMarkup(const std::wstring& text) {
  std::wstring shown;
  bool inTag = false;
  for (wchar_t c : text) {
    // Everything from '<' through the next '>' is dropped: "see <a>help</a>" gives "see help".
    if (c == L'<') inTag = true;
    else if (c == L'>') inTag = false;
    else if (!inTag) shown += c;
  }
  return shown;
}

// The DrawText format a static or button draws its text with, and the room it
// leaves beside a check box, radio button or split button's arrow; false when
// the control draws no text of its own.
bool DrawnTextFormat(HWND control, UINT* format, int* besideText) {
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  *besideText = 0;
  if (IsClass(control, L"Static")) {
    const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
      case SS_CENTER:
      case SS_RIGHT:
        *format = ((style & SS_CENTERIMAGE) ? DT_SINGLELINE : DT_WORDBREAK) | DT_EXPANDTABS | prefix;
        return true;
      case SS_SIMPLE:
        *format = DT_SINGLELINE | prefix;
        return true;
      case SS_LEFTNOWORDWRAP:
        *format = DT_EXPANDTABS | prefix;
        return true;
      // Icons, bitmaps, frames, filled rectangles and owner-drawn statics have no text to measure.
      default:
        return false;
    }
  }
  // Buttons that show a bitmap or an icon instead of text are left out, as are all other window
  // classes.
  if (!IsClass(control, L"Button") || (style & (BS_BITMAP | BS_ICON))) return false;
  *format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
      // The box, and the gap the control leaves before its text.
      *besideText = GetSystemMetrics(SM_CXMENUCHECK) + 4;
      return true;
    case BS_SPLITBUTTON:
    case BS_DEFSPLITBUTTON:
      *besideText = GetSystemMetrics(SM_CXVSCROLL);
      return true;
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_GROUPBOX:
      return true;
    // Owner-drawn, command-link and other button types are not measured.
    default:
      return false;
  }
}

}  // namespace

void ExpectListViewInFont(HWND list, HFONT font, const char* what) {
  ASSERT_TRUE(IsWindow(list)) << what;
  EXPECT_EQ(FontOf(list), font) << what << ": list view " << GetDlgCtrlID(list);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr) << what << ": list view " << GetDlgCtrlID(list) << " has no header";
  EXPECT_EQ(FontOf(header), font) << what << ": header of list view " << GetDlgCtrlID(list);
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < columns; ++column) {
    wchar_t caption[128] = L"";
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = caption;
    item.cchTextMax = 128;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    // Captions are checked against the header's own font and cells against the list's font, each
    // as that window reports it.
    EXPECT_EQ(MissingGlyphs(FontOf(header), caption), L"") << what << ": column " << column;
  }
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    // With no header columns, column 0 of each row is still checked.
    for (int column = 0; column < (columns > 0 ? columns : 1); ++column) {
      wchar_t text[MAX_PATH] = L"";
      LVITEMW cell{};
      cell.iSubItem = column;
      cell.pszText = text;
      cell.cchTextMax = MAX_PATH;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
      EXPECT_EQ(MissingGlyphs(FontOf(list), text), L"") << what << ": row " << row << ", column " << column;
    }
  }
}

void ExpectTabsInFont(HWND tab, HFONT font, const char* what) {
  ASSERT_TRUE(IsWindow(tab)) << what;
  EXPECT_EQ(FontOf(tab), font) << what << ": tab control";
  const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_GT(count, 0) << what << ": the tab control has no tabs";
  for (int i = 0; i < count; ++i) {
    wchar_t caption[128] = L"";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 128;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    // An empty caption would pass the glyph check with nothing to check, so each tab must have
    // text.
    EXPECT_NE(caption[0], L'\0') << what << ": tab " << i;
    EXPECT_EQ(MissingGlyphs(FontOf(tab), caption), L"") << what << ": tab " << i;
  }
}

LabelFit MeasureLabel(HWND control, HFONT font) {
  LabelFit fit;
  RECT client{};
  GetClientRect(control, &client);
  // The room starts as the whole client area; for a check box, radio button or split button the
  // part beside the text is subtracted below.
  fit.room = {client.right - client.left, client.bottom - client.top};
  const std::wstring text = ControlText(control);
  // With no text, drawsText stays false, so fits() passes.
  if (text.empty()) return fit;
  if (IsClass(control, WC_LINK)) {
    // The link lays its own text out: its ideal size at the control's width
    // (LM_GETIDEALSIZE, which shares LM_GETIDEALHEIGHT's number).
    SIZE ideal{};
    // wParam gives the width the link may use, the ideal size comes back in `ideal`, and the
    // return value is the height.
    fit.needed.cy = static_cast<LONG>(
        SendMessageW(control, LM_GETIDEALHEIGHT, static_cast<WPARAM>(fit.room.cx), reinterpret_cast<LPARAM>(&ideal)));
    fit.needed.cx = ideal.cx;
    fit.drawsText = true;
    return fit;
  }
  UINT format = 0;
  int besideText = 0;
  // A control that draws no text of its own keeps drawsText false and always fits.
  if (!DrawnTextFormat(control, &format, &besideText)) return fit;
  fit.drawsText = true;
  fit.room.cx -= besideText;
  HDC dc = GetDC(control);
  // A font passed in wins over the control's own; when the control reports none, the stock system
  // font is used.
  if (!font) font = FontOf(control);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  // With DT_CALCRECT the right edge is the wrap width: word-breaking formats wrap at the room's
  // width and grow downward, while single-line ones widen past it when the text is longer.
  RECT measured = {0, 0, fit.room.cx, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  fit.needed = {measured.right - measured.left, measured.bottom - measured.top};
  // A group box's caption stands on its top edge: only its width counts.
  if ((GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX && IsClass(control, L"Button"))
    fit.room.cy = std::max(fit.room.cy, fit.needed.cy);
  return fit;
}

void ExpectLabelFits(HWND control, const char* what) {
  const LabelFit fit = MeasureLabel(control);
  EXPECT_TRUE(fit.fits()) << what << ": " << GetDlgCtrlID(control) << " needs " << fit.needed.cx << " x "
                          << fit.needed.cy << " in " << fit.room.cx << " x " << fit.room.cy;
}

void ExpectLabelsInFont(HWND dialog, HFONT font, const char* what, int fewest, HFONT listFont,
                        const std::vector<int>& ownFont) {
  int labels = 0;
  // Only direct children are visited, so controls inside nested windows, such as a sheet's pages,
  // are not reached.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsClass(child, WC_LISTVIEWW)) {
      ++labels;
      // List views and tab controls count toward `fewest` without the window-text check that the
      // labels below need.
      ExpectListViewInFont(child, listFont ? listFont : font, what);
      continue;
    }
    if (IsClass(child, WC_TABCONTROLW)) {
      ++labels;
      ExpectTabsInFont(child, font, what);
      continue;
    }
    const bool link = IsClass(child, WC_LINK);
    if (!link && !IsClass(child, L"Static") && !IsClass(child, L"Button")) continue;
    const std::wstring text = ControlText(child);
    // Statics, buttons and links without text are neither checked nor counted.
    if (text.empty()) continue;
    ++labels;
    const int id = GetDlgCtrlID(child);
    const HFONT drawn = FontOf(child);
    // For a control listed in ownFont only the font equality is skipped; its glyphs and fit are
    // still checked.
    if (!Listed(ownFont, id)) {
      EXPECT_EQ(drawn, font) << what << ": " << id;
    }
    EXPECT_EQ(MissingGlyphs(drawn, link ? WithoutMarkup(text) : text), L"") << what << ": " << id;
    ExpectLabelFits(child, what);
  }
  EXPECT_GE(labels, fewest) << what;
}

}  // namespace testing_support
