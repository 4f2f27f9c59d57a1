#pragma once
// What both programs' about boxes show once painted, checked the same way for
// each: the separator in the start-up's grey pen, every label in the
// start-up's dialog font (the title in its own) and each text whole.
#include <windows.h>

#include <gtest/gtest.h>

#include "about_dialog.h"
#include "dpi_scaling.h"
#include "edit_number.h"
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
  const int em = ScaleY(12);
  LOGFONTW fixed{};
  fixed.lfHeight = -em;
  fixed.lfCharSet = SHIFTJIS_CHARSET;
  fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(fixed.lfFaceName, L"ＭＳ ゴシック", LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&fixed);
  ASSERT_NE(font, nullptr) << what;
  // GDI hands out some other face when that one is missing: the check holds
  // only in a fixed-pitch font that draws these characters an em wide.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE wide{};
  GetTextExtentPoint32W(dc, L"予", 1, &wide);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << what << ": the measuring font is not fixed-pitch";
  EXPECT_EQ(wide.cx, em) << what << ": a full-width character of the measuring font";
  EXPECT_EQ(MissingGlyphs(font, kMakerLine), L"") << what;
  const LabelFit fit = MeasureLabel(GetDlgItem(box, 1133), font);
  DeleteObject(font);
  EXPECT_TRUE(fit.drawsText) << what;
  EXPECT_TRUE(fit.fits()) << what << ": the maker's line needs " << fit.needed.cx << " x " << fit.needed.cy
                          << " in " << fit.room.cx << " x " << fit.room.cy << " at " << em
                          << " pixels a full-width character";
}

inline void ExpectAboutBoxLabels(HWND box, HFONT dialogFont, const char* what) {
  // 1131, 1133, 1134, the two links, 1132 and 閉じる.
  ExpectLabelsInFont(box, dialogFont, what, 7, nullptr, {1131});
  EXPECT_EQ(ControlText(GetDlgItem(box, 1133)), kMakerLine) << what;
  ExpectMakerLineFitsFullWidth(box, what);
  LOGFONTW iconTitle{}, title{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof iconTitle, &iconTitle, 0);
  const HGDIOBJ titleFont = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(box, 1131, WM_GETFONT, 0, 0));
  ASSERT_NE(titleFont, nullptr) << what;
  ASSERT_EQ(GetObjectW(titleFont, sizeof title, &title), static_cast<int>(sizeof title)) << what;
  EXPECT_EQ(title.lfHeight, iconTitle.lfHeight - 1) << what << ": the title in the icon-title font, its height lowered by one";
  EXPECT_STREQ(title.lfFaceName, iconTitle.lfFaceName) << what;
}

// A modal driver's step over an open about box: false while the separator has
// yet to show (until the wait's deadline from `since`), then the labels are
// checked and it is true. `painted` tells whether the grey pen showed.
inline bool AboutBoxCheckedOncePainted(HWND box, HFONT dialogFont, const char* what, DWORD since, bool* painted) {
  *painted = AboutBoxSeparatorIsGrey(box);
  if (!*painted && GetTickCount() - since < kWaitDeadlineMs) return false;
  ExpectAboutBoxLabels(box, dialogFont, what);
  return true;
}

}  // namespace testing_support
