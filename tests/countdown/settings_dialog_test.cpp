/*
 * Drives the countdown's settings dialog through real Win32 messages and checks what it shows,
 * what it accepts and what it refuses. Each fixture test gets a fresh main window from
 * TimerCreateMainWindow, with the clock, power, timer, side-action and sampler fakes installed and
 * the program paths pointed at a temporary folder. The helpers send the dialog the same WM_COMMAND
 * notifications a user's picks and clicks would. Refusals and questions are read back from the
 * caught message boxes. Menus, sheets and editors are answered from a ModalDriver callback while
 * the code under test runs its own modal loop. The plain TESTs call the start check and time
 * helpers directly on a TimerSettings copy.
 */
#include "settings_dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appearance.h"
#include "count_window.h"
#include "countdown_state.h"
#include "dpi_scaling.h"
#include "message_box_catcher.h"
#include "modal_driver.h"
#include "quick_menus.h"
#include "screen.h"
#include "shared/ui_setup.h"
#include "shared/program_paths.h"
#include "start_countdown.h"
#include "temp_folder.h"
#include "timer_fakes.h"
#include "timer_main_window.h"
#include "timer_profile.h"
#include "timer_profile_dialog.h"
#include "wait.h"

using namespace countdown_fakes;
using testing_support::CaughtMessageBoxes;
using testing_support::ClearCaughtMessageBoxes;
using testing_support::SetMessageBoxAnswer;

namespace {

// The fake now that every fixture test starts at; the end and resume date pickers are expected to
// have the start of this day (the 10th, 00:00) as their minimum.
const SYSTEMTIME kOpened = MakeTime(2026, 12, 10, 10, 0, 0);

// Owns the GDI+ session for the whole suite and one main window with its settings dialog per test;
// window_ and dialog_ copy the globals mainWindow and settingsDialog right after creation.
class TimerSettingsDialogTest : public testing_support::TempFolderTest {
 protected:
  // Runs once before any test: GDI+ is started before any window can draw its images, and the
  // class name and title globals are written before the window classes are registered.
  static void SetUpTestSuite() {
    const Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
    wcscpy(timerClassName, L"SOPORA");
    wcscpy(timerWindowTitle, L"sopora");
    TimerRegisterWindowClasses(GetModuleHandleW(nullptr));
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(gdiplusToken_); }

  // Settings are zeroed and countWindowCreated is reset before the fakes go in, and the fake now
  // is set before the window is made, so the pickers' minimums come from kOpened.
  void SetUp() override {
    TempFolderTest::SetUp();
    std::memset(&timerSettings, 0, sizeof timerSettings);
    countWindowCreated = 0;
    InstallClock();
    InstallPower();
    InstallTimers();
    timer_fakes::InstallSideActions();
    timer_fakes::InstallSampler();
    SetNow(kOpened);
    // Paths point at this test's temporary folder, so ini and profile files written by a test land
    // there and go with it.
    SetProgramPaths(temp_.path().c_str(), L"Sopora");
    // A failed test may leave the skin form set; the window loads its images.
    appearance.form = Normal;
    // Creation must report 1; a failed ASSERT ends SetUp early, the body is skipped, and TearDown
    // then sees window_ still null.
    ASSERT_EQ(TimerCreateMainWindow(GetModuleHandleW(nullptr), SW_SHOWNORMAL), 1);
    window_ = mainWindow;
    dialog_ = settingsDialog;
    ASSERT_NE(dialog_, nullptr);
    // Reset again after creation so every test body begins in the Normal form.
    appearance.form = Normal;
  }
  // The abort command goes first so a running countdown stops before the window is destroyed;
  // IsWindow is checked because several tests end the program themselves.
  void TearDown() override {
    if (window_ && IsWindow(window_)) {
      SendMessageW(window_, WM_COMMAND, kCmdAbort, 0);
      DestroyWindow(window_);
    }
    // Removes any WM_QUIT a destroyed window posted, so it cannot end the message loop of a later
    // test.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // mainWindow is cleared by hand, then the fakes come out in the reverse order of their
    // installation.
    mainWindow = nullptr;
    timer_fakes::RemoveSampler();
    timer_fakes::RemoveSideActions();
    RemoveTimers();
    RemovePower();
    RemoveClock();
    TempFolderTest::TearDown();
  }

  HWND Control(int id) const { return GetDlgItem(dialog_, id); }
  // CB_SETCURSEL sends no notification of its own, so CBN_SELCHANGE is sent to the dialog
  // afterwards, as the combo does on a user's pick.
  void Select(int comboId, int index) {
    SendMessageW(Control(comboId), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Control(comboId)));
  }
  // The notification goes straight to the dialog's WM_COMMAND handler, so it arrives whether or
  // not the button is enabled or visible.
  void Click(int id) {
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Control(id)));
  }
  // The check state is set before the click so the handler reads the new state, as a real click
  // toggles the box before it notifies.
  void SetResume(bool on) {
    CheckDlgButton(dialog_, kResumeCheckId, on ? BST_CHECKED : BST_UNCHECKED);
    Click(kResumeCheckId);
  }
  // A failed ASSERT in this void helper only leaves the helper; the control id is streamed so the
  // failing picker is named.
  void SetPicker(int id, const SYSTEMTIME& t) {
    SYSTEMTIME value = t;
    ASSERT_TRUE(DateTime_SetSystemtime(Control(id), GDT_VALID, &value)) << id;
  }
  SYSTEMTIME Picker(int id) const {
    SYSTEMTIME t{};
    DateTime_GetSystemtime(Control(id), &t);
    return t;
  }
  // The same value goes into both the date and the time picker, each of which shows one part of
  // it.
  void SetEnd(const SYSTEMTIME& t) {
    SetPicker(kEndDatePickerId, t);
    SetPicker(kEndTimePickerId, t);
  }
  void SetResumeTime(const SYSTEMTIME& t) {
    SetPicker(kResumeDatePickerId, t);
    SetPicker(kResumeTimePickerId, t);
  }
  // Reads at most 63 characters; longer text comes back cut.
  std::wstring Text(int id) const {
    wchar_t text[64] = L"";
    GetDlgItemTextW(dialog_, id, text, 64);
    return text;
  }
  // Gives a control's rectangle in dialog client coordinates, so positions can be compared before
  // and after a layout change.
  RECT Place(int id) const {
    RECT r;
    GetWindowRect(Control(id), &r);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // A countdown counts as running whenever the global countDialog is set.
  bool Started() const { return countDialog != nullptr; }
  // Ends a countdown the way the tray's "中断" does.
  void Abort() { SendMessageW(window_, WM_COMMAND, kCmdAbort, 0); }

  static ULONG_PTR gdiplusToken_;
  HWND window_ = nullptr;
  HWND dialog_ = nullptr;
};
ULONG_PTR TimerSettingsDialogTest::gdiplusToken_;

TEST_F(TimerSettingsDialogTest, OpensWithTheDefaults) {
  EXPECT_EQ(Text(kModeComboId), L"時刻");
  EXPECT_EQ(Text(kActionComboId), L"シャットダウン");
  EXPECT_EQ(Text(kCpuSecondsComboId), L"3");
  EXPECT_EQ(Text(kCpuPercentComboId), L"2");
  EXPECT_EQ(SendMessageW(Control(kActionComboId), CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessageW(Control(kModeComboId), CB_GETCOUNT, 0, 0), 3);
  for (int id : {kResumeCheckId, kResumeLabelId, kResumeDatePickerId, kResumeTimePickerId})
    EXPECT_FALSE(IsWindowEnabled(Control(id))) << id;
  SYSTEMTIME range[2] = {};
  // GDTR_MIN in the returned flags means a minimum is set, and range[0] holds it.
  ASSERT_TRUE(DateTime_GetRange(Control(kEndDatePickerId), range) & GDTR_MIN);
  EXPECT_EQ(range[0].wDay, 10);
  EXPECT_EQ(range[0].wHour, 0);
  EXPECT_EQ(range[0].wMinute, 0);
  ASSERT_TRUE(DateTime_GetRange(Control(kResumeDatePickerId), range) & GDTR_MIN);
  EXPECT_EQ(range[0].wDay, 10);
  RECT client;
  GetClientRect(window_, &client);
  // The client area is 300 by 281 before DPI scaling, compared through ScaleX and ScaleY.
  EXPECT_EQ(client.right, ScaleX(300));
  EXPECT_EQ(client.bottom, ScaleY(281));
  EXPECT_EQ(Text(kTimerMenuButtonId), L"メニュー");
  // The start button is owner-drawn; its images are checked in TheButtonsAreDrawnWithTheirImages.
  EXPECT_EQ(GetWindowLongW(Control(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST_F(TimerSettingsDialogTest, TheStartChecksWithTheirMessages) {
  // One start attempt: the fake now, the dialog's inputs, and the single message box expected, or
  // none when text is null.
  struct Case {
    const char* name;
    CountdownMode mode;
    PowerAction action;
    SYSTEMTIME now;
    SYSTEMTIME end;
    bool resume;
    SYSTEMTIME resumeAt;
    const wchar_t* seconds;
    const wchar_t* percent;
    const wchar_t* text;  // null: accepted
    const wchar_t* caption;
  };
  // Every case ends at 10:02. Time mode needs the end more than 60 s ahead: from 10:01:00 it is
  // exactly 60 s and refused, from 10:00:59 it is 61 s and passes, and from 10:02:30 it lies 30 s
  // behind. In CPU and end-now modes a resume 19 s ahead is refused and 21 s ahead passes. Percent
  // 0, 100, 101 or empty and seconds 0 or empty are refused under the エラー caption; the other
  // refusals have an empty caption.
  const SYSTEMTIME at1002 = MakeTime(2026, 12, 10, 10, 2);
  const Case cases[] = {
      {"end 60 s ahead", Time, Shutdown, MakeTime(2026, 12, 10, 10, 1, 0), at1002, false, {}, L"", L"",
       kEndTooSoonText, L""},
      {"end 61 s ahead", Time, Shutdown, MakeTime(2026, 12, 10, 10, 0, 59), at1002, false, {}, L"", L"", nullptr, L""},
      {"end in the current minute", Time, Shutdown, MakeTime(2026, 12, 10, 10, 2, 30), at1002, false, {}, L"", L"",
       kEndTooSoonText, L""},
      {"resume at the end", Time, Hibernate, kOpened, at1002, true, at1002, L"", L"", kBadResumeText, L""},
      {"resume a minute after the end", Time, Hibernate, kOpened, at1002, true, MakeTime(2026, 12, 10, 10, 3), L"",
       L"", nullptr, L""},
      {"cpu resume 19 s ahead", CpuUsage, Standby, MakeTime(2026, 12, 10, 10, 0, 41), at1002, true,
       MakeTime(2026, 12, 10, 10, 1), L"3", L"2", kBadResumeText, L""},
      {"cpu resume 21 s ahead", CpuUsage, Standby, MakeTime(2026, 12, 10, 10, 0, 39), at1002, true,
       MakeTime(2026, 12, 10, 10, 1), L"3", L"2", nullptr, L""},
      {"end now resume 19 s ahead", EndNow, Hibernate, MakeTime(2026, 12, 10, 10, 0, 41), at1002, true,
       MakeTime(2026, 12, 10, 10, 1), L"", L"", kBadResumeText, L""},
      {"threshold 0", CpuUsage, Shutdown, kOpened, at1002, false, {}, L"3", L"0", kBadCpuValuesText, L"エラー"},
      {"threshold empty", CpuUsage, Shutdown, kOpened, at1002, false, {}, L"3", L"", kBadCpuValuesText, L"エラー"},
      {"threshold 100", CpuUsage, Shutdown, kOpened, at1002, false, {}, L"3", L"100", kBadCpuValuesText, L"エラー"},
      {"threshold 101", CpuUsage, Shutdown, kOpened, at1002, false, {}, L"3", L"101", kBadCpuValuesText, L"エラー"},
      {"threshold 99", CpuUsage, Shutdown, kOpened, at1002, false, {}, L"10", L"99", nullptr, L""},
      {"seconds 0", CpuUsage, Shutdown, kOpened, at1002, false, {}, L"0", L"2", kBadCpuValuesText, L"エラー"},
      {"seconds empty", CpuUsage, Shutdown, kOpened, at1002, false, {}, L"", L"2", kBadCpuValuesText, L"エラー"},
  };
  // All cases share one dialog, so each sets every input again, and an accepted start is aborted
  // so the next case begins from the settings dialog.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCaughtMessageBoxes();
    SetNow(c.now);
    // Enum values are used as combo indexes, so the combo's item order must follow the enum order.
    Select(kModeComboId, c.mode);
    Select(kActionComboId, c.action);
    SetResume(c.resume);
    SetEnd(c.end);
    // The resume pickers are written only when the resume is on; otherwise they keep the previous
    // case's values.
    if (c.resume) SetResumeTime(c.resumeAt);
    SetDlgItemTextW(dialog_, kCpuSecondsComboId, c.seconds);
    SetDlgItemTextW(dialog_, kCpuPercentComboId, c.percent);
    Click(IDOK);
    const auto boxes = CaughtMessageBoxes();
    if (c.text) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.text);
      EXPECT_EQ(boxes[0].caption, c.caption);
      EXPECT_FALSE(Started());
      EXPECT_TRUE(IsWindowVisible(window_)) << "the dialog stays as it was";
      // The percent text is still as typed, so a refusal rewrote nothing in the dialog.
      EXPECT_EQ(Text(kCpuPercentComboId), c.percent);
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_TRUE(Started());
      // Aborting brings the settings dialog back for the next case.
      Abort();
    }
  }
}

TEST_F(TimerSettingsDialogTest, AValidStartShowsTheCountDialogAndTheCountWindowTogether) {
  Select(kActionComboId, Hibernate);
  SetResume(true);
  SetEnd(MakeTime(2026, 12, 10, 11, 30, 45));
  SetResumeTime(MakeTime(2026, 12, 11, 7, 15, 20));
  Click(IDOK);
  ASSERT_TRUE(Started());
  ASSERT_NE(countWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(countDialog));
  EXPECT_TRUE(IsWindowVisible(countWindow));
  EXPECT_FALSE(IsWindowVisible(window_));
  // paints is counted by the side-action fake.
  EXPECT_GT(timer_fakes::Side().paints, 0) << "the pair was painted";
  RECT back;
  GetWindowRect(countWindow, &back);
  // The count window's outer size is compared in raw pixels, not through ScaleX and ScaleY.
  EXPECT_EQ(back.right - back.left, 121);
  EXPECT_EQ(back.bottom - back.top, 44);
  const SYSTEMTIME& end = timerSettings.endTime;
  // Packs hour, minute and second into one number: 11:30:45 as picked must be stored as 11:30:00,
  // that is 113000; the resume likewise keeps 7:15 and drops its 20 s.
  EXPECT_EQ(end.wHour * 10000 + end.wMinute * 100 + end.wSecond, 113000) << "seconds are dropped";
  EXPECT_EQ(timerSettings.resumeTime.wDay, 11);
  EXPECT_EQ(timerSettings.resumeTime.wMinute, 15);
  EXPECT_EQ(timerSettings.resumeTime.wSecond, 0);
  EXPECT_EQ(timerSettings.action, Hibernate);
}

// A CPU watch started while the skinned form is set must switch appearance to Normal, and the
// typed 5 and 8 are parsed into cpuSeconds and cpuPercent.
TEST_F(TimerSettingsDialogTest, AProcessorWatchWithTheSkinFormUsesTheBuiltInForm) {
  Select(kModeComboId, CpuUsage);
  SetDlgItemTextW(dialog_, kCpuSecondsComboId, L"5");
  SetDlgItemTextW(dialog_, kCpuPercentComboId, L"8");
  appearance.form = Skinned;
  Click(IDOK);
  ASSERT_TRUE(Started());
  EXPECT_EQ(appearance.form, Normal);
  EXPECT_EQ(timerSettings.cpuSeconds, 5);
  EXPECT_EQ(timerSettings.cpuPercent, 8);
}

// First the percent of 100 is refused and the form stays skinned.
TEST_F(TimerSettingsDialogTest, AProcessorWatchLeavesTheSkinFormOnlyOnceItsValuesAreGood) {
  Select(kModeComboId, CpuUsage);
  SetDlgItemTextW(dialog_, kCpuSecondsComboId, L"5");
  SetDlgItemTextW(dialog_, kCpuPercentComboId, L"100");
  appearance.form = Skinned;
  Click(IDOK);
  ASSERT_EQ(CaughtMessageBoxes().size(), 1u);
  EXPECT_EQ(appearance.form, Skinned) << "refused values change nothing";

  // Second, the CPU values are good but the resume is only 19 s ahead: the start is refused yet
  // the form has already become Normal, which places the form change between the CPU check and the
  // resume check.
  ClearCaughtMessageBoxes();
  SetNow(MakeTime(2026, 12, 10, 10, 0, 41));
  Select(kActionComboId, Standby);
  SetResume(true);
  SetResumeTime(MakeTime(2026, 12, 10, 10, 1));
  SetDlgItemTextW(dialog_, kCpuPercentComboId, L"8");
  Click(IDOK);
  const auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kBadResumeText);
  EXPECT_FALSE(Started());
  EXPECT_EQ(appearance.form, Normal) << "the form changes before the resume check";
}

// appsAfterResume is set with Standby and a resume an hour after the end. Of the three app paths
// only a.exe ends up in the question: present.exe exists and after-the-end.exe is not listed.
TEST_F(TimerSettingsDialogTest, MissingFilesAreAskedAboutAndNoStops) {
  TimerSettings& s = timerSettings;
  Select(kActionComboId, Standby);
  SetResume(true);
  SetEnd(MakeTime(2026, 12, 10, 12, 0));
  SetResumeTime(MakeTime(2026, 12, 10, 13, 0));
  s.appsAfterResume = 1;
  s.appDelays[0] = 5;
  s.appDelays[1] = 10;
  wcscpy(s.appPaths[0], L"C:\\nowhere\\a.exe");
  wcscpy(s.appPaths[1], temp_.Path(L"present.exe").c_str());
  // The file is written so this path exists and stays out of the question.
  ASSERT_TRUE(testing_support::WriteBytes(temp_.Path(L"present.exe"), "x"));
  wcscpy(s.appPaths[2], L"C:\\nowhere\\after-the-end.exe");  // past the first empty slot
  // No to the apps question must stop the start before any countdown window is made.
  SetMessageBoxAnswer(IDNO);
  Click(IDOK);
  auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The question puts a blank line before and after the list of paths.
  EXPECT_EQ(boxes[0].text,
            L"アプリ起動で設定されている以下のファイルの存在が確認できませんでした。\n\nC:\\nowhere\\a.exe\n\n続行しますか？");
  EXPECT_EQ(boxes[0].caption, L"");
  EXPECT_FALSE(Started());

  // Yes goes on to the sounds: before the end (Time mode) and after the resume.
  ClearCaughtMessageBoxes();
  wcscpy(s.soundPaths[0], L"C:\\nowhere\\before.wav");
  wcscpy(s.soundPaths[1], L"C:\\nowhere\\after.wav");
  s.soundCount = 2;
  // The sound indexes are one-based here: 1 picks soundPaths[0] and 2 picks soundPaths[1].
  s.soundIndex[0] = 1;
  s.soundIndex[1] = 2;
  // Answers are used in order: Yes to the apps question, which is asked again, then No to the
  // sounds question, hence two boxes.
  testing_support::SetMessageBoxAnswers({IDYES, IDNO});
  Click(IDOK);
  boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  // Each missing sound path ends with a single newline, and the list is followed by one more
  // newline before the question.
  EXPECT_EQ(boxes[1].text,
            L"サウンドで設定されている以下のファイルの存在が確認できませんでした。\n\nC:\\nowhere\\before.wav\n"
            L"C:\\nowhere\\after.wav\n\n続行しますか？");
  EXPECT_FALSE(Started()) << "いいえ to the sounds started the countdown";
  EXPECT_EQ(countWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(window_)) << "the settings stay in view";
}

// Esc in the dialog reaches it as IDCANCEL, the id of "終了": it must not end the program.
TEST_F(TimerSettingsDialogTest, EscIsNoRequestToEnd) {
  SetFocus(Control(kModeComboId));
  BYTE keys[256];
  // Esc is marked down in the thread's keyboard state while the key message is handled, and marked
  // up again afterwards so no later test sees it held.
  GetKeyboardState(keys);
  keys[VK_ESCAPE] = 0x80;
  SetKeyboardState(keys);
  // Posted to the focused control when there is one, where a real key press would arrive.
  PostMessageW(GetFocus() ? GetFocus() : dialog_, WM_KEYDOWN, VK_ESCAPE, 1);
  MSG msg;
  // The pump runs every message through IsDialogMessageW, which turns Esc into IDCANCEL for the
  // dialog.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageW(dialog_, &msg)) DispatchMessageW(&msg);
  keys[VK_ESCAPE] = 0;
  SetKeyboardState(keys);
  EXPECT_TRUE(IsWindow(window_)) << "Esc ended the program";
  EXPECT_TRUE(IsWindow(dialog_));
  // No WM_QUIT may be queued either: Esc must neither destroy the window nor post a quit.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  Click(IDCANCEL);  // the button itself still ends it
  EXPECT_FALSE(IsWindow(window_));
}

// Every label of dialog 129 and of the quick-menu editor is drawn in the UI
// font the start-up made, which has a glyph for each of its characters.
TEST_F(TimerSettingsDialogTest, TheLabelsAreDrawnInTheStartUpsUiFont) {
  ASSERT_NE(uiFont, nullptr) << "the start-up made no UI font";
  ASSERT_NE(separatorPen, nullptr) << "the start-up made no separator pen";
  testing_support::ExpectLabelsInFont(dialog_, uiFont, "dialog 129", 5);
  bool checked = false;
  // The callback is polled while TimerRunQuickMenuEditor runs its modal loop: it returns false
  // until the editor exists, then checks its labels and ends it with IDCANCEL.
  testing_support::ModalDriver inspect([&] {
    HWND editor = testing_support::FindThreadDialogWithControl(kQuickEditFirstLabelId);
    if (!editor) return false;
    testing_support::ExpectLabelsInFont(editor, uiFont, "quick-menu editor", 5);
    checked = true;
    EndDialog(editor, IDCANCEL);
    return true;
  });
  TimerRunQuickMenuEditor(dialog_, 0);
  // checked stays false if the editor never appeared before the call returned.
  EXPECT_TRUE(checked);
}

TEST_F(TimerSettingsDialogTest, ModeSwitchChangesTheLayout) {
  // Positions in Time mode are taken first as the base for the later shifts.
  const RECT timeCheck = Place(kResumeCheckId);
  const RECT timeDate = Place(kResumeDatePickerId);
  Select(kModeComboId, CpuUsage);
  EXPECT_EQ(timerSettings.mode, CpuUsage);
  for (int id : {kEndLabelId, kEndDatePickerId, kEndTimePickerId}) EXPECT_FALSE(IsWindowVisible(Control(id))) << id;
  for (int id : {kCpuLeadLabelId, kCpuSecondsComboId, kCpuMiddleLabelId, kCpuPercentComboId, kCpuTailLabelId})
    EXPECT_TRUE(IsWindowVisible(Control(id))) << id;
  // The CPU row takes the end row's place, and the resume row moves down by 23 units before
  // scaling.
  EXPECT_EQ(Place(kResumeCheckId).top - timeCheck.top, ScaleY(23));
  EXPECT_EQ(Place(kResumeDatePickerId).top - timeDate.top, ScaleY(23));
  EXPECT_EQ(Text(kCpuMiddleLabelId), L"秒間の使用率が");
  EXPECT_EQ(Text(kCpuTailLabelId), L"％以下なら終了する");

  Select(kModeComboId, EndNow);
  EXPECT_EQ(timerSettings.mode, EndNow);
  // In end-now mode the resume row is back where Time mode has it, and the end row is shown but
  // disabled.
  EXPECT_EQ(Place(kResumeCheckId).top, timeCheck.top);
  for (int id : {kEndLabelId, kEndDatePickerId, kEndTimePickerId}) {
    EXPECT_TRUE(IsWindowVisible(Control(id))) << id;
    EXPECT_FALSE(IsWindowEnabled(Control(id))) << id;
  }
  EXPECT_FALSE(IsWindowVisible(Control(kCpuSecondsComboId)));

  Select(kModeComboId, Time);
  // Returning to Time enables the end row again.
  for (int id : {kEndLabelId, kEndDatePickerId, kEndTimePickerId}) EXPECT_TRUE(IsWindowEnabled(Control(id))) << id;
}

TEST_F(TimerSettingsDialogTest, RestartClearsResumeAndHibernateRestoresItFromTheCheckBox) {
  Select(kActionComboId, Hibernate);
  EXPECT_TRUE(IsWindowEnabled(Control(kResumeCheckId)));
  EXPECT_FALSE(IsWindowEnabled(Control(kResumeDatePickerId)));
  // The resume box is enabled by Hibernate but the row stays disabled until the box is checked.
  SetResume(true);
  EXPECT_EQ(timerSettings.resumeEnabled, 1);
  for (int id : {kResumeLabelId, kResumeDatePickerId, kResumeTimePickerId}) EXPECT_TRUE(IsWindowEnabled(Control(id)));
  Select(kActionComboId, Restart);
  EXPECT_EQ(timerSettings.action, Restart);
  // Restart both clears resumeEnabled and disables the whole row, the box included.
  EXPECT_EQ(timerSettings.resumeEnabled, 0);
  for (int id : {kResumeCheckId, kResumeLabelId, kResumeDatePickerId, kResumeTimePickerId})
    EXPECT_FALSE(IsWindowEnabled(Control(id))) << id;
  // The box itself was left checked, so switching back to Hibernate reads it into resumeEnabled
  // again.
  Select(kActionComboId, Hibernate);
  EXPECT_EQ(timerSettings.resumeEnabled, 1);
  EXPECT_TRUE(IsWindowEnabled(Control(kResumeTimePickerId)));
}

TEST_F(TimerSettingsDialogTest, ResumeControlsByActionAndCheck) {
  // check says whether the box may be used, and row whether the pickers may; the table shows the
  // box only for Hibernate and Standby, and the row only when resume is also 1.
  struct Case {
    PowerAction action;
    uint8_t resume;
    bool check;
    bool row;
  } cases[] = {{Shutdown, 1, false, false}, {Restart, 0, false, false}, {Logoff, 1, false, false},
               {Hibernate, 0, true, false},  {Hibernate, 1, true, true},  {Standby, 1, true, true}};
  for (const Case& c : cases) {
    const TimerResumeControlState state = TimerResumeControlsFor(c.action, c.resume);
    EXPECT_EQ(state.checkEnabled, c.check) << c.action;
    EXPECT_EQ(state.rowEnabled, c.row) << c.action;
  }
}

// The end pickers are set far from now first, so the reset has to move them.
TEST_F(TimerSettingsDialogTest, TheResetCommandsSetThePickers) {
  SetEnd(MakeTime(2026, 12, 12, 18, 40));
  SetNow(MakeTime(2026, 12, 10, 10, 25, 30));
  // Resetting the end puts both end pickers at the fake now, the 10th at 10:25.
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerResetEnd, 0);
  EXPECT_EQ(Picker(kEndDatePickerId).wDay, 10);
  EXPECT_EQ(Picker(kEndTimePickerId).wMinute, 25);
  SetEnd(MakeTime(2026, 12, 13, 21, 5));
  // In Time mode the resume reset copies the end pickers: the 13th at 21:05.
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerResetResume, 0);
  EXPECT_EQ(Picker(kResumeDatePickerId).wDay, 13) << "in Time mode the end pickers";
  EXPECT_EQ(Picker(kResumeTimePickerId).wHour, 21);
  EXPECT_EQ(Picker(kResumeTimePickerId).wMinute, 5);
  Select(kModeComboId, CpuUsage);
  // In CPU mode the resume reset uses the fake now instead.
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerResetResume, 0);
  EXPECT_EQ(Picker(kResumeDatePickerId).wDay, 10) << "elsewhere now";
  EXPECT_EQ(Picker(kResumeTimePickerId).wHour, 10);
  EXPECT_EQ(Picker(kResumeTimePickerId).wMinute, 25);
}

TEST_F(TimerSettingsDialogTest, AnEndDateOnYesterdayIsComputedAndThePickerStaysAtItsMinimum) {
  timer_fakes::ResetTimerSettings();
  TimerSettings& s = timerSettings;
  s.mode = Time;
  s.action = Standby;
  s.resumeEnabled = 1;
  // The settings ask for the end on the same day, the resume one day ahead, and one day taken off
  // while the hour lies from 0 to 6.
  s.advanceDate = 1;
  s.endDaysAhead = 0;
  s.resumeDaysAhead = 1;
  s.minusDayInWindow = 1;
  s.minusDayFromHour = 0;
  s.minusDayToHour = 6;
  s.endTime = MakeTime(2026, 1, 1, 4, 30);
  s.resumeTime = MakeTime(2026, 1, 1, 7, 45);
  const SYSTEMTIME now = MakeTime(2026, 12, 10, 3, 0);
  SetNow(now);
  // At 03:00, inside that window, the computed end date is the 9th, one day before now, while the
  // resume date is the 10th.
  const TimerPickerValues computed = TimerLoadedPickerValues(s, now);
  EXPECT_EQ(computed.endDate.wDay, 9) << "yesterday";
  EXPECT_EQ(computed.resumeDate.wDay, 10);
  // Applying puts the end below the picker's minimum (the 10th at 00:00), so the shown date is
  // raised to it while the 4:30 time stays.
  SendMessageW(dialog_, kMsgApplyProfile, 0, 0);
  EXPECT_EQ(Picker(kEndDatePickerId).wDay, 10) << "raised to the minimum";
  EXPECT_EQ(Picker(kEndTimePickerId).wHour, 4);
  EXPECT_EQ(Picker(kEndTimePickerId).wMinute, 30);
  EXPECT_EQ(Picker(kResumeDatePickerId).wDay, 10);
  EXPECT_EQ(Picker(kResumeTimePickerId).wMinute, 45);
  EXPECT_EQ(Text(kActionComboId), L"スリープ");
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kResumeCheckId), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(IsWindowEnabled(Control(kResumeDatePickerId)));

  // Clamping: one second before the minimum becomes the minimum's day, the minimum itself stays,
  // and a later time keeps its day.
  const SYSTEMTIME minimum = MakeTime(2026, 12, 10, 0, 0);
  EXPECT_EQ(TimerClampToMinimum(MakeTime(2026, 12, 9, 23, 59, 59), minimum).wDay, 10);
  EXPECT_EQ(TimerClampToMinimum(MakeTime(2026, 12, 10, 0, 0), minimum).wDay, 10);
  EXPECT_EQ(TimerClampToMinimum(MakeTime(2026, 12, 11, 3, 0), minimum).wDay, 11);
}

TEST_F(TimerSettingsDialogTest, AppliedProcessorProfileFillsTheWatchRow) {
  timer_fakes::ResetTimerSettings();
  timerSettings.mode = CpuUsage;
  timerSettings.action = Logoff;
  timerSettings.cpuSeconds = 7;
  timerSettings.cpuPercent = 4;
  // Applying a CPU profile shows the watch row filled with its values and hides the end pickers.
  SendMessageW(dialog_, kMsgApplyProfile, 0, 0);
  EXPECT_EQ(Text(kModeComboId), L"CPU使用率");
  EXPECT_EQ(Text(kCpuSecondsComboId), L"7");
  EXPECT_EQ(Text(kCpuPercentComboId), L"4");
  EXPECT_TRUE(IsWindowVisible(Control(kCpuSecondsComboId)));
  EXPECT_FALSE(IsWindowVisible(Control(kEndDatePickerId)));
}

TEST_F(TimerSettingsDialogTest, EndDestroysTheMainWindow) {
  // The cancel id belongs to the 終了 button, which destroys the main window.
  Click(IDCANCEL);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(settingsDialog, nullptr);
  MSG msg;
  // A WM_QUIT must be queued after the destroy so the program's message loop ends.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop ends";
}

TEST_F(TimerSettingsDialogTest, TheButtonsAreDrawnWithTheirImages) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // A 200 by 60 memory bitmap takes each drawing; only the corners of the 77 by 28 item rectangle
  // are read.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  struct Case {
    int id;
    UINT state;
    uint8_t menuOpen;
    COLORREF border;  // the outline of image 147 or 148
  } cases[] = {{IDOK, 0, 0, RGB(146, 152, 140)},
               {IDOK, ODS_SELECTED, 0, RGB(116, 122, 110)},
               {IDCANCEL, ODS_SELECTED, 0, RGB(116, 122, 110)},
               {kTimerMenuButtonId, 0, 0, RGB(146, 152, 140)},
               {kTimerMenuButtonId, 0, 1, RGB(116, 122, 110)}};
  for (const Case& c : cases) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = static_cast<UINT>(c.id);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = c.state;
    draw.hwndItem = Control(c.id);
    draw.hDC = dc;
    draw.rcItem = {0, 0, 77, 28};
    // timerMenuOpen makes the menu button draw pressed without ODS_SELECTED; it is reset after the
    // loop so later tests see the menu closed.
    timerMenuOpen = c.menuOpen;
    SendMessageW(dialog_, WM_DRAWITEM, static_cast<WPARAM>(c.id), reinterpret_cast<LPARAM>(&draw));
    // Selected buttons and the open menu button show the second border colour, the others the
    // first.
    EXPECT_EQ(GetPixel(dc, 0, 0), c.border) << c.id << " " << c.state;
    EXPECT_EQ(GetPixel(dc, 76, 27), c.border) << c.id;
  }
  timerMenuOpen = 0;
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(TimerSettingsDialogTest, EnterPressesTheFocusedButtonOrStarts) {
  // The end is set to now, so a start is refused with the too-soon message.
  SetEnd(kOpened);  // refused: the end is not ahead
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_RETURN;
  msg.lParam = 1;
  msg.hwnd = Control(kActionComboId);
  SetFocus(msg.hwnd);
  // The built message goes through IsDialogMessageW by hand; anything the dialog posts in return
  // is then delivered by PumpPendingMessages.
  IsDialogMessageW(dialog_, &msg);
  testing_support::PumpPendingMessages();
  auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Enter on a combo starts, which is why the refusal appears.
  EXPECT_EQ(boxes[0].text, kEndTooSoonText);
  msg.hwnd = Control(IDCANCEL);
  SetFocus(msg.hwnd);
  // With the focus on 終了, Enter presses that button instead of starting.
  IsDialogMessageW(dialog_, &msg);
  testing_support::PumpPendingMessages();
  EXPECT_FALSE(IsWindow(window_)) << "Enter on 終了 ends the program";
}

TEST_F(TimerSettingsDialogTest, TheFocusComesBackWhenTheFrameIsActivatedAgain) {
  SetFocus(Control(kActionComboId));
  HWND focused = GetFocus();
  // This message is sent with wParam 0 while the action combo has the focus; after the focus
  // moves, the same message with wParam 1 must put it back on the combo.
  SendMessageW(dialog_, 0x8000, 0, 0);
  SetFocus(Control(kFocusLabelId));
  SendMessageW(dialog_, 0x8000, 1, 0);
  EXPECT_EQ(GetFocus(), focused);
}

TEST_F(TimerSettingsDialogTest, TheMenuButtonShowsMenu151) {
  std::vector<testing_support::MenuItemInfo> items;
  bool pressedWhileOpen = false;
  // While the popup is shown the callback reads its items, checks that the button counts as
  // pressed, and closes the menu with EndMenu.
  testing_support::ModalDriver driver([&] {
    HMENU shown = testing_support::FindShownPopupMenu();
    if (!shown) return false;
    items = testing_support::DescribeMenu(shown);
    pressedWhileOpen = timerMenuOpen == 1;
    EndMenu();
    return true;
  });
  Click(kTimerMenuButtonId);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, L"詳細設定");
  EXPECT_EQ(items[0].id, kCmdTimerSettingsSheet);
  EXPECT_EQ(items[1].text, L"プロファイル");
  EXPECT_EQ(items[1].id, kCmdTimerProfiles);
  EXPECT_EQ(items[2].text, L"スケジューラーを起動");
  EXPECT_EQ(items[2].id, kCmdTimerHandOver);
  EXPECT_TRUE(pressedWhileOpen);
  // The button goes back to not pressed once the menu has closed.
  EXPECT_EQ(timerMenuOpen, 0);
}

// EnumThreadWindows callback: hidden windows and windows without a property sheet tab control are
// passed over; the first match is stored and FALSE stops the enumeration.
BOOL CALLBACK FindShownSheet(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || !PropSheet_GetTabControl(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// "詳細設定" opens the sheet over the dialog with its four pages in order.
TEST_F(TimerSettingsDialogTest, TheSettingsItemOpensTheSheet) {
  std::vector<std::wstring> tabs;
  HWND owner = nullptr;
  testing_support::ModalDriver driver([&] {
    HWND sheet = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShownSheet, reinterpret_cast<LPARAM>(&sheet));
    if (!sheet) return false;
    owner = GetWindow(sheet, GW_OWNER);
    HWND tab = PropSheet_GetTabControl(sheet);
    for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) {
      wchar_t text[32] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 32;
      TabCtrl_GetItem(tab, i, &item);
      tabs.push_back(text);
    }
    // Cancel closes the sheet so the command can return.
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
    return true;
  });
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerSettingsSheet, 0);
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(tabs, (std::vector<std::wstring>{L"全般", L"アプリ起動", L"サウンド", L"プロファイル"}));
  // The sheet is owned by the main window, not by the settings dialog.
  EXPECT_EQ(owner, window_);
}

// A profile loaded in the profile manager is applied to the dialog when it closes.
TEST_F(TimerSettingsDialogTest, AProfileLoadedInTheManagerIsApplied) {
  TimerSettings saved = timerSettings;
  timerSettings.mode = CpuUsage;
  timerSettings.action = Restart;
  timerSettings.cpuSeconds = 10;
  timerSettings.cpuPercent = 8;
  // TimerSaveProfileFile writes the current timerSettings, so the values are set just before and
  // put back right after.
  ASSERT_TRUE(TimerSaveProfileFile(nullptr, L"watch"));
  timerSettings = saved;
  SendMessageW(dialog_, kMsgApplyProfile, 0, 0);
  // Re-applying the restored settings shows Time, so a later CPU selection can only come from the
  // load.
  ASSERT_EQ(SendDlgItemMessageW(dialog_, kModeComboId, CB_GETCURSEL, 0, 0), Time);
  bool shown = false;
  testing_support::ModalDriver driver([&] {
    HWND manager = testing_support::FindThreadDialogWithControl(kTimerProfileListId);
    if (!manager) return false;
    shown = true;
    HWND list = GetDlgItem(manager, kTimerProfileListId);
    // The saved profile is the only row, so row 0 is selected before the load button is pressed.
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(manager, WM_COMMAND, MAKEWPARAM(kTimerProfileLoadButtonId, BN_CLICKED), 0);
    SendMessageW(manager, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
  });
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerProfiles, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kModeComboId, CB_GETCURSEL, 0, 0), CpuUsage);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kActionComboId, CB_GETCURSEL, 0, 0), Restart);
  // The dialog shows the loaded profile after the manager closed with cancel.
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog_, kCpuSecondsComboId)));
}

TEST_F(TimerSettingsDialogTest, HandOverWithoutTheSchedulerReportsIt) {
  // No to the question ends nothing and shows nothing more.
  SetMessageBoxAnswer(IDNO);
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerHandOver, 0);
  auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"本プログラムを終了し、スケジューラーを起動します。よろしいですか？");
  EXPECT_EQ(boxes[0].caption, L"");
  ClearCaughtMessageBoxes();
  // Yes looks for the scheduler program in the temporary folder, finds none and reports it as an
  // error; the program keeps running.
  SetMessageBoxAnswer(IDYES);
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerHandOver, 0);
  boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"SoporaScheduler.exeが見つかりませんでした。");
  EXPECT_EQ(boxes[1].caption, L"エラー");
  EXPECT_EQ(boxes[1].icon, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(TimerSettingsDialogTest, AFailingHandOverShowsTheSystemError) {
  // A file that exists but is no program makes the launch fail, and the system's error text is
  // shown under エラー.
  ASSERT_TRUE(testing_support::WriteBytes(temp_.Path(L"SoporaScheduler.exe"), "not a program"));
  SetMessageBoxAnswer(IDYES);
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerHandOver, 0);
  const auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, L"エラー");
  EXPECT_FALSE(boxes[1].text.empty());
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(TimerSettingsDialogTest, HandOverStartsTheSchedulerAndEnds) {
  // A stand-in program of that name in the current folder records its start.
  ASSERT_TRUE(CopyFileW(TEXT(SOPORA_RECORD_ARGS_EXE), temp_.Path(L"SoporaScheduler.exe").c_str(), FALSE));
  const std::wstring record = temp_.Path(L"started.txt");
  // The launched program records its start into the file this variable names.
  SetEnvironmentVariableW(L"SOPORA_RECORD_FILE", record.c_str());
  SetMessageBoxAnswer(IDYES);
  SendMessageW(dialog_, WM_COMMAND, kCmdTimerHandOver, 0);
  // Only the question box appears, and the program ends after the launch.
  EXPECT_EQ(CaughtMessageBoxes().size(), 1u);
  EXPECT_FALSE(IsWindow(window_)) << "the program ends";
  // Messages are pumped until the launched program has written its record.
  EXPECT_TRUE(testing_support::PumpMessagesUntil([&] { return !testing_support::ReadBytes(record).empty(); }));
  // No arguments; shown normally.
  EXPECT_EQ(testing_support::ReadBytes(record).rfind("\t1\t1\t1\t", 0), 0u) << testing_support::ReadBytes(record);
  // Cleared so later launches record nothing.
  SetEnvironmentVariableW(L"SOPORA_RECORD_FILE", nullptr);
  // The folder goes after the test only once the stand-in has let go of it.
  EXPECT_TRUE(testing_support::DeleteWhenReleased(record)) << "the stand-in still holds its record";
  EXPECT_TRUE(testing_support::DeleteWhenReleased(temp_.Path(L"SoporaScheduler.exe")))
      << "the stand-in still runs";
}

// Tests that the start check and the questions read fixed-size path buffers only up to their
// length when a path fills its buffer with no terminator.
TEST(TimerStartChecks, TheQuestionsStayWithinTheirBuffers) {
  timer_fakes::ResetTimerSettings();
  TimerSettings s = timerSettings;
  s.mode = EndNow;
  s.action = Hibernate;
  s.resumeEnabled = 1;
  s.appsAfterResume = 1;
  for (int i = 0; i < kAppCount; ++i) {
    s.appDelays[i] = i;
    // Every slot full to its last unit, without a terminator.
    for (wchar_t& c : s.appPaths[i]) c = static_cast<wchar_t>(L'a' + i);
  }
  for (wchar_t& c : s.soundPaths[1]) c = L'z';
  s.soundCount = 2;
  // soundIndex[1] of 2 points at soundPaths[1], the only filled sound path.
  s.soundIndex[1] = 2;
  TimerPickerValues pickers{};
  const SYSTEMTIME now = MakeTime(2026, 12, 10, 10, 0);
  // The resume is an hour ahead of now, so the check refuses nothing and only the missing lists
  // matter.
  pickers.resumeDate = pickers.resumeTime = MakeTime(2026, 12, 10, 11, 0);
  // The existence callback says no to every path, so each used path counts as missing.
  const TimerStartCheck check = TimerCheckStart(s, pickers, now, [](const wchar_t*) { return false; });
  EXPECT_EQ(check.refusal, nullptr);
  ASSERT_EQ(check.missingApps.size(), 10u);
  // Each path is cut at kPathChars characters, the buffer's length.
  for (const std::wstring& path : check.missingApps) EXPECT_EQ(path.size(), static_cast<size_t>(kPathChars));
  ASSERT_EQ(check.missingSounds.size(), 1u);
  EXPECT_EQ(check.missingSounds[0], std::wstring(kPathChars, L'z'));
  const std::wstring question = TimerMissingAppsQuestion(check.missingApps);
  // The apps question is 36 plus 9 fixed units, plus one separator for each of the ten paths.
  EXPECT_EQ(question.size(), 36u + 10u * (1u + kPathChars) + 9u);
  EXPECT_NE(question.find(std::wstring(kPathChars, L'j')), std::wstring::npos);
  // The sounds question is 36 plus 8 fixed units, with one path and its separator.
  EXPECT_EQ(TimerMissingSoundsQuestion(check.missingSounds).size(), 36u + kPathChars + 1u + 8u);
}

TEST(TimerStartChecks, CalendarTimesAndTheirDifference) {
  // TimerSystemTimeToTm fills a struct tm: years since 1900 (126), a zero-based month (11 for
  // December), and no daylight saving.
  const struct tm t = TimerSystemTimeToTm(MakeTime(2026, 12, 10, 10, 2, 7));
  EXPECT_EQ(t.tm_year, 126);
  EXPECT_EQ(t.tm_mon, 11);
  EXPECT_EQ(t.tm_mday, 10);
  EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, 10 * 3600 + 2 * 60 + 7);
  EXPECT_EQ(t.tm_isdst, 0);
  // The difference is first minus second in seconds: 00:00:30 on the next day minus 23:59:00 is
  // 90, and the reversed order gives a negative value.
  EXPECT_EQ(TimerDiffTime(MakeTime(2026, 12, 11, 0, 0, 30), MakeTime(2026, 12, 10, 23, 59, 0)), 90.0);
  EXPECT_EQ(TimerDiffTime(MakeTime(2026, 12, 10, 0, 0), MakeTime(2026, 12, 10, 0, 1)), -60.0);
}

}  // namespace

// A right click on the dialog opens the quick menu with the durations read
// from ".\sopora.ini" when the dialog opened.
TEST_F(TimerSettingsDialogTest, ARightClickShowsTheQuickMenuFromTheIni) {
  // The ini keys are written before the window is made again, since the quick menu is read when
  // the dialog opens.
  WritePrivateProfileStringW(L"Menu1", L"value1", L"2", L".\\sopora.ini");
  WritePrivateProfileStringW(L"Menu1", L"combo1", L"0", L".\\sopora.ini");
  // The SetUp window is destroyed and its quit message removed before a new one is created and its
  // handles taken.
  DestroyWindow(window_);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  ASSERT_EQ(TimerCreateMainWindow(GetModuleHandleW(nullptr), SW_SHOWNORMAL), 1);
  window_ = mainWindow;
  dialog_ = settingsDialog;
  std::vector<testing_support::MenuItemInfo> items;
  testing_support::ModalDriver driver([&] {
    HMENU shown = testing_support::FindShownPopupMenu();
    if (!shown) return false;
    items = testing_support::DescribeMenu(shown);
    EndMenu();
    return true;
  });
  // A right button release at client point (5, 5) opens the quick menu.
  SendMessageW(dialog_, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(driver.finished());
  EXPECT_NE(testing_support::FindMenuItem(items, L"2分後"), nullptr);
  // The menu also holds the end reset, which uses the same command as kCmdTimerResetEnd.
  const testing_support::MenuItemInfo* reset = testing_support::FindMenuItem(items, L"終了時刻");
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->id, kCmdTimerResetEnd);
}
