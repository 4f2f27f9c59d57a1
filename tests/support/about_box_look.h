#pragma once
// What both programs' about boxes show once painted, checked the same way for
// each: the separator in the start-up's grey pen, every label in the
// start-up's dialog font (the title in its own) and each text whole.
#include <windows.h>

#include <gtest/gtest.h>

#include "dpi_scaling.h"
#include "screen.h"

namespace testing_support {

inline constexpr COLORREF kSeparatorGrey = RGB(180, 180, 180);

// The whole separator row, (5, 127) to (319, 127) at 96 DPI, shows the grey pen.
inline bool AboutBoxSeparatorIsGrey(HWND box) {
  const int from = ScaleX(5), to = ScaleX(319);
  return ClientRowCount(box, from, to, ScaleY(127), kSeparatorGrey) == to - from;
}

inline void ExpectAboutBoxLabels(HWND box, HFONT dialogFont, const char* what) {
  // 1131, 1133, 1134, the two links, 1132 and 閉じる.
  ExpectLabelsInFont(box, dialogFont, what, 7, nullptr, {{1131}, {}});
  LOGFONTW iconTitle{}, title{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof iconTitle, &iconTitle, 0);
  const HGDIOBJ titleFont = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(box, 1131, WM_GETFONT, 0, 0));
  ASSERT_NE(titleFont, nullptr) << what;
  ASSERT_EQ(GetObjectW(titleFont, sizeof title, &title), static_cast<int>(sizeof title)) << what;
  EXPECT_EQ(title.lfHeight, iconTitle.lfHeight - 1) << what << ": the title in the icon-title font, its height lowered by one";
  EXPECT_STREQ(title.lfFaceName, iconTitle.lfFaceName) << what;
}

}  // namespace testing_support
