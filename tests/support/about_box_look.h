#pragma once
// What both programs' about boxes show once painted, checked the same way for
// each: the separator in the start-up's grey pen, every label in the
// start-up's dialog font (the title in its own) and each text whole.
#include <windows.h>

#include <gtest/gtest.h>

#include "dpi_scaling.h"
#include "modal_driver.h"
#include "screen.h"

namespace testing_support {

inline constexpr COLORREF kSeparatorGrey = RGB(180, 180, 180);

// The separator row, (5, 127) to (319, 127) at 96 DPI, shows the grey pen
// over its whole length and not beyond it.
inline bool AboutBoxSeparatorIsGrey(HWND box) {
  const int from = ScaleX(5), to = ScaleX(319), y = ScaleY(127);
  return ClientRowCount(box, from, to, y, kSeparatorGrey) == to - from &&
         ClientRowCount(box, from - 1, from, y, kSeparatorGrey) == 0 &&
         ClientRowCount(box, to, to + 1, y, kSeparatorGrey) == 0;
}

// The maker's line stays on one line of its static even where each character
// is a full em wide, as a Japanese Windows UI font draws full-width characters
// (12 pixels at 9 points and 96 DPI): measured in a fixed-pitch 9-point
// Japanese font, which the test fonts' proportional kana would not show.
inline void ExpectMakerLineFitsFullWidth(HWND box, const char* what) {
  HDC screen = GetDC(nullptr);
  const int height = MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  LOGFONTW fixed{};
  fixed.lfHeight = -height;
  fixed.lfCharSet = SHIFTJIS_CHARSET;
  fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(fixed.lfFaceName, L"ＭＳ ゴシック", LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&fixed);
  ASSERT_NE(font, nullptr) << what;
  const LabelFit fit = MeasureLabel(GetDlgItem(box, 1133), font);
  DeleteObject(font);
  EXPECT_TRUE(fit.drawsText) << what;
  EXPECT_TRUE(fit.fits()) << what << ": the maker's line needs " << fit.needed.cx << " x " << fit.needed.cy
                          << " in " << fit.room.cx << " x " << fit.room.cy << " at " << height
                          << " pixels a full-width character";
}

inline void ExpectAboutBoxLabels(HWND box, HFONT dialogFont, const char* what) {
  // 1131, 1133, 1134, the two links, 1132 and 閉じる.
  ExpectLabelsInFont(box, dialogFont, what, 7, nullptr, {1131});
  ExpectMakerLineFitsFullWidth(box, what);
  LOGFONTW iconTitle{}, title{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof iconTitle, &iconTitle, 0);
  const HGDIOBJ titleFont = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(box, 1131, WM_GETFONT, 0, 0));
  ASSERT_NE(titleFont, nullptr) << what;
  ASSERT_EQ(GetObjectW(titleFont, sizeof title, &title), static_cast<int>(sizeof title)) << what;
  EXPECT_EQ(title.lfHeight, iconTitle.lfHeight - 1) << what << ": the title in the icon-title font, its height lowered by one";
  EXPECT_STREQ(title.lfFaceName, iconTitle.lfFaceName) << what;
}

// Checks the about box a modal driver finds open: its step returns false until
// the box shows its separator (or the wait's deadline from `since` passes),
// then checks its labels, closes it and returns true. `painted` tells whether
// the separator showed in the grey pen.
inline bool CheckTheOpenAboutBox(HFONT dialogFont, const char* what, DWORD since, bool* painted) {
  HWND box = FindThreadDialogWithControl(1132);
  if (!box) return false;
  *painted = AboutBoxSeparatorIsGrey(box);
  if (!*painted && GetTickCount() - since < kWaitDeadlineMs) return false;
  ExpectAboutBoxLabels(box, dialogFont, what);
  SendMessageW(box, WM_COMMAND, IDOK, 0);
  return true;
}

}  // namespace testing_support
