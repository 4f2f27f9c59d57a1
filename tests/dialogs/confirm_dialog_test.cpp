/*
 * Tests the settings-confirmation dialog with gtest, first through its plain helpers and then as a
 * live window. SchedulerConfirmContent turns an item, an optional wake item and the profile
 * settings into one or two pages of texts plus a list of applications. ListedApps, DetailTextsFor,
 * AppCellRect and AppCellAt cover the application grid and the detail pane. The fixture puts a
 * fake countdown window in place of the real one: opening the dialog asks it with kMsgAskItems and
 * gets the items back at once through kMsgItemsToShow, so the globals set in SetUp decide what is
 * shown. The tests then send the dialog commands and mouse messages, and read its controls, the
 * exposed ConfirmViewState, the screen and the IconCounter's record of icons.
 */
#include "confirm_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "confirm_view.h"
#include "dpi_scaling.h"
#include "icon_counter.h"
#include "main_window.h"
#include "main_window_state.h"
#include "private_messages.h"
#include "screen.h"
#include "temp_folder.h"
#include "tray_icon.h"
#include "wait.h"

using testing_support::IconAlive;
using testing_support::IconCounter;
using testing_support::PumpMessagesUntil;
using testing_support::PumpPendingMessages;
using testing_support::ScreenImage;
using testing_support::TempFolderTest;

namespace {

// Builds a cleared item with only its time text set, so each test states just the fields it
// checks; listIndex is set to 0 explicitly.
ScheduleItem MakeItem(const wchar_t* timeText) {
  ScheduleItem item;
  ClearScheduleItem(item);
  item.listIndex = 0;
  wcscpy(item.timeText, timeText);
  return item;
}

// Fills one application slot of an item; slot must be below the ten slots the arrays hold, and the
// strings must fit their fixed buffers because wcscpy does no bounds check.
void AddApp(ScheduleItem& item, int slot, const std::wstring& path, const wchar_t* arguments, int delay) {
  wcscpy(item.appPaths[slot], path.c_str());
  wcscpy(item.appArguments[slot], arguments);
  item.appDelays[slot] = delay;
}

// Zeroes the whole settings struct before filling two sounds, two mail addresses and
// bring-to-front at 300 seconds, so every other setting reads as zero.
void FillSettings(ProfileSettings& settings) {
  memset(&settings, 0, sizeof settings);
  settings.sounds.count = 2;
  wcscpy(settings.sounds.paths[0], L"C:\\sounds\\chime.wav");
  wcscpy(settings.sounds.paths[1], L"C:\\sounds\\bell.mp3");
  settings.mail.addressCount = 2;
  wcscpy(settings.mail.addresses[0], L"first@sopora.example");
  wcscpy(settings.mail.addresses[1], L"second@sopora.example");
  settings.general.bringToFront = 1;
  settings.general.bringToFrontSeconds = 300;
}

// soundIndex and mailTo act as 1-based picks with 0 meaning none: soundIndex 2 yields
// sounds.paths[1] and 1 yields paths[0]; mailTo 1 yields addresses[0]. bringToFrontSeconds 300
// shows as five minutes.
TEST(SchedulerConfirmContentTest, PagesFromTheItemAndItsWakeItem) {
  ProfileSettings settings;
  FillSettings(settings);
  ScheduleItem item = MakeItem(L"2026/12/24 23:30");
  item.soundIndex = 2;
  item.soundSeconds = 30;
  item.mailTo = 1;
  item.captureEnabled = 1;
  ScheduleItem wake = MakeItem(L"2026/12/25 07:00");
  wake.soundIndex = 1;
  wake.soundSeconds = 5;
  wake.mailTo = 2;
  AddApp(wake, 0, L"C:\\tools\\a.exe", L"", 0);
  AddApp(wake, 1, L"C:\\tools\\b.exe", L"-x", 15);

  // The second page and the application list come from the wake item, while bringToFront and
  // capture are only checked on the first page.
  ConfirmContent content = SchedulerConfirmContent(item, &wake, settings);
  EXPECT_TRUE(content.hasAfterPage);
  EXPECT_EQ(content.pages[0].dateLine, L"(2026/12/24 23:30)");
  EXPECT_EQ(content.pages[0].soundTiming, L"終了30秒前");
  EXPECT_EQ(content.pages[0].soundPath, L"C:\\sounds\\bell.mp3");
  EXPECT_EQ(content.pages[0].mail, L"first@sopora.example");
  EXPECT_EQ(content.pages[0].capture, L"有効");
  EXPECT_EQ(content.pages[0].bringToFront, L"5分前");
  EXPECT_EQ(content.pages[1].dateLine, L"(2026/12/25 07:00)");
  EXPECT_EQ(content.pages[1].soundTiming, L"復帰5秒後");
  EXPECT_EQ(content.pages[1].soundPath, L"C:\\sounds\\chime.wav");
  EXPECT_EQ(content.pages[1].mail, L"second@sopora.example");
  ASSERT_EQ(content.apps.size(), 2u);
  EXPECT_EQ(content.apps[1].path, L"C:\\tools\\b.exe");
  EXPECT_EQ(content.apps[1].arguments, L"-x");
  EXPECT_EQ(content.apps[1].delay, 15);

  // Nothing configured, no wake item.
  const ScheduleItem bare = MakeItem(L"23:30");
  // Turning bringToFront off here also changes the settings used for the bare item, which is why
  // its bring-to-front text differs from the first case.
  settings.general.bringToFront = 0;
  content = SchedulerConfirmContent(bare, nullptr, settings);
  EXPECT_FALSE(content.hasAfterPage);
  EXPECT_EQ(content.pages[0].dateLine, L"(23:30)");
  EXPECT_EQ(content.pages[0].soundTiming, L"なし");
  EXPECT_EQ(content.pages[0].soundPath, L"");
  EXPECT_EQ(content.pages[0].mail, L"なし");
  EXPECT_EQ(content.pages[0].capture, L"無効");
  EXPECT_EQ(content.pages[0].bringToFront, L"無効");
  EXPECT_TRUE(content.apps.empty());
}

// Covers the application list limits, the detail texts and the two-row icon grid, all without
// creating a window.
TEST(ConfirmViewTest, ApplicationsCellsAndDetails) {
  wchar_t paths[10][260] = {};
  wchar_t arguments[10][256] = {};
  int32_t delays[10];
  for (int i = 0; i < 10; ++i) {
    _snwprintf(paths[i], 260, L"C:\\app%d.exe", i);
    delays[i] = i * 10;
  }
  // All ten delays are 0 or more here, so the list stops only at the array size of ten.
  EXPECT_EQ(ListedApps(paths, arguments, delays).size(), 10u) << "at most ten";
  // A delay of -1 marks slot 3 empty, so ListedApps stops there and keeps slots 0 to 2, even
  // though later slots are filled.
  delays[3] = -1;
  const std::vector<ConfirmApp> apps = ListedApps(paths, arguments, delays);
  ASSERT_EQ(apps.size(), 3u) << "the list ends at the first empty slot";
  EXPECT_EQ(apps[2].path, L"C:\\app2.exe");

  // Slot 2 has empty arguments and delay 2*10 = 20, which gives the "none" argument text and a
  // timing of 20 seconds after resume.
  const AppDetailTexts none = DetailTextsFor(apps[2]);
  EXPECT_EQ(none.arguments, L"なし");
  EXPECT_EQ(none.timing, L"復帰してから20秒後に起動");
  EXPECT_EQ(DetailTextsFor(ConfirmApp{L"C:\\x.exe", L"/s", 0}).arguments, L"/s");

  // The two row tops fed to AppCellRect. The cases below show five 41-pixel cells per row starting
  // at x 6: index 4 sits at 6 + 4*41 = 170 in row 0, and index 6 at 6 + 41 = 47 in row 1.
  const int rows[2] = {208, 249};
  const struct {
    int index, x, y;
  } cells[] = {{0, 6, 208}, {4, 170, 208}, {5, 6, 249}, {6, 47, 249}, {9, 170, 249}};
  RECT all[10];
  // Each rect is computed on its own from the index and the row tops; the results are then scaled
  // by ScaleX/ScaleY as the expectations show.
  for (int i = 0; i < 10; ++i) all[i] = AppCellRect(i, rows);
  for (const auto& c : cells) {
    const RECT r = all[c.index];
    EXPECT_EQ(r.left, ScaleX(c.x)) << c.index;
    EXPECT_EQ(r.top, ScaleY(c.y)) << c.index;
    EXPECT_EQ(r.right, ScaleX(c.x + 41)) << c.index;
    EXPECT_EQ(r.bottom, ScaleY(c.y + 41)) << c.index;
    // A point two pixels inside a cell must map back to that cell's index.
    EXPECT_EQ(AppCellAt(all, 10, POINT{r.left + 2, r.top + 2}), c.index);
  }
  // x 3 lies left of the first cell at 6, so no cell is hit and AppCellAt returns -1.
  EXPECT_EQ(AppCellAt(all, 10, POINT{ScaleX(3), ScaleY(220)}), -1);
  // The count argument limits the search: cell 8 exists in the array but is past the first seven,
  // so it is not found.
  EXPECT_EQ(AppCellAt(all, 7, POINT{all[8].left + 2, all[8].top + 2}), -1) << "past the listed ones";
}

// Stands in for the countdown dialog: answers "which items" as it does, or
// not at all.
ScheduleItem currentItem;
// These globals are shared between the tests and FakeCountdownProc; SetUp resets them before each
// test, and asked counts how often the dialog requested items.
ScheduleItem wakeItem;
bool hasWakeItem;
bool answers;
int asked;
// On kMsgAskItems, lParam is the asking window. When answers is true the proc replies at once by
// SendMessage with the addresses of the globals, passing 0 for the wake item when hasWakeItem is
// false, so the dialog receives its items before the ask returns.
LRESULT CALLBACK FakeCountdownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgAskItems) {
    ++asked;
    if (answers)
      SendMessageW(reinterpret_cast<HWND>(lParam), kMsgItemsToShow, reinterpret_cast<WPARAM>(&currentItem),
                   hasWakeItem ? reinterpret_cast<LPARAM>(&wakeItem) : 0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// EnumThreadWindows callback: counts top-level windows of the thread that own both child ids 1900
// and 1914, which only a confirm dialog has here; it returns TRUE so enumeration continues.
BOOL CALLBACK CountConfirmDialogs(HWND window, LPARAM count) {
  if (GetDlgItem(window, 1900) && GetDlgItem(window, 1914)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}
// Counts open confirm dialogs on this thread, so the tests can tell that a failed or repeated open
// left no extra window behind.
int ConfirmDialogsOfThread() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountConfirmDialogs, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Fixture that gives each test a temp folder, a registered fake countdown window, filled settings
// and a wake item with seven applications.
class ConfirmDialogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The static lambda registers the window class once per process; later SetUp calls reuse the
    // atom, since registering the same class twice would fail.
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = FakeCountdownProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"FakeCountdownForConfirm";
      return RegisterClassW(&wc);
    }();
    ASSERT_NE(atom, 0);
    // A fixed 1280-wide work area lets the tests predict where the dialog is centred.
    workArea = RECT{0, 0, 1280, 800};
    FillSettings(profileSettings);
    // The confirm code finds this window through the countdownDialog global; it is created fresh
    // for each test and destroyed in TearDown.
    countdownDialog = CreateWindowExW(0, L"FakeCountdownForConfirm", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    answers = true;
    asked = 0;
    hasWakeItem = true;
    currentItem = MakeItem(L"2026/12/24 23:30");
    currentItem.soundIndex = 1;
    currentItem.soundSeconds = 20;
    currentItem.mailTo = 2;
    currentItem.captureEnabled = 1;
    wakeItem = MakeItem(L"2026/12/25 06:45");
    // Seven applications, the fourth one's file missing.
    // Files of the test's own: a program (this test's copy) and a text file.
    ASSERT_TRUE(testing_support::WriteBytes(temp_.Path(L"notes.txt"), "x"));
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_TRUE(CopyFileW(self, temp_.Path(L"tool.exe").c_str(), FALSE));
    // Existing files get shell icons; missing.exe at slot 3 does not exist, which forces the
    // fallback icon for that cell.
    const std::wstring files[] = {temp_.Path(L"tool.exe"), temp_.Path(L"notes.txt"), temp_.Path(L"tool.exe"),
                                  temp_.Path(L"missing.exe"), temp_.Path(L"tool.exe"), temp_.Path(L"notes.txt"),
                                  temp_.Path(L"tool.exe")};
    // Slot 1 alone gets arguments; delays run 10, 20 ... 70, so slot i has a timing of 10*(i+1)
    // seconds.
    for (int i = 0; i < 7; ++i) AddApp(wakeItem, i, files[i], i == 1 ? L"--fast" : L"", 10 * (i + 1));
  }
  // Closes the confirm dialog first if it is still open, then the countdown window, then pumps so
  // pending destroy messages run before the temp folder is removed.
  void TearDown() override {
    if (confirmDialog && IsWindow(confirmDialog)) DestroyWindow(confirmDialog);
    DestroyWindow(countdownDialog);
    countdownDialog = nullptr;
    PumpPendingMessages();
    TempFolderTest::TearDown();
  }
  IconCounter icons_;
  // Reads up to 299 characters of a control's text; a missing control gives an empty string
  // because the buffer starts zeroed.
  static std::wstring Text(HWND window, int id) {
    wchar_t text[300] = {};
    GetDlgItemTextW(window, id, text, 300);
    return text;
  }
  // Checks only the child's own visible state, which also needs the dialog itself to be visible.
  static bool Visible(int id) { return IsWindowVisible(GetDlgItem(confirmDialog, id)) != FALSE; }
  static void Click(int id) {
    SendMessageW(confirmDialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(confirmDialog, id)));
  }
  // Sends a mouse move in dialog client coordinates straight to the dialog, so hover logic runs at
  // once without a real pointer.
  static void MoveTo(POINT p) { SendMessageW(confirmDialog, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }
  // Returns null when no dialog is open or when it has no detail pane, as with no wake item.
  static HWND DetailPane() {
    const ConfirmViewState* state = OpenConfirmViewState();
    return state ? state->detailPane : nullptr;
  }
  // Pixels of one icon cell on the screen that are not the dialog's face colour;
  // the display takes the dialog's painting a while after it was done.
  static int PaintedPixelsOfCell(int index) {
    const ConfirmViewState* state = OpenConfirmViewState();
    RECT cell = state->cells[index];
    MapWindowPoints(confirmDialog, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    const ScreenImage image(cell);
    return image.area() - image.CountOf(GetSysColor(COLOR_BTNFACE));
  }
  // Making the dialog topmost and redrawing it with its children at once keeps other windows from
  // covering the pixels that the screen checks read.
  static void ShowOnTop() {
    SetWindowPos(confirmDialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(confirmDialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpPendingMessages();
  }
};

// Goes through the main command path, as the tray menu does, and checks one ask, pointer
// hand-over, size, position, texts and fonts of the first page.
TEST_F(ConfirmDialogTest, BeforeTheEndShowsTheCurrentItem) {
  HandleMainCommand(nullptr, kCmdConfirm);
  ASSERT_NE(confirmDialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(confirmDialog));
  EXPECT_EQ(GetWindow(confirmDialog, GW_OWNER), nullptr);
  EXPECT_EQ(asked, 1);
  // The dialog keeps the addresses handed over by the fake, so it compares pointers, not contents.
  EXPECT_EQ(confirmItem, &currentItem);
  EXPECT_EQ(confirmWakeItem, &wakeItem);
  wchar_t caption[40];
  GetWindowTextW(confirmDialog, caption, 40);
  EXPECT_STREQ(caption, L"設定情報の確認");
  RECT r;
  GetWindowRect(confirmDialog, &r);
  EXPECT_EQ(r.right - r.left, ScaleX(346));
  EXPECT_EQ(r.bottom - r.top, ScaleY(401));
  // Centred horizontally in the 1280-wide work area set in SetUp.
  EXPECT_EQ(r.left, (1280 - ScaleX(346)) / 2);
  RECT button;
  GetWindowRect(GetDlgItem(confirmDialog, IDOK), &button);
  MapWindowPoints(nullptr, confirmDialog, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, ScaleX(123));
  EXPECT_EQ(button.top, ScaleY(322));
  EXPECT_EQ(Text(confirmDialog, IDOK), L"閉じる");

  // The first page's radio is checked, and the second is enabled only because a wake item exists.
  EXPECT_EQ(IsDlgButtonChecked(confirmDialog, 1900), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(confirmDialog, 1901)));
  const struct {
    int id;
    const wchar_t* text;
  } texts[] = {{1913, L"(2026/12/24 23:30)"}, {1910, L"終了20秒前"}, {1903, L"C:\\sounds\\chime.wav"},
               {1905, L"second@sopora.example"}, {1911, L"有効"}, {1912, L"5分前"},
               {1902, L"再生するサウンド"}, {1904, L"メール送信先"}, {1906, L"その他"},
               {1907, L"デスクトップキャプチャー"}, {1908, L"終了○○秒前にタイマー画面を最前面に表示"}};
  for (const auto& t : texts) EXPECT_EQ(Text(confirmDialog, t.id), t.text) << t.id;
  for (int id : {1906, 1907, 1908, 1911, 1912}) EXPECT_TRUE(Visible(id)) << id;
  EXPECT_FALSE(Visible(1909));
  EXPECT_FALSE(Visible(1914));
  // Labels share one font and values use another, checked by comparing the font handles.
  EXPECT_EQ(SendDlgItemMessageW(confirmDialog, 1902, WM_GETFONT, 0, 0),
            SendDlgItemMessageW(confirmDialog, 1906, WM_GETFONT, 0, 0));
  EXPECT_NE(SendDlgItemMessageW(confirmDialog, 1902, WM_GETFONT, 0, 0),
            SendDlgItemMessageW(confirmDialog, 1903, WM_GETFONT, 0, 0))
      << "labels bold, values normal";

  // The pane exists hidden; the icons are taken but only drawn on the other page.
  ASSERT_NE(DetailPane(), nullptr);
  EXPECT_FALSE(IsWindowVisible(DetailPane()));
  ShowOnTop();
  // The second row lies below the page's texts.
  PumpMessagesUntil([] { return PaintedPixelsOfCell(6) == 0; });
  EXPECT_EQ(PaintedPixelsOfCell(6), 0);
}

// Turns capture and bring-to-front off to check their disabled texts, then switches to the second
// page and checks the wake item's texts, the application grid and the icons.
TEST_F(ConfirmDialogTest, AfterTheResumeShowsTheWakeItemAndItsApplications) {
  wakeItem.soundIndex = 2;
  wakeItem.soundSeconds = 7;
  currentItem.captureEnabled = 0;
  profileSettings.general.bringToFront = 0;
  ASSERT_NE(OpenConfirmDialog(), nullptr);
  EXPECT_EQ(Text(confirmDialog, 1911), L"無効");
  EXPECT_EQ(Text(confirmDialog, 1912), L"無効");
  // Clicking the second radio sets showingAfter, refills the shared controls from the wake item,
  // hides the first-page-only rows and shows the applications label.
  Click(1901);
  const ConfirmViewState* state = OpenConfirmViewState();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->showingAfter);
  EXPECT_EQ(Text(confirmDialog, 1913), L"(2026/12/25 06:45)");
  EXPECT_EQ(Text(confirmDialog, 1910), L"復帰7秒後");
  EXPECT_EQ(Text(confirmDialog, 1903), L"C:\\sounds\\bell.mp3");
  EXPECT_EQ(Text(confirmDialog, 1905), L"なし");
  for (int id : {1906, 1907, 1908, 1911, 1912}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_TRUE(Visible(1909));
  EXPECT_EQ(Text(confirmDialog, 1909), L"起動するアプリ");
  EXPECT_FALSE(Visible(1914)) << "there are applications";

  // Seven cells in two rows; the missing file has the fallback icon, the
  // others the shell's.
  ASSERT_EQ(state->iconCount, 7);
  // Cells 0 to 4 make the first row and 5 and 6 the second, matching the five-per-row grid checked
  // earlier.
  EXPECT_EQ(state->cells[4].top, ScaleY(208));
  EXPECT_EQ(state->cells[5].top, ScaleY(249));
  EXPECT_EQ(state->cells[6].left, ScaleX(47));
  ASSERT_NE(state->fallbackIcon, nullptr);
  // The missing file's cell uses the shared fallback icon and is not marked as a shell icon, so it
  // must not be destroyed as one.
  EXPECT_EQ(state->icons[3], state->fallbackIcon);
  EXPECT_FALSE(state->shellIcons[3]);
  for (int i : {0, 1, 2, 4, 5, 6}) {
    EXPECT_TRUE(state->shellIcons[i]) << i;
    EXPECT_NE(state->icons[i], state->fallbackIcon) << i;
  }
  // Six shell icons are taken, one for each existing file; the fallback is not counted among them.
  EXPECT_EQ(icons_.taken().size(), 6u);
  ShowOnTop();
  // The screen shows the painting only after a while, so this waits until every cell has more than
  // 40 non-background pixels.
  PumpMessagesUntil([] {
    for (int i = 0; i < 7; ++i)
      if (PaintedPixelsOfCell(i) <= 40) return false;
    return true;
  });
  for (int i = 0; i < 7; ++i) EXPECT_GT(PaintedPixelsOfCell(i), 40) << "icon " << i << " drawn";

  // Back to the first page.
  Click(1900);
  EXPECT_FALSE(state->showingAfter);
  EXPECT_EQ(Text(confirmDialog, 1913), L"(2026/12/24 23:30)");
  EXPECT_EQ(Text(confirmDialog, 1910), L"終了20秒前");
  EXPECT_TRUE(Visible(1906));
  EXPECT_FALSE(Visible(1909));
  ShowOnTop();
  // Cell 5, in the second row, must return to plain background once the first page is painted
  // again.
  PumpMessagesUntil([] { return PaintedPixelsOfCell(5) == 0; });
  EXPECT_EQ(PaintedPixelsOfCell(5), 0);
}

// Checks the detail pane's layout and labels, and that hovering a cell fills it from that
// application, hides it off the cells, and hides it when the pointer leaves.
TEST_F(ConfirmDialogTest, PointingAtAnIconShowsItsDetails) {
  ASSERT_NE(OpenConfirmDialog(), nullptr);
  const ConfirmViewState* state = OpenConfirmViewState();
  HWND pane = DetailPane();
  ASSERT_NE(pane, nullptr);
  const POINT inFirst{state->cells[1].left + 5, state->cells[1].top + 5};
  MoveTo(inFirst);
  // On the first page a move over a cell's position does not show the pane.
  EXPECT_FALSE(IsWindowVisible(pane)) << "not on the first page";
  Click(1901);

  RECT paneRect;
  GetWindowRect(pane, &paneRect);
  MapWindowPoints(nullptr, confirmDialog, reinterpret_cast<POINT*>(&paneRect), 2);
  EXPECT_EQ(paneRect.left, ScaleX(8));
  EXPECT_EQ(paneRect.top, ScaleY(10));
  EXPECT_EQ(paneRect.right - paneRect.left, ScaleX(326));
  EXPECT_EQ(paneRect.bottom - paneRect.top, ScaleY(180));
  RECT timing;
  GetWindowRect(GetDlgItem(pane, 2015), &timing);
  MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&timing), 2);
  EXPECT_EQ(timing.top, ScaleY(138));
  EXPECT_EQ(timing.right - timing.left, ScaleX(161));
  EXPECT_EQ(Text(pane, 2010), L"アプリの場所");
  EXPECT_EQ(Text(pane, 2012), L"コマンドライン");
  EXPECT_EQ(Text(pane, 2014), L"タイミング");

  // Cell 1 is notes.txt with "--fast" and delay 20, which gives these three texts.
  MoveTo(inFirst);
  EXPECT_TRUE(IsWindowVisible(pane));
  EXPECT_EQ(state->hoveredApp, 1);
  EXPECT_EQ(Text(pane, 2011), temp_.Path(L"notes.txt"));
  EXPECT_EQ(Text(pane, 2013), L"--fast");
  EXPECT_EQ(Text(pane, 2015), L"復帰してから20秒後に起動");
  // It lies over the page's texts, not under them.
  RECT sound;
  GetWindowRect(GetDlgItem(confirmDialog, 1903), &sound);
  MapWindowPoints(nullptr, confirmDialog, reinterpret_cast<POINT*>(&sound), 2);
  // The pane covers the sound text, so the visible child at that point is the pane.
  EXPECT_EQ(ChildWindowFromPointEx(confirmDialog, POINT{sound.left + 4, sound.top + 4}, CWP_SKIPINVISIBLE), pane);

  // The missing file's cell, in the first row, and one of the second row.
  MoveTo(POINT{state->cells[3].left + 20, state->cells[3].top + 20});
  EXPECT_EQ(state->hoveredApp, 3);
  EXPECT_EQ(Text(pane, 2011), temp_.Path(L"missing.exe"));
  EXPECT_EQ(Text(pane, 2013), L"なし");
  EXPECT_EQ(Text(pane, 2015), L"復帰してから40秒後に起動");
  MoveTo(POINT{state->cells[6].right - 2, state->cells[6].bottom - 2});
  EXPECT_EQ(state->hoveredApp, 6);
  EXPECT_EQ(Text(pane, 2015), L"復帰してから70秒後に起動");

  // Within one cell the details are filled once.
  SetDlgItemTextW(pane, 2015, L"kept");
  MoveTo(POINT{state->cells[6].left + 3, state->cells[6].top + 3});
  EXPECT_EQ(Text(pane, 2015), L"kept");

  // A point over no cell hides the pane.
  MoveTo(POINT{ScaleX(300), ScaleY(260)});
  EXPECT_FALSE(IsWindowVisible(pane));
  EXPECT_EQ(state->hoveredApp, -1);

  // So does the pointer leaving the dialog from over an icon.
  MoveTo(inFirst);
  EXPECT_TRUE(IsWindowVisible(pane));
  // WM_MOUSELEAVE clears the hover as well as hiding the pane.
  SendMessageW(confirmDialog, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(pane));
  EXPECT_EQ(state->hoveredApp, -1);
}

// With no wake item the second radio is disabled, no detail pane or child dialog is created, and
// no shell icons are taken.
TEST_F(ConfirmDialogTest, WithoutAWakeItemOnlyTheFirstPageExists) {
  hasWakeItem = false;
  ASSERT_NE(OpenConfirmDialog(), nullptr);
  EXPECT_EQ(confirmWakeItem, nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(confirmDialog, 1901)));
  EXPECT_EQ(DetailPane(), nullptr);
  // 32770 is the dialog class atom, so this finds any child dialog inside the confirm dialog.
  EXPECT_EQ(FindWindowExW(confirmDialog, nullptr, MAKEINTATOM(32770), nullptr), nullptr) << "no child dialog";
  EXPECT_EQ(OpenConfirmViewState()->iconCount, 0);
  EXPECT_TRUE(icons_.taken().empty());
  EXPECT_EQ(Text(confirmDialog, 1910), L"終了20秒前");
}

// Every delay -1 empties the list at slot 0, so the second page shows the applications label with
// the none text and no cells.
TEST_F(ConfirmDialogTest, AWakeItemWithoutApplicationsSaysNone) {
  for (int i = 0; i < 10; ++i) wakeItem.appDelays[i] = -1;
  ASSERT_NE(OpenConfirmDialog(), nullptr);
  Click(1901);
  EXPECT_TRUE(Visible(1909));
  EXPECT_TRUE(Visible(1914));
  EXPECT_EQ(Text(confirmDialog, 1914), L"なし");
  EXPECT_EQ(OpenConfirmViewState()->iconCount, 0);
}

// Covers the paths that must open nothing: no countdown window, and a countdown that does not
// answer the ask.
TEST_F(ConfirmDialogTest, NoCountdownNoDialog) {
  // The countdown has ended: the tray command and a direct call open nothing.
  DestroyWindow(countdownDialog);
  HandleMainCommand(nullptr, kCmdConfirm);
  EXPECT_EQ(confirmDialog, nullptr);
  EXPECT_EQ(OpenConfirmDialog(), nullptr);
  EXPECT_EQ(ConfirmDialogsOfThread(), 0);
  EXPECT_EQ(OpenConfirmViewState(), nullptr);

  // A countdown window that gives no items: nothing shown, nothing read.
  countdownDialog = CreateWindowExW(0, L"FakeCountdownForConfirm", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  answers = false;
  // confirmItem is set to a non-null value here to show that the failed open resets it to null,
  // not leaving an old value.
  confirmItem = &currentItem;
  EXPECT_EQ(OpenConfirmDialog(), nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(confirmItem, nullptr) << "the pointers start null";
  EXPECT_EQ(confirmDialog, nullptr);
  EXPECT_EQ(ConfirmDialogsOfThread(), 0);
  // The attempt loads a fallback icon before finding no items and destroys it again, so nothing
  // leaks even though no dialog appears.
  EXPECT_EQ(icons_.destroyed().size(), 1u) << "the fallback icon of the attempt";

  // The tray item is greyed while no countdown runs.
  TrayMenuState tray{};
  tray.countWindowCreated = true;
  for (bool running : {false, true}) {
    tray.countdownRunning = running;
    HMENU menu = LoadTrayMenu(GetModuleHandleW(nullptr), tray);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((GetMenuState(menu, kCmdConfirm, MF_BYCOMMAND) & MF_GRAYED) != 0, !running);
    DestroyMenu(menu);
  }
}

// Opens and closes the dialog three times, each time on the second page and each time in a
// different way, and checks that every icon is destroyed exactly once.
TEST_F(ConfirmDialogTest, RepeatedOpeningsLeaveNoIcon) {
  std::vector<HICON> fallbacks;
  for (int round = 0; round < 3; ++round) {
    ASSERT_NE(OpenConfirmDialog(), nullptr) << round;
    fallbacks.push_back(OpenConfirmViewState()->fallbackIcon);
    Click(1901);
    // Closed by its button, by Cancel, by the close box.
    const UINT how[] = {IDOK, IDCANCEL, 0};
    // IDOK and IDCANCEL arrive as commands; the third round uses WM_CLOSE as the close box would.
    // Each way must clear confirmDialog and the view state.
    if (how[round]) SendMessageW(confirmDialog, WM_COMMAND, how[round], 0);
    else SendMessageW(confirmDialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(confirmDialog, nullptr) << round;
    EXPECT_EQ(OpenConfirmViewState(), nullptr);
  }
  // Three rounds times six shell icons gives 18 taken icons.
  ASSERT_EQ(icons_.taken().size(), 18u);
  for (HICON icon : icons_.taken()) {
    EXPECT_EQ(icons_.destroyed().count(icon), 1u);
    EXPECT_FALSE(IconAlive(icon));
  }
  for (HICON icon : fallbacks) {
    EXPECT_EQ(icons_.destroyed().count(icon), 1u);
    EXPECT_FALSE(IconAlive(icon));
  }
  // Each taken icon and each round's fallback was destroyed once, and the set holds no other
  // handles, so no icon was destroyed twice.
  EXPECT_EQ(icons_.destroyed().size(), icons_.taken().size() + fallbacks.size()) << "nothing destroyed twice";
}

// Escape is tested through IsDialogMessageW, the path the message loop uses, rather than by
// sending IDCANCEL directly.
TEST_F(ConfirmDialogTest, EscapeClosesIt) {
  ASSERT_NE(OpenConfirmDialog(), nullptr);
  HWND dialog = confirmDialog;
  SetForegroundWindow(dialog);
  SetFocus(GetDlgItem(dialog, IDOK));
  // What the message loop gives the dialog manager for the key.
  MSG escape{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0x00010001, GetTickCount(), {}};
  ASSERT_NE(escape.hwnd, nullptr);
  EXPECT_TRUE(IsDialogMessageW(dialog, &escape));
  // Destruction may take several posted messages, so this pumps until the window is gone.
  EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(confirmDialog, nullptr);
}

// A second open raises the existing dialog instead of making another, asking no items again;
// destroying it clears confirmDialog; the abort command closes it too.
TEST_F(ConfirmDialogTest, OneAtATime) {
  HandleMainCommand(nullptr, kCmdConfirm);
  HWND first = confirmDialog;
  ASSERT_NE(first, nullptr);
  HandleMainCommand(nullptr, kCmdConfirm);
  EXPECT_EQ(confirmDialog, first);
  EXPECT_EQ(OpenConfirmDialog(), first);
  EXPECT_EQ(ConfirmDialogsOfThread(), 1);
  EXPECT_EQ(asked, 1) << "the open one is raised, not filled again";

  // The countdown dialog closes it at the zero time; the handle goes with it.
  DestroyWindow(confirmDialog);
  EXPECT_EQ(confirmDialog, nullptr);
  HandleMainCommand(nullptr, kCmdConfirm);
  EXPECT_NE(confirmDialog, nullptr);
  EXPECT_EQ(asked, 2);
  // "中断" closes it with the run.
  HWND second = confirmDialog;
  // The abort command closes an open confirm dialog along with the run, and the handle is cleared.
  HandleMainCommand(nullptr, kCmdAbort);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(confirmDialog, nullptr);
}

}  // namespace
