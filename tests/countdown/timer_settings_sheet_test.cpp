/*
 * Drives the timer's settings property sheet through its real window. Each test fills the shared
 * timerSettings record, opens the sheet over a hidden owner with RunSheet, and acts on pages by
 * sending the messages that clicks and typing produce. It then checks either the controls it read
 * inside the modal loop or the record after the sheet closed. A page exists only once ShowPage has
 * selected it, and OK stores nothing unless every created page accepts its values. Message boxes
 * are caught with a scripted answer instead of shown, and the layout calculation and the sound
 * preview, which plays real files through a COM player, are tested on their own.
 */
#include "timer_settings_sheet.h"

#include <gtest/gtest.h>
#include <wmpids.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "beep_counter.h"
#include "dpi_scaling.h"
#include "message_box_catcher.h"
#include "shared/program_paths.h"
#include "shared/sound_player.h"
#include "screen.h"
#include "sheet_runner.h"
#include "shared/ui_setup.h"
#include "temp_folder.h"
#include "wait.h"
#include "wav_fixture.h"
#include "timer_fakes.h"

using testing_support::CaughtMessageBoxes;
using testing_support::ClearCaughtMessageBoxes;
using testing_support::SetMessageBoxAnswer;

namespace {

// Tab indexes in display order.
constexpr int kGeneralTab = 0;
constexpr int kAppsTab = 1;
constexpr int kSoundTab = 2;
constexpr int kProfileTab = 3;

// Opens the real sheet over a hidden owner and runs the actions inside its
// modal loop; actions that leave it open are followed by Cancel.
void RunSheet(const std::function<void(HWND sheet)>& actions) {
  // RunPropertySheet is given the address of timerSheetState.sheetWindow to find the sheet once it
  // stands; a false result means the actions never ran, so the later expectations would only see
  // the untouched record.
  const bool ran = testing_support::RunPropertySheet([](HWND owner) { TimerOpenSettingsSheet(owner); },
                                                     &timerSheetState.sheetWindow, actions);
  EXPECT_TRUE(ran) << "the sheet never stood";
}

// Selecting a tab creates its page on first selection, which is what counts as opening a page for
// the store rules tested below; the returned handle stays valid until the sheet closes.
HWND ShowPage(HWND sheet, int tab) {
  SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  return PropSheet_IndexToHwnd(sheet, tab);
}
// Sends the same WM_COMMAND a click on OK produces, so the sheet runs its apply round over every
// created page; when a page refuses, the sheet stays up and its loop keeps running.
void PressOk(HWND sheet) {
  SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(sheet, IDOK)));
}
// Once the sheet has ended the current page handle is null, which is how the tests tell a refused
// OK from an accepted one.
bool StillOpen(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet) != nullptr; }
void Click(HWND page, int id) { SendMessageW(GetDlgItem(page, id), BM_CLICK, 0, 0); }
// Toggles by a real click only when the state differs, so the page's own click handling runs
// (enabling groups, for instance), which setting the check state directly would skip.
void SetCheck(HWND page, int id, bool on) {
  if ((IsDlgButtonChecked(page, id) == BST_CHECKED) != on) Click(page, id);
}
// Text set this way bypasses keyboard filtering such as ES_NUMBER, so values outside what typing
// allows reach the page's own checks.
void Type(HWND page, int id, const std::wstring& text) { SetDlgItemTextW(page, id, text.c_str()); }
// Reads at most 511 characters; longer control text would come back cut, which none of the
// compared values are.
std::wstring Text(HWND page, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(page, id, text, 512);
  return text;
}
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
// CB_SETCURSEL raises no notification, so CBN_SELCHANGE is sent by hand to run the page's reaction
// as a user's choice would, such as the day lists correcting each other.
void Choose(HWND page, int comboId, int index) {
  SendDlgItemMessageW(page, comboId, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, comboId)));
}
// Gives CB_ERR, that is -1, when nothing is selected.
int Selection(HWND page, int comboId) { return static_cast<int>(SendDlgItemMessageW(page, comboId, CB_GETCURSEL, 0, 0)); }
// Reads each entry by index in list order, so a position in the result equals the index Selection
// returns for that entry.
std::vector<std::wstring> ComboEntries(HWND page, int comboId) {
  std::vector<std::wstring> entries;
  const int count = static_cast<int>(SendDlgItemMessageW(page, comboId, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[MAX_PATH] = {};
    SendDlgItemMessageW(page, comboId, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  return entries;
}

HWND ListOf(HWND page, int id) { return GetDlgItem(page, id); }
int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
// Column 0 is the item's own text, higher columns its subitems.
std::wstring Cell(HWND list, int row, int column) {
  wchar_t text[MAX_PATH] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}
// Selecting and focusing at once raises the list's item-changed notification, which the pages
// answer by copying the row into their edits and enabling Delete.
void SelectRow(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Texts only, in the order the boxes appeared; captions are checked from CaughtMessageBoxes
// directly.
std::vector<std::wstring> MessageTexts() {
  std::vector<std::wstring> texts;
  for (const auto& box : CaughtMessageBoxes()) texts.push_back(box.text);
  return texts;
}

// The record as the tests compare it: every byte.
std::vector<unsigned char> SettingsBytes() {
  // Padding and every unused array slot are included, so equality proves no field at all was
  // written, not only the fields a test names.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&timerSettings);
  return std::vector<unsigned char>(bytes, bytes + sizeof timerSettings);
}

// General page controls.
constexpr int kForceCheck = 1140;
constexpr int kBringToFrontCheck = 1141;
constexpr int kCaptureCheck = 1142;
constexpr int kMonitorCheck = 1144;
constexpr int kMinutesEdit = 1279;
constexpr int kFolderEdit = 1280;
constexpr int kDefaultFolderButton = 1290;
constexpr int kJpegRadio = 1288;
// Applications page.
constexpr int kAppsCheck = 1290;
constexpr int kAppDeleteButton = 1291;
constexpr int kAppPathEdit = 1292;
constexpr int kAppArgumentsEdit = 1294;
constexpr int kAppDelayEdit = 1295;
constexpr int kAppAddButton = 1299;
constexpr int kAppList = 3000;
// Sounds page.
constexpr int kSoundPathEdit = 1282;
constexpr int kSoundDeleteButton = 1289;
constexpr int kSoundAddButton = 1296;
constexpr int kVolumeLabel = 1298;
constexpr int kVolumeBar = 1300;
constexpr int kBeforeList = 1302;
constexpr int kAfterList = 1303;
constexpr int kSoundList = 3050;
// Shares 1144 with kMonitorCheck, as 1290 serves three controls; IDs only need to be unique within
// one page, since GetDlgItem searches a single page's children.
constexpr int kNoSoundCheck = 1144;
// Profile page.
constexpr int kNoKeepTimeCheck = 1649;
constexpr int kAdvanceDateCheck = 1650;
constexpr int kMinusDayCheck = 1651;
constexpr int kEndDaysList = 1655;
constexpr int kResumeDaysList = 1656;
constexpr int kFromHourEdit = 1660;

// Every test starts from the fake's reset record in Time mode with a resume enabled, an empty box
// log and OK as the answer to any box; TearDown restores OK so a test that scripts another answer
// does not pass it on.
class TimerSettingsSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default capture folder expected below, C:\Sopora\ss, lies under the folder given here.
    SetProgramPaths(L"C:\\Sopora\\", L"Sopora");
    timer_fakes::ResetTimerSettings();
    timerSettings.mode = Time;
    timerSettings.resumeEnabled = 1;
    ClearCaughtMessageBoxes();
    SetMessageBoxAnswer(IDOK);
  }
  void TearDown() override { SetMessageBoxAnswer(IDOK); }
};

// --- The sheet -----------------------------------------------------------------

TEST_F(TimerSettingsSheetTest, TheSheetIsTitledSizedAndHoldsItsPagesInOrder) {
  std::wstring title;
  std::vector<std::wstring> tabs;
  RECT frame{}, expected{};
  RunSheet([&](HWND sheet) {
    wchar_t text[64] = {};
    GetWindowTextW(sheet, text, 64);
    title = text;
    HWND tab = PropSheet_GetTabControl(sheet);
    for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) {
      wchar_t caption[32] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption;
      item.cchTextMax = 32;
      TabCtrl_GetItem(tab, i, &item);
      tabs.push_back(caption);
    }
    GetWindowRect(sheet, &frame);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The expected frame is the 459 by 462 design size scaled to the current DPI and centred on
    // the work area, the rule TimerComputeSheetLayout is tested for below.
    const int width = ScaleX(459);
    const int height = ScaleY(462);
    expected.left = work.left + (work.right - work.left - width) / 2;
    expected.top = work.top + (work.bottom - work.top - height) / 2;
    expected.right = expected.left + width;
    expected.bottom = expected.top + height;
  });
  EXPECT_EQ(title, L"詳細設定");
  EXPECT_EQ(tabs, (std::vector<std::wstring>{L"全般", L"アプリ起動", L"サウンド", L"プロファイル"}));
  EXPECT_EQ(frame.right - frame.left, expected.right - expected.left);
  EXPECT_EQ(frame.bottom - frame.top, expected.bottom - expected.top);
  EXPECT_EQ(frame.left, expected.left);
  EXPECT_EQ(frame.top, expected.top);
}

// The lists show rows with Japanese names, so their glyphs are checked too.
TEST_F(TimerSettingsSheetTest, EveryPageDrawsItsLabelsAndListsInTheProgramsFonts) {
  // Fonts are made once if no earlier test made them; the list font falls back to the UI font when
  // no Meiryo UI font exists.
  if (!uiFont) CreateUiFonts(nullptr, false);
  ASSERT_NE(uiFont, nullptr);
  const HFONT listFont = meiryoUi16Font ? meiryoUi16Font : uiFont;
  // One row in each list holds Japanese text, so the glyph check covers list rows and not only
  // labels.
  wcscpy(timerSettings.appPaths[0], L"C:\\t\\メモ帳.exe");
  wcscpy(timerSettings.appArguments[0], L"/開く");
  timerSettings.appDelays[0] = 5;
  wcscpy(timerSettings.soundPaths[0], L"C:\\s\\目覚まし.wav");
  timerSettings.volumes[0] = 40;
  timerSettings.soundCount = 1;
  int appRows = 0, soundRows = 0;
  RunSheet([&](HWND sheet) {
    const char* names[] = {"general page", "applications page", "sounds page", "profile page"};
    for (int tab = kGeneralTab; tab <= kProfileTab; ++tab)
      testing_support::ExpectLabelsInFont(ShowPage(sheet, tab), uiFont, names[tab], 2, listFont);
    // The row counts confirm the seeded entries reached both lists during the font check.
    appRows = RowCount(ListOf(ShowPage(sheet, kAppsTab), kAppList));
    soundRows = RowCount(ListOf(ShowPage(sheet, kSoundTab), kSoundList));
  });
  EXPECT_EQ(appRows, 1);
  EXPECT_EQ(soundRows, 1);
}

// The frame: its tab control and its buttons, not the template's font.
TEST_F(TimerSettingsSheetTest, TheSheetFrameIsDrawnInTheProgramsUiFont) {
  if (!uiFont) CreateUiFonts(nullptr, false);
  ASSERT_NE(uiFont, nullptr);
  RunSheet([&](HWND sheet) {
    ShowPage(sheet, kSoundTab);
    testing_support::ExpectLabelsInFont(sheet, uiFont, "sheet frame", 3);
  });
}

TEST(TimerSheetLayout, CentredOnTheWorkAreaAndScaled) {
  const RECT work{0, 0, 1280, 800};
  const SheetLayout at96 = TimerComputeSheetLayout(96, work);
  // At 96 DPI nothing is scaled: on a 1280 by 800 area the left edge is (1280 - 459) / 2 = 410 and
  // the top (800 - 462) / 2 = 169.
  EXPECT_EQ(at96.sheet.left, (1280 - 459) / 2);
  EXPECT_EQ(at96.sheet.top, (800 - 462) / 2);
  EXPECT_EQ(at96.sheet.right - at96.sheet.left, 459);
  EXPECT_EQ(at96.tab.left, 12);
  EXPECT_EQ(at96.tab.bottom, 12 + 372);
  EXPECT_EQ(at96.ok.left, 255);
  EXPECT_EQ(at96.cancel.right, 356 + 87);
  // At 144 DPI sizes grow by 1.5, so the height of 462 becomes 693.
  const SheetLayout at144 = TimerComputeSheetLayout(144, work);
  EXPECT_EQ(at144.sheet.bottom - at144.sheet.top, 693);
  EXPECT_EQ(at144.ok.top, 587);
}

// A taskbar at the left or the top: the sheet is centred on what is left.
TEST(TimerSheetLayout, CentredOnAWorkAreaThatDoesNotStartAtZero) {
  const struct {
    RECT area;
    LONG left, top;
  } cases[] = {{{200, 0, 1280, 800}, 510, 169}, {{0, 100, 1280, 800}, 410, 219}};
  for (const auto& c : cases) {
    const SheetLayout layout = TimerComputeSheetLayout(96, c.area);
    EXPECT_EQ(layout.sheet.left, c.left);
    EXPECT_EQ(layout.sheet.top, c.top);
    EXPECT_EQ(layout.sheet.right, c.left + 459);
    EXPECT_EQ(layout.sheet.bottom, c.top + 462);
  }
}

TEST_F(TimerSettingsSheetTest, AFailingGeneralPageKeepsTheSheetOnItAndNoPageStores) {
  // Bring-to-front must be on for the minutes to be checked; with it off even 99 minutes is
  // accepted.
  timerSettings.bringToFront = 1;
  const std::vector<unsigned char> before = SettingsBytes();
  bool stillOpen = false;
  bool onGeneral = false;
  RunSheet([&](HWND sheet) {
    HWND general = ShowPage(sheet, kGeneralTab);
    SetCheck(general, kForceCheck, true);
    // Zero minutes is refused, while every other opened page holds a valid change that would
    // otherwise be stored.
    Type(general, kMinutesEdit, L"0");
    HWND apps = ShowPage(sheet, kAppsTab);
    SetCheck(apps, kAppsCheck, true);
    Type(apps, kAppPathEdit, L"C:\\tools\\run.exe");
    Click(apps, kAppAddButton);
    HWND sounds = ShowPage(sheet, kSoundTab);
    Type(sounds, kSoundPathEdit, L"C:\\sounds\\bell.wav");
    Click(sounds, kSoundAddButton);
    // Control 1280 means something else on the sounds page than on the general page; the next test
    // shows the 30 typed into it stored as soundSeconds[0].
    Type(sounds, 1280, L"30");
    HWND profile = ShowPage(sheet, kProfileTab);
    SetCheck(profile, kNoKeepTimeCheck, true);
    PressOk(sheet);
    stillOpen = StillOpen(sheet);
    // The sheet returns to the refusing page even though the profile page was current when OK was
    // pressed.
    onGeneral = PropSheet_GetCurrentPageHwnd(sheet) == general;
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(onGeneral);
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{kTimerMinutesRefused});
  // All pages store or none do: the apps, sounds and profile changes were valid yet left no trace.
  EXPECT_TRUE(SettingsBytes() == before) << "no page may store in a failed round";
}

TEST_F(TimerSettingsSheetTest, ACorrectedPressStoresEveryOpenedPage) {
  timerSettings.bringToFront = 1;
  bool failedFirst = false;
  RunSheet([&](HWND sheet) {
    HWND general = ShowPage(sheet, kGeneralTab);
    SetCheck(general, kForceCheck, true);
    // 61 is one past the accepted range of 1 to 60 minutes.
    Type(general, kMinutesEdit, L"61");
    HWND apps = ShowPage(sheet, kAppsTab);
    SetCheck(apps, kAppsCheck, true);
    Type(apps, kAppPathEdit, L"C:\\tools\\run.exe");
    Type(apps, kAppDelayEdit, L"15");
    Click(apps, kAppAddButton);
    HWND sounds = ShowPage(sheet, kSoundTab);
    Type(sounds, kSoundPathEdit, L"C:\\sounds\\bell.wav");
    Click(sounds, kSoundAddButton);
    Choose(sounds, kBeforeList, 1);
    Type(sounds, 1280, L"30");
    HWND profile = ShowPage(sheet, kProfileTab);
    SetCheck(profile, kNoKeepTimeCheck, true);
    PressOk(sheet);
    failedFirst = StillOpen(sheet);
    // Page handles stay valid across the refused round, so the corrected value goes into the same
    // general page.
    Type(general, kMinutesEdit, L"2");
    PressOk(sheet);
  });
  EXPECT_TRUE(failedFirst);
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{kTimerMinutesRefused});
  EXPECT_EQ(timerSettings.forceAction, 1);
  // 2 minutes is stored as 2 * 60 = 120 seconds.
  EXPECT_EQ(timerSettings.bringToFrontSeconds, 120);
  EXPECT_EQ(timerSettings.appsAfterResume, 1);
  EXPECT_STREQ(timerSettings.appPaths[0], L"C:\\tools\\run.exe");
  EXPECT_EQ(timerSettings.appDelays[0], 15);
  EXPECT_EQ(timerSettings.soundCount, 1);
  EXPECT_STREQ(timerSettings.soundPaths[0], L"C:\\sounds\\bell.wav");
  // The added sound takes the slider's starting volume of 60, as no volume was set.
  EXPECT_EQ(timerSettings.volumes[0], 60);
  // Index 1 of the before list is the first sound, since index 0 is the none entry.
  EXPECT_EQ(timerSettings.soundIndex[0], 1);
  EXPECT_EQ(timerSettings.soundSeconds[0], 30);
  EXPECT_EQ(timerSettings.noKeepTime, 1);
}

TEST_F(TimerSettingsSheetTest, CancelStoresNothing) {
  const std::vector<unsigned char> before = SettingsBytes();
  RunSheet([&](HWND sheet) {
    HWND general = ShowPage(sheet, kGeneralTab);
    SetCheck(general, kForceCheck, true);
    HWND profile = ShowPage(sheet, kProfileTab);
    SetCheck(profile, kNoKeepTimeCheck, true);
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  });
  EXPECT_TRUE(SettingsBytes() == before);
}

// A window that counts the page check message, standing in for a handle
// that an earlier sheet left behind and something else now owns.
int checksReceived;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the check message counts, so other traffic the window gets cannot disturb the result.
  if (message == kMsgTimerCheckPage) ++checksReceived;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(TimerSettingsSheetTest, APageNeverOpenedInThisSheetIsSentNothing) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = CountingProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"TimerSheetStaleHandle";
  RegisterClassW(&cls);
  HWND stale = CreateWindowExW(0, cls.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  checksReceived = 0;
  // The apps and profile slots hold a window no page of this sheet owns; a page not created in
  // this run must not be reached through them.
  timerSheetState.pageWindows[kTimerAppsPage - 1] = stale;
  timerSheetState.pageWindows[kTimerProfilePage - 1] = stale;
  wcscpy(timerSettings.soundPaths[0], L"C:\\s\\a.wav");
  timerSettings.soundCount = 1;
  timerSettings.soundIndex[0] = 7;  // no such entry: only an opened sounds page would mend it
  timerSettings.appDelays[0] = 3;
  wcscpy(timerSettings.appPaths[0], L"C:\\a.exe");
  timerSettings.advanceDate = 1;
  timerSettings.endDaysAhead = 4;
  // A real folder keeps the general page from writing the default into an empty one, so the record
  // stays byte-equal.
  wcscpy(timerSettings.captureFolder, L"C:\\shots");
  const std::vector<unsigned char> before = SettingsBytes();
  bool closed = false;
  RunSheet([&](HWND sheet) {
    // No tab is selected first, so only the general page exists when OK is pressed.
    PressOk(sheet);
    closed = !StillOpen(sheet);
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(checksReceived, 0);
  EXPECT_TRUE(SettingsBytes() == before) << "the general page stored its own values unchanged, no other page stored";
  DestroyWindow(stale);
  UnregisterClassW(cls.lpszClassName, GetModuleHandleW(nullptr));
}

TEST_F(TimerSettingsSheetTest, ThePagesForgetTheirWindowsWhenTheSheetCloses) {
  RunSheet([&](HWND sheet) {
    ShowPage(sheet, kAppsTab);
    ShowPage(sheet, kProfileTab);
    EXPECT_NE(timerSheetState.pageWindows[kTimerAppsPage - 1], nullptr);
    EXPECT_NE(timerSheetState.pageWindows[kTimerProfilePage - 1], nullptr);
    PressOk(sheet);
  });
  // Every slot, pages never opened included, is null after close, so a later sheet cannot reach
  // old windows through them.
  for (HWND page : timerSheetState.pageWindows) EXPECT_EQ(page, nullptr);
}

// --- General page ----------------------------------------------------------------

TEST_F(TimerSettingsSheetTest, GeneralPageLimitsAndMessages) {
  // 219 characters is the longest folder accepted and 220 the first refused.
  const std::wstring folder219(219, L'f');
  const std::wstring folder220(220, L'f');
  const struct {
    const char* name;
    bool capture;
    std::wstring folder;
    bool bring;
    const wchar_t* minutes;
    const wchar_t* message;  // null: stored
  } cases[] = {
      {"bare drive root", true, L"C:\\", false, L"5", kTimerFolderTooShort},
      {"one character", true, L"C", false, L"5", kTimerFolderTooShort},
      {"220 characters", true, folder220, false, L"5", kTimerFolderTooLong},
      {"219 characters", true, folder219, false, L"5", nullptr},
      {"empty folder", true, L"", false, L"5", nullptr},
      {"short folder without capture", false, L"C:\\", false, L"5", nullptr},
      {"folder first, minutes not checked", true, L"C:\\", true, L"0", kTimerFolderTooShort},
      {"zero minutes", false, L"C:\\shots", true, L"0", kTimerMinutesRefused},
      {"61 minutes", false, L"C:\\shots", true, L"61", kTimerMinutesRefused},
      {"no minutes", false, L"C:\\shots", true, L"", kTimerMinutesRefused},
      {"one minute", false, L"C:\\shots", true, L"1", nullptr},
      {"60 minutes", false, L"C:\\shots", true, L"60", nullptr},
      {"99 minutes unchecked", false, L"C:\\shots", false, L"99", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's SetUp ran once for all cases, so each case resets the record and the box log
    // itself.
    timer_fakes::ResetTimerSettings();
    timerSettings.resumeEnabled = 1;
    ClearCaughtMessageBoxes();
    const std::vector<unsigned char> before = SettingsBytes();
    bool open = false;
    RunSheet([&](HWND sheet) {
      HWND page = ShowPage(sheet, kGeneralTab);
      SetCheck(page, kCaptureCheck, c.capture);
      SetCheck(page, kBringToFrontCheck, c.bring);
      // As "参照" does: past the edit's own limit.
      SendDlgItemMessageW(page, kFolderEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.folder.c_str()));
      Type(page, kMinutesEdit, c.minutes);
      PressOk(sheet);
      open = StillOpen(sheet);
    });
    // Each refused case shows exactly one box; with both the folder and the minutes bad only the
    // folder message appears, so the folder is checked first and checking stops at the first
    // refusal.
    if (c.message) {
      EXPECT_TRUE(open);
      EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{c.message});
      ASSERT_EQ(CaughtMessageBoxes().size(), 1u);
      // Refusals on this page carry an empty caption.
      EXPECT_EQ(CaughtMessageBoxes()[0].caption, L"");
      EXPECT_TRUE(SettingsBytes() == before);
    } else {
      EXPECT_FALSE(open);
      EXPECT_TRUE(MessageTexts().empty());
      EXPECT_EQ(timerSettings.captureEnabled, c.capture ? 1 : 0);
      EXPECT_EQ(timerSettings.bringToFront, c.bring ? 1 : 0);
      // Minutes are stored as seconds even with bring-to-front unchecked: 99 becomes 5940.
      EXPECT_EQ(timerSettings.bringToFrontSeconds, _wtoi(c.minutes) * 60);
      // An empty folder is stored as the program's default rather than left empty.
      const std::wstring stored = c.folder.empty() ? std::wstring(L"C:\\Sopora\\ss") : c.folder;
      EXPECT_EQ(std::wstring(timerSettings.captureFolder), stored);
    }
  }
}

TEST_F(TimerSettingsSheetTest, GeneralPageShowsTheRecordAndItsModeRules) {
  const struct {
    int32_t mode;
    bool resume;
    bool bringEnabled;
    bool monitorEnabled;
  } cases[] = {{Time, true, true, true}, {CpuUsage, true, false, true}, {EndNow, false, false, false}};
  // Time enables bring-to-front and the monitor check; CpuUsage disables only bring-to-front;
  // EndNow without a resume disables both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    timer_fakes::ResetTimerSettings();
    timerSettings.mode = c.mode;
    timerSettings.resumeEnabled = c.resume ? 1 : 0;
    timerSettings.bringToFront = 1;
    // 600 seconds is shown as 600 / 60 = 10 minutes.
    timerSettings.bringToFrontSeconds = 600;
    // An empty stored folder is shown as the default folder.
    timerSettings.captureFolder[0] = L'\0';
    // Format 1 is shown by the JPEG radio being checked.
    timerSettings.captureFormat = 1;
    bool bring = false, monitor = false, bringChecked = false, jpeg = false, minutesEnabled = false;
    std::wstring minutes, folder;
    RunSheet([&](HWND sheet) {
      HWND page = ShowPage(sheet, kGeneralTab);
      bring = Enabled(page, kBringToFrontCheck);
      minutesEnabled = Enabled(page, kMinutesEdit);
      monitor = Enabled(page, kMonitorCheck);
      bringChecked = IsDlgButtonChecked(page, kBringToFrontCheck) == BST_CHECKED;
      jpeg = IsDlgButtonChecked(page, kJpegRadio) == BST_CHECKED;
      minutes = Text(page, kMinutesEdit);
      folder = Text(page, kFolderEdit);
      PressOk(sheet);
    });
    EXPECT_EQ(bring, c.bringEnabled);
    EXPECT_EQ(minutesEnabled, c.bringEnabled);
    EXPECT_EQ(monitor, c.monitorEnabled);
    EXPECT_TRUE(bringChecked);
    EXPECT_TRUE(jpeg);
    EXPECT_EQ(minutes, L"10");
    EXPECT_EQ(folder, L"C:\\Sopora\\ss");
    EXPECT_EQ(timerSettings.bringToFront, 1) << "kept where it cannot be changed";
    EXPECT_EQ(timerSettings.bringToFrontSeconds, 600);
  }
}

TEST_F(TimerSettingsSheetTest, TheCaptureCheckSwitchesItsGroupAndTheDefaultButtonFillsTheFolder) {
  timerSettings.captureEnabled = 0;
  wcscpy(timerSettings.captureFolder, L"D:\\mine");
  bool before = true, after = false;
  std::wstring folder;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kGeneralTab);
    before = Enabled(page, kFolderEdit);
    SetCheck(page, kCaptureCheck, true);
    // Turning capture on enables the folder edit, the JPEG radio and control 1145 together.
    after = Enabled(page, kFolderEdit) && Enabled(page, kJpegRadio) && Enabled(page, 1145);
    // The default button replaces the stored D:\mine with the program's default folder.
    Click(page, kDefaultFolderButton);
    folder = Text(page, kFolderEdit);
  });
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  EXPECT_EQ(folder, L"C:\\Sopora\\ss");
}

// --- Applications page -------------------------------------------------------------

void AddApp(HWND page, const wchar_t* path, const wchar_t* delay, const wchar_t* arguments = L"") {
  // All three edits are set before Add, so no text from an earlier call is left in them.
  Type(page, kAppPathEdit, path);
  Type(page, kAppArgumentsEdit, arguments);
  Type(page, kAppDelayEdit, delay);
  Click(page, kAppAddButton);
}

// Joins name, delay and arguments with |, as in zero|+0|, so one string compares a whole row.
std::vector<std::wstring> AppRows(HWND page) {
  std::vector<std::wstring> rows;
  HWND list = ListOf(page, kAppList);
  for (int row = 0; row < RowCount(list); ++row) {
    rows.push_back(Cell(list, row, 0) + L"|" + Cell(list, row, 1) + L"|" + Cell(list, row, 2));
  }
  return rows;
}

TEST_F(TimerSettingsSheetTest, ApplicationsAreListedAndStoredByDelay) {
  timerSettings.appsAfterResume = 1;
  std::vector<std::wstring> rows;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kAppsTab);
    // Added out of delay order: the list keeps itself sorted by delay, equal delays in the order
    // they were added.
    AddApp(page, L"C:\\t\\late.exe", L"30", L"-q");
    AddApp(page, L"C:\\t\\first.EXE", L"10");
    AddApp(page, L"C:\\t\\second.exe", L"10");
    // An empty delay is taken as 0.
    AddApp(page, L"C:\\t\\zero.exe", L"");
    rows = AppRows(page);
    PressOk(sheet);
  });
  // Column 0 shows the file name without folder or extension, even for the upper-case .EXE; the
  // delay column carries a leading +.
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"zero|+0|", L"first|+10|", L"second|+10|", L"late|+30|-q"}));
  EXPECT_TRUE(MessageTexts().empty());
  const wchar_t* paths[] = {L"C:\\t\\zero.exe", L"C:\\t\\first.EXE", L"C:\\t\\second.exe", L"C:\\t\\late.exe"};
  const int delays[] = {0, 10, 10, 30};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(timerSettings.appPaths[i], paths[i]);
    EXPECT_EQ(timerSettings.appDelays[i], delays[i]);
  }
  // The slot after the last stored application holds -1, which marks it free.
  EXPECT_EQ(timerSettings.appDelays[4], -1);
  EXPECT_STREQ(timerSettings.appArguments[3], L"-q");
}

TEST_F(TimerSettingsSheetTest, ApplicationsPageRefusals) {
  timerSettings.appsAfterResume = 1;
  // Every one of the kAppCount slots is filled, with delays 0, 10, 20 and so on, so the list is
  // full before any case runs.
  for (int i = 0; i < kAppCount; ++i) {
    swprintf(timerSettings.appPaths[i], kPathChars, L"C:\\t\\app%d.exe", i);
    timerSettings.appDelays[i] = i * 10;
  }
  const struct {
    const wchar_t* path;
    int answer;
    const wchar_t* message;
    const wchar_t* caption;
  } cases[] = {
      {L"C:\\t\\run.bat", IDOK, L"ファイル名が不正です", L""},
      {L"C:\\t\\eleventh.exe", IDOK, L"これ以上追加できません。", L""},
      {L"C:\\t\\app3.exe", IDNO, L"アプリ名が同じものがあります。上書きしますか？", L"確認"},
  };
  // Each case draws one box although the list is full: a .bat name and a duplicate name are judged
  // before capacity, which is only reported for a new valid name.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.path, c.path + wcslen(c.path)));
    ClearCaughtMessageBoxes();
    // Answering IDNO to the overwrite question must leave the existing entry as it was.
    SetMessageBoxAnswer(c.answer);
    std::vector<std::wstring> rows;
    RunSheet([&](HWND sheet) {
      HWND page = ShowPage(sheet, kAppsTab);
      AddApp(page, c.path, L"5");
      rows = AppRows(page);
    });
    ASSERT_EQ(CaughtMessageBoxes().size(), 1u);
    EXPECT_EQ(CaughtMessageBoxes()[0].text, c.message);
    EXPECT_EQ(CaughtMessageBoxes()[0].caption, c.caption);
    // No case changes the list: ten rows remain and app3 keeps its delay of 30.
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[3], L"app3|+30|");
  }
}

// ES_NUMBER lets pasted and set text through: a "-1" delay would mark a listed
// slot free and drop every later application on OK.
TEST_F(TimerSettingsSheetTest, PastedDelaysAreRefusedAndNothingIsStored) {
  timerSettings.appsAfterResume = 1;
  const struct {
    const wchar_t* delay;
    bool paste;
  } cases[] = {{L"-1", true}, {L"ab", true}, {L"1e3", true}, {L"1000", false}};
  std::vector<std::vector<std::wstring>> rows;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kAppsTab);
    AddApp(page, L"C:\\t\\first.exe", L"5");
    AddApp(page, L"C:\\t\\third.exe", L"20");
    // All cases run in one sheet, so the two listed applications must survive every refused
    // attempt.
    for (const auto& c : cases) {
      ClearCaughtMessageBoxes();
      Type(page, kAppPathEdit, L"C:\\t\\second.exe");
      HWND delay = GetDlgItem(page, kAppDelayEdit);
      // Clearing first makes EM_REPLACESEL insert the whole text, as a paste into an empty edit
      // would.
      SetWindowTextW(delay, L"");
      if (c.paste)
        SendMessageW(delay, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.delay));
      else
        SendMessageW(delay, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.delay));
      Click(page, kAppAddButton);
      rows.push_back(MessageTexts());
      rows.push_back(AppRows(page));
    }
    PressOk(sheet);
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << std::string(cases[i].delay, cases[i].delay + wcslen(cases[i].delay)));
    // The pasted texts are not numbers and 1000 lies outside 0 to 999, yet each draws the same
    // message.
    EXPECT_EQ(rows[2 * i], (std::vector<std::wstring>{L"0から999までの数字を入力してください。"}));
    EXPECT_EQ(rows[2 * i + 1], (std::vector<std::wstring>{L"first|+5|", L"third|+20|"}));
  }
  EXPECT_STREQ(timerSettings.appPaths[0], L"C:\\t\\first.exe");
  EXPECT_STREQ(timerSettings.appPaths[1], L"C:\\t\\third.exe");
  EXPECT_EQ(timerSettings.appDelays[1], 20);
  // Only two slots are stored; the third is marked free with -1.
  EXPECT_EQ(timerSettings.appDelays[2], -1);
}

TEST_F(TimerSettingsSheetTest, AnOverwriteAnsweredYesMovesTheEntryAndDeleteRemovesOne) {
  timerSettings.appsAfterResume = 1;
  std::vector<std::wstring> afterOverwrite, afterDelete;
  bool deleteEnabledBefore = true, deleteEnabledOnSelection = false;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kAppsTab);
    AddApp(page, L"C:\\t\\a.exe", L"10");
    AddApp(page, L"C:\\t\\b.exe", L"20");
    AddApp(page, L"C:\\t\\c.exe", L"30");
    SetMessageBoxAnswer(IDYES);
    // Answering yes replaces a.exe with its new delay and arguments and moves it to its place by
    // delay, between b and c.
    AddApp(page, L"C:\\t\\a.exe", L"25", L"again");
    afterOverwrite = AppRows(page);
    // Delete stays disabled until a row is selected.
    deleteEnabledBefore = Enabled(page, kAppDeleteButton);
    // After the overwrite, row 0 is b, whose values the selection copies into the edits.
    SelectRow(ListOf(page, kAppList), 0);
    deleteEnabledOnSelection = Enabled(page, kAppDeleteButton);
    EXPECT_EQ(Text(page, kAppPathEdit), L"C:\\t\\b.exe");
    EXPECT_EQ(Text(page, kAppDelayEdit), L"20");
    Click(page, kAppDeleteButton);
    afterDelete = AppRows(page);
    EXPECT_EQ(Text(page, kAppPathEdit), L"");
    PressOk(sheet);
  });
  ASSERT_EQ(MessageTexts(), std::vector<std::wstring>{L"アプリ名が同じものがあります。上書きしますか？"});
  EXPECT_EQ(afterOverwrite, (std::vector<std::wstring>{L"b|+20|", L"a|+25|again", L"c|+30|"}));
  EXPECT_FALSE(deleteEnabledBefore);
  EXPECT_TRUE(deleteEnabledOnSelection);
  EXPECT_EQ(afterDelete, (std::vector<std::wstring>{L"a|+25|again", L"c|+30|"}));
  EXPECT_STREQ(timerSettings.appPaths[0], L"C:\\t\\a.exe");
  EXPECT_STREQ(timerSettings.appArguments[0], L"again");
  EXPECT_STREQ(timerSettings.appPaths[1], L"C:\\t\\c.exe");
  // The freed slot is both marked -1 and emptied.
  EXPECT_EQ(timerSettings.appDelays[2], -1);
  EXPECT_EQ(timerSettings.appPaths[2][0], L'\0');
}

TEST_F(TimerSettingsSheetTest, WithoutAResumeTheApplicationsPageIsDisabledButKeepsItsList) {
  timerSettings.resumeEnabled = 0;
  timerSettings.appsAfterResume = 1;
  wcscpy(timerSettings.appPaths[0], L"C:\\t\\keep.exe");
  timerSettings.appDelays[0] = 12;
  wcscpy(timerSettings.captureFolder, L"C:\\shots");  // else the general page stores the default folder
  const std::vector<unsigned char> before = SettingsBytes();
  bool checkEnabled = true, listEnabled = true;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kAppsTab);
    checkEnabled = Enabled(page, kAppsCheck);
    listEnabled = Enabled(page, kAppList);
    PressOk(sheet);
  });
  EXPECT_FALSE(checkEnabled);
  EXPECT_FALSE(listEnabled);
  // Disabled, the page stores nothing: the record is byte-equal although its list was shown.
  EXPECT_TRUE(SettingsBytes() == before);
}

// --- Sounds page -------------------------------------------------------------------

class TimerSoundPageTest : public TimerSettingsSheetTest {
 protected:
  // Three sounds with volumes 20, 21 and 22; choice 1 before the end means bell and choice 3 after
  // it means chime, 0 being the none entry in both lists.
  void SetUp() override {
    TimerSettingsSheetTest::SetUp();
    const wchar_t* paths[] = {L"C:\\s\\bell.wav", L"C:\\s\\song.mp3", L"C:\\s\\chime.wav"};
    for (int i = 0; i < 3; ++i) {
      wcscpy(timerSettings.soundPaths[i], paths[i]);
      timerSettings.volumes[i] = 20 + i;
    }
    timerSettings.soundCount = 3;
    timerSettings.soundIndex[0] = 1;
    timerSettings.soundIndex[1] = 3;
  }
};

// Each row is the name without folder or extension, then the volume.
std::vector<std::wstring> SoundRows(HWND page) {
  std::vector<std::wstring> rows;
  HWND list = ListOf(page, kSoundList);
  for (int row = 0; row < RowCount(list); ++row) rows.push_back(Cell(list, row, 0) + L"|" + Cell(list, row, 1));
  return rows;
}

TEST_F(TimerSoundPageTest, TheListsShowTheSoundsAndTheVolumeStartsAt60) {
  std::vector<std::wstring> rows, before;
  int beforeSelection = -1, afterSelection = -1;
  std::wstring volume, volumeOnSelection;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    rows = SoundRows(page);
    before = ComboEntries(page, kBeforeList);
    beforeSelection = Selection(page, kBeforeList);
    afterSelection = Selection(page, kAfterList);
    volume = Text(page, kVolumeLabel) + L"/" +
             std::to_wstring(SendDlgItemMessageW(page, kVolumeBar, TBM_GETPOS, 0, 0));
    SelectRow(ListOf(page, kSoundList), 2);
    volumeOnSelection = Text(page, kVolumeLabel) + L"/" +
                        std::to_wstring(SendDlgItemMessageW(page, kVolumeBar, TBM_GETPOS, 0, 0)) + L"/" +
                        Text(page, kSoundPathEdit);
  });
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"bell|20", L"song|21", L"chime|22"}));
  EXPECT_EQ(before, (std::vector<std::wstring>{L"なし", L"bell", L"song", L"chime"}));
  EXPECT_EQ(beforeSelection, 1);
  EXPECT_EQ(afterSelection, 3);
  // Before any row is selected, label and slider both show 60, not a stored volume.
  EXPECT_EQ(volume, L"60/60");
  // Selecting row 2 shows chime's stored 22 on label and slider and its full path in the edit.
  EXPECT_EQ(volumeOnSelection, L"22/22/C:\\s\\chime.wav");
}

TEST_F(TimerSoundPageTest, AListedNameInAnotherFolderOnlyChangesTheVolume) {
  std::vector<std::wstring> rows;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    Type(page, kSoundPathEdit, L"D:\\other\\song.wav");
    SendDlgItemMessageW(page, kVolumeBar, TBM_SETPOS, TRUE, 80);
    // song.wav from another folder, with the slider at 80, matches the listed song by name alone.
    Click(page, kSoundAddButton);
    rows = SoundRows(page);
    PressOk(sheet);
  });
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"bell|20", L"song|80", L"chime|22"}));
  // The listed path, its .mp3 extension included, is kept; only the volume changes.
  EXPECT_STREQ(timerSettings.soundPaths[1], L"C:\\s\\song.mp3");
  EXPECT_EQ(timerSettings.volumes[1], 80);
  EXPECT_EQ(timerSettings.soundCount, 3);
}

TEST_F(TimerSoundPageTest, DeletingTheChosenSongResetsTheChoiceAndZeroesTheEntriesPastTheCount) {
  std::vector<std::wstring> entries;
  int beforeSelection = -1, afterSelection = -1;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    SelectRow(ListOf(page, kSoundList), 0);
    // Row 0 is bell, the sound chosen for before the end.
    Click(page, kSoundDeleteButton);
    entries = ComboEntries(page, kAfterList);
    beforeSelection = Selection(page, kBeforeList);
    afterSelection = Selection(page, kAfterList);
    PressOk(sheet);
  });
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"なし", L"song", L"chime"}));
  EXPECT_EQ(beforeSelection, 0) << "the deleted song was chosen for before the end";
  EXPECT_EQ(afterSelection, 2) << "chime keeps its choice at its new position";
  EXPECT_EQ(timerSettings.soundCount, 2);
  EXPECT_STREQ(timerSettings.soundPaths[0], L"C:\\s\\song.mp3");
  EXPECT_STREQ(timerSettings.soundPaths[1], L"C:\\s\\chime.wav");
  // Choices are stored as indexes into the shortened list: chime moved from 3 to 2, and the
  // deleted choice became 0.
  EXPECT_EQ(timerSettings.soundIndex[0], 0);
  EXPECT_EQ(timerSettings.soundIndex[1], 2);
  // The third entry would otherwise still name chime.wav in a saved profile.
  EXPECT_EQ(timerSettings.soundPaths[2][0], L'\0');
  EXPECT_EQ(timerSettings.volumes[2], 0);
}

TEST_F(TimerSoundPageTest, AStoredChoiceWithoutEntryIsStoredAsNone) {
  // With three sounds, 7 has no entry while 2 does.
  timerSettings.soundIndex[0] = 7;
  timerSettings.soundIndex[1] = 2;
  RunSheet([&](HWND sheet) {
    ShowPage(sheet, kSoundTab);
    PressOk(sheet);
  });
  // Opening the sound page and pressing OK stores the unmatched choice as 0, the none entry, and
  // keeps the valid one.
  EXPECT_EQ(timerSettings.soundIndex[0], 0);
  EXPECT_EQ(timerSettings.soundIndex[1], 2);
}

TEST_F(TimerSoundPageTest, AnEleventhSoundIsRefused) {
  // Fills the slots after the three from SetUp, so all kSoundCount slots are in use.
  for (int i = 3; i < kSoundCount; ++i) swprintf(timerSettings.soundPaths[i], kPathChars, L"C:\\s\\n%d.wav", i);
  timerSettings.soundCount = kSoundCount;
  size_t rows = 0;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    Type(page, kSoundPathEdit, L"C:\\s\\eleventh.wav");
    Click(page, kSoundAddButton);
    rows = SoundRows(page).size();
  });
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"これ以上追加できません。"});
  // Ten rows remain after the refusal.
  EXPECT_EQ(rows, 10u);
}

TEST_F(TimerSoundPageTest, TheModeAndTheResumeDisableTheirSongs) {
  const struct {
    int32_t mode;
    bool resume;
    bool before, after;
  } cases[] = {{Time, true, true, true}, {CpuUsage, true, false, true}, {EndNow, false, false, false},
               {Time, false, true, false}};
  // Time enables both lists, CpuUsage only the after list, EndNow without a resume neither, Time
  // without a resume only the before list; control 1280 follows the before list and the no-sound
  // check the after list.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << c.resume);
    timerSettings.mode = c.mode;
    timerSettings.resumeEnabled = c.resume ? 1 : 0;
    bool before = false, after = false, check = false, edit = false;
    RunSheet([&](HWND sheet) {
      HWND page = ShowPage(sheet, kSoundTab);
      before = Enabled(page, kBeforeList);
      edit = Enabled(page, 1280);
      after = Enabled(page, kAfterList);
      check = Enabled(page, kNoSoundCheck);
    });
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(edit, c.before);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(check, c.after);
  }
}

// The preview plays through a real player, from files in a folder of the test.
class TimerSoundPreviewTest : public TimerSettingsSheetTest {
 protected:
  void SetUp() override {
    TimerSettingsSheetTest::SetUp();
    // COM is set up for the player before any sheet opens and released in TearDown, once per test.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    const std::wstring longWav = temp_.Path(L"long.wav");
    const std::wstring shortWav = temp_.Path(L"short.wav");
    // Two playable files of different lengths; the test of a medium's end plays the shorter one
    // and waits for it.
    ASSERT_TRUE(testing_support::WriteBytes(longWav, testing_support::MakeWav(8000)));
    ASSERT_TRUE(testing_support::WriteBytes(shortWav, testing_support::MakeWav(200)));
    // gone.wav is never written, so the third row names a missing file.
    const std::wstring paths[] = {longWav, shortWav, temp_.Path(L"gone.wav")};
    for (int i = 0; i < 3; ++i) {
      wcscpy(timerSettings.soundPaths[i], paths[i].c_str());
      timerSettings.volumes[i] = 30;
    }
    timerSettings.soundCount = 3;
  }
  void TearDown() override {
    CoUninitialize();
    TimerSettingsSheetTest::TearDown();
  }
  testing_support::TempFolder temp_;
};

// On the sounds page, 1290 is the play and stop button, whose text shows which it does.
constexpr int kPlayButton = 1290;

TEST_F(TimerSoundPreviewTest, PlayTogglesToStopAndBack) {
  std::wstring playing, stopped;
  bool openWhilePlaying = false, openAfterStop = true;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    SelectRow(ListOf(page, kSoundList), 0);
    Click(page, kPlayButton);
    playing = Text(page, kPlayButton);
    // While playing, the page's player reports opened as 1.
    openWhilePlaying = timerSheetState.preview.player && timerSheetState.preview.player->opened == 1;
    Click(page, kPlayButton);
    stopped = Text(page, kPlayButton);
    // After stop the player is either gone or no longer open.
    openAfterStop = timerSheetState.preview.player && timerSheetState.preview.player->opened == 1;
  });
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(playing, L"停止");
  EXPECT_TRUE(openWhilePlaying);
  EXPECT_EQ(stopped, L"再生");
  EXPECT_FALSE(openAfterStop);
  EXPECT_EQ(timerSheetState.preview.player, nullptr) << "destroyed with the page";
}

TEST_F(TimerSoundPreviewTest, TheEndOfTheMediumTurnsTheButtonBack) {
  bool backToPlay = false;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    SelectRow(ListOf(page, kSoundList), 1);
    Click(page, kPlayButton);
    EXPECT_EQ(Text(page, kPlayButton), L"停止");
    // Pumps messages with nothing else pressed until the button reads play again, so the change
    // comes from playback ending.
    backToPlay = testing_support::PumpMessagesUntil([&] { return Text(page, kPlayButton) == L"再生"; });
  });
  EXPECT_TRUE(backToPlay);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(TimerSoundPreviewTest, DeletingThePlayingRowStopsThePreview) {
  std::wstring buttonWhilePlaying, button;
  bool openWhilePlaying = false, playerKept = false, open = true;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    SelectRow(ListOf(page, kSoundList), 0);
    Click(page, kPlayButton);
    buttonWhilePlaying = Text(page, kPlayButton);
    // The pointer is kept to check that deleting the row keeps the same player alive instead of
    // making a new one.
    const SoundPlayer* player = timerSheetState.preview.player;
    openWhilePlaying = player && player->opened == 1;
    Click(page, kSoundDeleteButton);
    button = Text(page, kPlayButton);
    playerKept = timerSheetState.preview.player == player && player != nullptr;
    open = player && timerSheetState.preview.player && timerSheetState.preview.player->opened == 1;
  });
  // The preview must have started, or the delete would prove nothing.
  ASSERT_EQ(buttonWhilePlaying, L"停止");
  ASSERT_TRUE(openWhilePlaying);
  EXPECT_TRUE(playerKept) << "the player lives until the page goes";
  EXPECT_EQ(button, L"再生");
  EXPECT_FALSE(open);
}

TEST_F(TimerSoundPreviewTest, AMissingFileIsReportedAndThePageStaysUsable) {
  std::wstring button;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    SelectRow(ListOf(page, kSoundList), 2);
    Click(page, kPlayButton);
    button = Text(page, kPlayButton);
  });
  ASSERT_EQ(CaughtMessageBoxes().size(), 1u);
  // The message names the full missing path after a line break, under the caption エラー, and the
  // button stays on play.
  EXPECT_EQ(CaughtMessageBoxes()[0].text, L"ファイルが存在しません。\n" + temp_.Path(L"gone.wav"));
  EXPECT_EQ(CaughtMessageBoxes()[0].caption, L"エラー");
  EXPECT_EQ(button, L"再生");
}

// The control failing while it plays: the page says so once and turns the
// button back, as the scheduler's page does.
TEST_F(TimerSoundPreviewTest, AFailureWhilePlayingIsReportedOnce) {
  std::wstring playing, after;
  bool reported = false;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kSoundTab);
    SelectRow(ListOf(page, kSoundList), 0);
    Click(page, kPlayButton);
    playing = Text(page, kPlayButton);
    SoundPlayer* player = timerSheetState.preview.player;
    // Without a player or event sink there is nothing to fire, and the playing text then decides
    // the assertions below.
    if (!player || !player->eventSink) return;
    DISPPARAMS none{};
    // Calls the sink's Invoke with the player's error event id directly, as the control would on a
    // failure while playing.
    static_cast<_WMPOCXEvents*>(player->eventSink)
        ->Invoke(DISPID_WMPCOREEVENT_ERROR, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    // Waits for the first report, then pumps on with a condition that never holds so that a second
    // report would also be caught.
    reported = testing_support::PumpMessagesUntil([] { return !CaughtMessageBoxes().empty(); });
    testing_support::PumpMessagesUntil([] { return false; }, 500);
    after = Text(page, kPlayButton);
  });
  ASSERT_EQ(playing, L"停止");
  EXPECT_TRUE(reported);
  ASSERT_EQ(CaughtMessageBoxes().size(), 1u);
  EXPECT_EQ(CaughtMessageBoxes()[0].caption, L"エラー");
  EXPECT_FALSE(CaughtMessageBoxes()[0].text.empty());
  EXPECT_EQ(after, L"再生");
}

// --- Profile page ------------------------------------------------------------------

TEST_F(TimerSettingsSheetTest, ProfilePageDayListsFollowEachOther) {
  timerSettings.advanceDate = 1;
  timerSettings.endDaysAhead = 1;
  timerSettings.resumeDaysAhead = 3;
  int afterEnd = -1, afterResume = -1;
  size_t beepsAfterEnd = 99, beepsAfterResume = 0, beepsAfterLater = 0;
  std::wstring hour;
  testing_support::BeepCounter beeps;
  ASSERT_TRUE(beeps.installed());
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kProfileTab);
    beeps.clear();
    Choose(page, kEndDaysList, 5);  // 5 days while 3 resume days are chosen
    // The end list raised the resume days from 3 to the same 6 days, index 5.
    afterEnd = Selection(page, kResumeDaysList);
    beepsAfterEnd = beeps.beeps().size();
    Choose(page, kResumeDaysList, 1);  // 2 days
    afterResume = Selection(page, kResumeDaysList);
    beepsAfterResume = beeps.beeps().size();
    Choose(page, kResumeDaysList, 7);  // 8 days: after the end days, no beep
    Choose(page, kResumeDaysList, 5);
    beepsAfterLater = beeps.beeps().size();
    SetCheck(page, kMinusDayCheck, true);
    // 45 is beyond the last hour and is shown as 23.
    Type(page, kFromHourEdit, L"45");
    hour = Text(page, kFromHourEdit);
    PressOk(sheet);
  });
  EXPECT_EQ(afterEnd, 5) << "6 days";
  EXPECT_EQ(beepsAfterEnd, 0u) << "the end list moves the resume days silently";
  EXPECT_EQ(afterResume, 5);
  EXPECT_EQ(beepsAfterResume, 1u) << "a resume day before the end day is put back with a beep";
  EXPECT_EQ(beepsAfterLater, 1u);
  EXPECT_EQ(hour, L"23");
  // For the same index 5, end stores 5 and resume stores 6, as asserted here.
  EXPECT_EQ(timerSettings.endDaysAhead, 5);
  EXPECT_EQ(timerSettings.resumeDaysAhead, 6);
  EXPECT_EQ(timerSettings.minusDayInWindow, 1);
  EXPECT_EQ(timerSettings.minusDayFromHour, 23);
}

TEST_F(TimerSettingsSheetTest, ProfilePageOptionsByModeAndResume) {
  const struct {
    int32_t mode;
    bool resume;
    bool dateOption, endList, resumeList;
  } cases[] = {{Time, false, true, true, false},      {Time, true, true, true, true},
               {CpuUsage, false, false, false, false}, {CpuUsage, true, true, false, true},
               {EndNow, false, false, false, false}};
  // Time shows the date option and end list, and the resume list only with a resume; CpuUsage
  // needs a resume for the date option and never enables the end list; EndNow enables none.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << c.resume);
    timer_fakes::ResetTimerSettings();
    timerSettings.mode = c.mode;
    timerSettings.resumeEnabled = c.resume ? 1 : 0;
    timerSettings.advanceDate = 1;
    bool option = false, checked = false, endList = false, resumeList = false;
    RunSheet([&](HWND sheet) {
      HWND page = ShowPage(sheet, kProfileTab);
      option = Enabled(page, kAdvanceDateCheck);
      checked = IsDlgButtonChecked(page, kAdvanceDateCheck) == BST_CHECKED;
      endList = Enabled(page, kEndDaysList);
      resumeList = Enabled(page, kResumeDaysList);
      PressOk(sheet);
    });
    EXPECT_EQ(option, c.dateOption);
    EXPECT_EQ(checked, c.dateOption) << "shown clear where it cannot be used";
    EXPECT_EQ(endList, c.endList);
    EXPECT_EQ(resumeList, c.resumeList);
    // Where the date option is disabled it is stored as 0, though the record had it set.
    EXPECT_EQ(timerSettings.advanceDate, c.dateOption ? 1 : 0);
  }
}

TEST_F(TimerSettingsSheetTest, WithoutTheDateOptionTheDaysAndHoursStayAsTheyWere) {
  timerSettings.advanceDate = 0;
  timerSettings.endDaysAhead = 2;
  timerSettings.resumeDaysAhead = 4;
  timerSettings.minusDayInWindow = 1;
  timerSettings.minusDayFromHour = 3;
  timerSettings.minusDayToHour = 5;
  RunSheet([&](HWND sheet) {
    HWND page = ShowPage(sheet, kProfileTab);
    // Changes to days and hour made while the date option is off are not stored; the no-keep-time
    // check on the same page is.
    Choose(page, kEndDaysList, 7);
    Type(page, kFromHourEdit, L"9");
    SetCheck(page, kNoKeepTimeCheck, true);
    PressOk(sheet);
  });
  EXPECT_EQ(timerSettings.noKeepTime, 1);
  EXPECT_EQ(timerSettings.advanceDate, 0);
  EXPECT_EQ(timerSettings.endDaysAhead, 2);
  EXPECT_EQ(timerSettings.resumeDaysAhead, 4);
  EXPECT_EQ(timerSettings.minusDayInWindow, 1);
  EXPECT_EQ(timerSettings.minusDayFromHour, 3);
  EXPECT_EQ(timerSettings.minusDayToHour, 5);
}

}  // namespace
