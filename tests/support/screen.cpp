#include "screen.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace testing_support {

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF color = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return color;
}

ScreenImage::ScreenImage(const RECT& rect) : rect_(rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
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
      GdiFlush();
      const auto* p = static_cast<const uint32_t*>(bits);
      pixels_.assign(p, p + static_cast<size_t>(width) * height);
      for (uint32_t& pixel : pixels_) pixel &= 0xFFFFFFu;
    }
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
  const uint32_t pixel = pixels_[static_cast<size_t>(y - rect_.top) * width + (x - rect_.left)];
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

int ScreenImage::CountOf(COLORREF color) const {
  const uint32_t wanted = (static_cast<uint32_t>(GetRValue(color)) << 16) |
                          (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
  int count = 0;
  for (uint32_t pixel : pixels_)
    if (pixel == wanted) ++count;
  return count;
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
        return image.area() > 0 && image.CountOf(background) < image.area() / 2;
      },
      deadlineMs);
}

std::wstring MissingGlyphs(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  std::vector<WORD> glyphs(text.size());
  std::wstring missing;
  if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                       GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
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
  GetClassNameW(window, cls, 32);
  return lstrcmpiW(cls, name) == 0;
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
    EXPECT_EQ(MissingGlyphs(FontOf(header), caption), L"") << what << ": column " << column;
  }
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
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
    EXPECT_NE(caption[0], L'\0') << what << ": tab " << i;
    EXPECT_EQ(MissingGlyphs(FontOf(tab), caption), L"") << what << ": tab " << i;
  }
}

void ExpectLabelsInFont(HWND dialog, HFONT font, const char* what, int fewest, HFONT listFont) {
  int labels = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsClass(child, WC_LISTVIEWW)) {
      ++labels;
      ExpectListViewInFont(child, listFont ? listFont : font, what);
      continue;
    }
    if (IsClass(child, WC_TABCONTROLW)) {
      ++labels;
      ExpectTabsInFont(child, font, what);
      continue;
    }
    wchar_t text[128] = L"";
    GetWindowTextW(child, text, 128);
    if (!IsClass(child, L"Static") && !IsClass(child, L"Button")) continue;
    if (!text[0]) continue;
    ++labels;
    const HFONT drawn = FontOf(child);
    EXPECT_EQ(drawn, font) << what << ": " << GetDlgCtrlID(child);
    EXPECT_EQ(MissingGlyphs(drawn, text), L"") << what << ": " << GetDlgCtrlID(child);
  }
  EXPECT_GE(labels, fewest) << what;
}

}  // namespace testing_support
