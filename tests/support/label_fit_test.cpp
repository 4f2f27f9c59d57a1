// The label check must be able to fail: each row is a control whose text
// fits its room by a few pixels, or misses it by a few.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "screen.h"

namespace {

using testing_support::LabelFit;
using testing_support::MeasureLabel;

// A single run with no blanks; its width and line height in the stock GUI font set every row's
// size.
constexpr wchar_t kText[] = L"設定した時刻に終了します";

class LabelFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ICC_LINK_CLASS is needed before a WC_LINK control can be created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW large{};
    GetObjectW(font_, sizeof large, &large);
    // Doubling lfHeight doubles the height whatever its sign.
    large.lfHeight *= 2;
    largeFont_ = CreateFontIndirectW(&large);
    parent_ = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 600, 200, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    // Measured in the parent's DC with the stock font selected, so width_ and line_ match the
    // controls' own font.
    HDC dc = GetDC(parent_);
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE size{};
    GetTextExtentPoint32W(dc, kText, lstrlenW(kText), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(parent_, dc);
    width_ = size.cx;
    line_ = metrics.tmHeight;
  }
  void TearDown() override {
    // Destroying the parent destroys its child controls; the stock font is not deleted.
    DestroyWindow(parent_);
    DeleteObject(largeFont_);
  }

  // A control of that class and style whose client area is width x height,
  // in the stock GUI font or one twice its height.
  HWND Control(const wchar_t* cls, DWORD style, const std::wstring& text, int width, int height, bool large = false) {
    HWND control = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | style, 0, 0, width, height, parent_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    // The class is printed as the code of its first character, since a wide string cannot go to
    // this stream.
    EXPECT_NE(control, nullptr) << "class " << static_cast<int>(cls[0]);
    // FALSE: the controls are not redrawn.
    if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(large ? largeFont_ : font_), FALSE);
    return control;
  }

  HWND parent_ = nullptr;
  HFONT font_ = nullptr;
  HFONT largeFont_ = nullptr;
  int width_ = 0;
  int line_ = 0;
};

TEST_F(LabelFitTest, ATextFitsOnlyTheRoomItIsDrawnIn) {
  // Check and radio rows allot this width to the box beside the text.
  const int box = GetSystemMetrics(SM_CXMENUCHECK) + 4;
  // Split-button rows allot this width to the arrow part.
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  struct Row {
    const char* name;
    const wchar_t* cls;
    DWORD style;
    int width;
    int height;
    bool fits;
    bool large = false;  // in a font twice the height the sizes were taken in
  } rows[] = {
      {"static, one line", L"Static", SS_LEFT, width_ + 2, line_ + 2, true},
      {"static, wrapped out of its height", L"Static", SS_LEFT, width_ - 4, line_ + 2, false},
      {"static, wrapped within its height", L"Static", SS_LEFT, width_ - 4, 2 * line_ + 2, true},
      {"static, too low for one line", L"Static", SS_LEFT, width_ + 2, line_ - 4, false},
      {"static that never wraps", L"Static", SS_LEFTNOWORDWRAP, width_ - 4, 3 * line_, false},
      {"simple static", L"Static", SS_SIMPLE, width_ - 4, 3 * line_, false},
      {"static centred on one line", L"Static", SS_LEFT | SS_CENTERIMAGE, width_ - 4, 3 * line_, false},
      {"static in a larger font", L"Static", SS_LEFT, width_ + 2, line_ + 2, false, true},
      {"button", L"Button", BS_PUSHBUTTON, width_ + 2, line_ + 8, true},
      {"button, too narrow", L"Button", BS_PUSHBUTTON, width_ - 4, 3 * line_, false},
      {"multi-line button", L"Button", BS_PUSHBUTTON | BS_MULTILINE, width_ - 4, 3 * line_, true},
      {"check box beside its box", L"Button", BS_AUTOCHECKBOX, width_ + box + 2, line_ + 2, true},
      {"check box, its box taking the room", L"Button", BS_AUTOCHECKBOX, width_ + 2, line_ + 2, false},
      {"radio button, its box taking the room", L"Button", BS_AUTORADIOBUTTON, width_ + 2, line_ + 2, false},
      {"split button beside its arrow", L"Button", BS_SPLITBUTTON, width_ + arrow + 2, line_ + 8, true},
      {"split button, its arrow taking the room", L"Button", BS_SPLITBUTTON, width_ + 2, line_ + 8, false},
      {"group box, its caption on the edge", L"Button", BS_GROUPBOX, width_ + 2, line_ - 4, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND control = Control(row.cls, row.style, kText, row.width, row.height, row.large);
    const LabelFit fit = MeasureLabel(control);
    EXPECT_TRUE(fit.drawsText);
    EXPECT_EQ(fit.fits(), row.fits) << "needs " << fit.needed.cx << " x " << fit.needed.cy << " in " << fit.room.cx
                                    << " x " << fit.room.cy;
  }
}

TEST_F(LabelFitTest, AGivenFontTakesThePlaceOfTheControls) {
  HWND control = Control(L"Static", SS_LEFT, kText, width_ + 2, line_ + 2);
  EXPECT_TRUE(MeasureLabel(control).fits());
  // The font argument replaces the control's own: the same control misses in the doubled font.
  EXPECT_FALSE(MeasureLabel(control, largeFont_).fits());
}

TEST_F(LabelFitTest, ALinkFitsTheWidthItLaysItsTextOutIn) {
  const std::wstring link = L"<a href=\"https://www.sopora.example/\">www.sopora.example/</a>";
  HWND roomy = Control(WC_LINK, 0, link, 300, 3 * line_);
  const LabelFit fits = MeasureLabel(roomy);
  EXPECT_TRUE(fits.drawsText);
  EXPECT_GT(fits.needed.cy, 0);
  EXPECT_TRUE(fits.fits()) << fits.needed.cx << " x " << fits.needed.cy;
  // Narrower than its text, the link breaks it onto a line the control cuts off.
  HWND narrow = Control(WC_LINK, 0, link, fits.needed.cx / 2, line_ + 2);
  const LabelFit cut = MeasureLabel(narrow);
  EXPECT_FALSE(cut.fits()) << cut.needed.cx << " x " << cut.needed.cy << " in " << cut.room.cx << " x "
                           << cut.room.cy;
}

TEST_F(LabelFitTest, ControlsThatDrawNoTextAreNotMeasured) {
  // Owner-drawn, frame and icon controls draw no text of their own, so drawsText is false and they
  // are not measured.
  EXPECT_FALSE(MeasureLabel(Control(L"Static", SS_OWNERDRAW, kText, 2, 2)).drawsText);
  EXPECT_FALSE(MeasureLabel(Control(L"Static", SS_BLACKFRAME, kText, 2, 2)).drawsText);
  EXPECT_FALSE(MeasureLabel(Control(L"Button", BS_OWNERDRAW, kText, 2, 2)).drawsText);
  EXPECT_FALSE(MeasureLabel(Control(L"Button", BS_PUSHBUTTON | BS_ICON, kText, 2, 2)).drawsText);
}

}  // namespace
