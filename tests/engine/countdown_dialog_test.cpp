/*
 * Tests for the countdown dialog. Each test fills the shared schedule table, then sets the fake
 * clock some seconds before a 22:00 target and creates the dialog. Time is stepped by sending
 * WM_TIMER messages by hand, so no real timer has to fire. The tests then check the shown time,
 * the recorded power calls, the active timers and hooks, the caught message boxes and the mail
 * job's handles. The tray tests swap the test main window for a frame that passes WM_COMMAND to
 * HandleMainCommand, and the mail tests run real worker threads so that joins, cancels and time
 * limits can be observed.
 */
#include "countdown_dialog.h"

#include <gtest/gtest.h>

#include <process.h>

#include <string>

#include "action_executor.h"
#include "action_names.h"
#include "appearance.h"
#include "countdown_fakes.h"
#include "countdown_test_window.h"
#include "main_window.h"
#include "main_window_state.h"
#include "modal_driver.h"
#include "message_box_catcher.h"
#include "next_due.h"
#include "private_messages.h"
#include "shared/error_log.h"
#include "shared/power_actions.h"
#include "temp_folder.h"
#include "wait.h"

using namespace countdown_fakes;
using testing_support::CaughtMessageBoxes;

namespace {

// The one target every date schedule here counts toward; Start(n) puts the clock n seconds before
// it, e.g. Start(3600) gives 21:00:00.
const SYSTEMTIME kTarget = MakeTime(2026, 12, 10, 22, 0, 0);

class CountdownTest : public testing_support::TempFolderTest {
 protected:
  // Every test starts from an empty model, fresh fakes, a new main window and no dialog or count
  // window. Two sounds are registered, and items pick them by 1-based soundIndex: index 1 is
  // C:\lead.wav at volume 77 and index 2 is C:\resume.wav at volume 55.
  void SetUp() override {
    TempFolderTest::SetUp();
    ClearModel();
    InstallClock();
    InstallPower();
    InstallTimers();
    ResetSide();
    mainWindow = CreateTestWindow();
    countdownDialog = nullptr;
    countWindow = nullptr;
    std::wcscpy(profileSettings.sounds.paths[0], L"C:\\lead.wav");
    profileSettings.sounds.volumes[0] = 77;
    std::wcscpy(profileSettings.sounds.paths[1], L"C:\\resume.wav");
    profileSettings.sounds.volumes[1] = 55;
    profileSettings.sounds.count = 2;
  }
  // Undoes SetUp in reverse order: the dialog is destroyed before the main window, and the timers
  // before the power and clock fakes they may call. englishLabels is reset because one test
  // changes it.
  void TearDown() override {
    appearance.englishLabels = 0;
    if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
    if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
    mainWindow = nullptr;
    RemoveTimers();
    RemovePower();
    RemoveClock();
    TempFolderTest::TearDown();
  }

  // A date schedule: `action` at 22:00, optionally the WakeOnly item 8 hours later.
  ScheduleItem& DateSchedule(PowerAction action, bool withResume) {
    scheduleMode = DateMode;
    // Row 0, column 0 is the item counted down first; the reference lets a test set its sound,
    // mail or capture fields before Start.
    ScheduleItem& item = PutItem(0, 0, action, kTarget);
    if (withResume) PutItem(0, 1, WakeOnly, MakeTime(2026, 12, 11, 6, 0));
    return item;
  }

  void Start(int secondsLeft) {
    // The clock is set before the dialog is created, so the dialog reads its first remaining time
    // from it.
    SetNow(AddSeconds(kTarget, -secondsLeft));
    dialog_ = CreateCountdownDialog();
    ASSERT_NE(nullptr, dialog_);
  }

  // One second passes, and timer 1 ticks.
  void Tick() {
    // The clock moves before the tick is delivered, so after Start(3600) one Tick shows 00:59:59.
    AdvanceSeconds(1);
    SendMessageW(dialog_, WM_TIMER, kCountdownTimer, 0);
  }
  // Unlike Tick, the clock is left as it is; used for the apps, resume-sound and end timers, whose
  // counts go by ticks only.
  void TickTimer(UINT_PTR id) { SendMessageW(dialog_, WM_TIMER, id, 0); }
  // What the dialog posted to itself, without the real timers' messages.
  void PumpPosted() {
    // The WM_APP..0xBFFF range takes only application messages that the dialog posted to itself;
    // WM_TIMER lies below WM_APP and stays queued.
    MSG msg;
    while (PeekMessageW(&msg, dialog_, WM_APP, 0xBFFF, PM_REMOVE)) DispatchMessageW(&msg);
  }

  std::wstring StaticText() {
    // 32 characters leave room for an HH:MM:SS text even when the hours run past two digits.
    wchar_t text[32] = L"";
    GetDlgItemTextW(dialog_, kCountdownStaticId, text, 32);
    return text;
  }

  bool Performed() const {
    // An action counts as performed when any recorded power call starts with one of these two
    // names; rfind at position 0 is a prefix test.
    for (const std::string& call : Power().calls)
      if (call.rfind("exitWindows", 0) == 0 || call.rfind("setSystemPowerState", 0) == 0) return true;
    return false;
  }

  // Set by Start; TearDown destroys it only while it is still a window, since many tests destroy
  // it themselves.
  HWND dialog_ = nullptr;
};

// Checks the layered, captionless, click-through pop-up with white as its colour key, and its
// keep-awake state: ES_SYSTEM_REQUIRED is held while counting and dropped back to ES_CONTINUOUS on
// destroy.
TEST_F(CountdownTest, TheDialogIsALayeredPopUpShowingTheTimeLeftAndLeavesNothingBehind) {
  DateSchedule(Shutdown, false);
  Start(3600);
  EXPECT_EQ(dialog_, countdownDialog);
  const LONG_PTR style = GetWindowLongPtrW(dialog_, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(dialog_, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_TRUE(exStyle & WS_EX_LAYERED);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(exStyle & WS_EX_TRANSPARENT);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(dialog_, &key, &alpha, &flags));
  EXPECT_EQ(RGB(255, 255, 255), key);
  EXPECT_EQ(static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA), flags);
  HWND text = GetDlgItem(dialog_, kCountdownStaticId);
  ASSERT_NE(nullptr, text);
  EXPECT_TRUE(GetWindowLongPtrW(text, GWL_STYLE) & SS_RIGHT);
  // Before the first tick the static still shows zeros; the remaining time appears only once timer
  // 1 ticks.
  EXPECT_EQ(L"00:00:00", StaticText());
  EXPECT_TRUE(TimerActive(dialog_, kCountdownTimer));
  EXPECT_EQ(static_cast<DWORD>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), Power().executionStates.back());

  Tick();
  EXPECT_EQ(L"00:59:59", StaticText());
  Tick();
  EXPECT_EQ(L"00:59:58", StaticText());

  DestroyWindow(dialog_);
  EXPECT_FALSE(IsWindow(dialog_));
  EXPECT_EQ(nullptr, countdownDialog);
  EXPECT_EQ(0, ActiveTimerCount(dialog_));
  // The machine may idle-sleep again.
  EXPECT_EQ(static_cast<DWORD>(ES_CONTINUOUS), Power().executionStates.back());
  EXPECT_FALSE(Performed());
}

// Moving the dialog drags the count window to the same top-left corner and gives it a 121 by 44
// size.
TEST_F(CountdownTest, TheCountWindowMovesWithTheDialog) {
  DateSchedule(Shutdown, false);
  countWindow = CreateTestWindow();
  Start(3600);
  SetWindowPos(dialog_, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT dialogRect, countRect;
  GetWindowRect(dialog_, &dialogRect);
  GetWindowRect(countWindow, &countRect);
  EXPECT_EQ(dialogRect.left, countRect.left);
  EXPECT_EQ(dialogRect.top, countRect.top);
  EXPECT_EQ(121, countRect.right - countRect.left);
  EXPECT_EQ(44, countRect.bottom - countRect.top);
  DestroyWindow(dialog_);
  DestroyWindow(countWindow);
  countWindow = nullptr;
}

TEST_F(CountdownTest, ARepaintRequestPaintsTheItemsLabelInTheChosenLanguage) {
  InitPowerActionNames(6);
  const struct {
    PowerAction action;
    uint8_t english;
    const wchar_t* label;
  } cases[] = {{Hibernate, 0, L"休止状態"}, {Hibernate, 1, L"Hibernation"}, {Standby, 1, L"Sleep"},
               {Standby, 0, L"スリープ"}};
  // Each case rebuilds the model and side record, so paintedLabels holds one entry per case.
  for (const auto& c : cases) {
    ClearModel();
    ResetSide();
    DateSchedule(c.action, false);
    appearance.englishLabels = c.english;
    Start(3600);
    // Without a count window nothing is painted.
    SendMessageW(dialog_, kMsgRepaintCountWindow, 0, 1);
    EXPECT_TRUE(Side().paintedLabels.empty());
    countWindow = CreateTestWindow();
    SendMessageW(dialog_, kMsgRepaintCountWindow, 0, 1);
    ASSERT_EQ(1u, Side().paintedLabels.size());
    EXPECT_EQ(c.label, Side().paintedLabels[0]);
    EXPECT_EQ(std::wstring(countdownText), Side().paintedCountdowns[0]);
    DestroyWindow(dialog_);
    DestroyWindow(countWindow);
    countWindow = nullptr;
  }
}

// 26*3600+61 = 93661 s; one tick leaves 93660 s = 26 h 1 min 0 s, shown as 26:01:00 rather than
// wrapped at 24 hours.
TEST_F(CountdownTest, HoursAboveADayAreCountedOn) {
  DateSchedule(Shutdown, false);
  Start(26 * 3600 + 61);
  Tick();
  EXPECT_EQ(L"26:01:00", StaticText());
}

TEST_F(CountdownTest, NoItemAtStartIsReportedAndLeavesNoDialog) {
  DateSchedule(Shutdown, false);
  // The clock is 5 s past the only item, so there is nothing to count down to: creation returns
  // null and exactly one error box appears.
  SetNow(AddSeconds(kTarget, 5));
  EXPECT_EQ(nullptr, CreateCountdownDialog());
  EXPECT_EQ(nullptr, countdownDialog);
  const auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(L"#1 予期しないエラーです", boxes[0].text);
  EXPECT_EQ(L"", boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes[0].icon);
}

// The start is at 35 s left and the loop ticks from 34 down to 25 s. The first tick that records a
// sound is at 30 left, matching soundSeconds, and it plays index 1's file at 77 once.
TEST_F(CountdownTest, TheLeadSoundStartsAtItsSecond) {
  ScheduleItem& item = DateSchedule(Shutdown, false);
  item.soundIndex = 1;
  item.soundSeconds = 30;
  Start(35);
  int playedAt = -1;
  for (int left = 34; left >= 25; --left) {
    Tick();
    if (!Side().soundsPlayed.empty() && playedAt == -1) playedAt = left;
  }
  EXPECT_EQ(30, playedAt);
  ASSERT_EQ(1u, Side().soundsPlayed.size());
  EXPECT_EQ(77, Side().soundsPlayed[0]);
  EXPECT_EQ(L"C:\\lead.wav", Side().soundPaths[0]);
}

// At 20 s left the 30 s lead has already begun, so no sound plays and preSoundDone is set to 1 at
// once.
TEST_F(CountdownTest, NoLeadSoundWhenTheCountdownStartsInsideTheLead) {
  ScheduleItem& item = DateSchedule(Shutdown, false);
  item.soundIndex = 1;
  item.soundSeconds = 30;
  Start(20);
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_TRUE(Side().soundsPlayed.empty());
  EXPECT_EQ(1, preSoundDone);
}

// With bringToFrontSeconds 10 and a start at 13, the ticks to 12 and 11 leave the dialog hidden
// and the tick to 10 shows it.
TEST_F(CountdownTest, TheWindowsComeToTheFrontAtTheConfiguredTime) {
  DateSchedule(Shutdown, false);
  profileSettings.general.bringToFront = 1;
  profileSettings.general.bringToFrontSeconds = 10;
  Start(13);
  Tick();  // 12
  Tick();  // 11
  EXPECT_FALSE(IsWindowVisible(dialog_));
  Tick();  // 10
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_EQ(1, broughtToFront);
}

// Start(2) and then SetNow to target+8, so the tick lands 9 s late. onSleep moves the clock to
// 06:00:20, just after the WakeOnly item, as if the machine had woken. The after-resume stage then
// starts both the apps timer and the resume-sound timer.
TEST_F(CountdownTest, NineSecondsLateIsPerformedWithItsAfterResumeStage) {
  DateSchedule(Standby, true);
  ScheduleItem& wake = scheduleTable[0][1];
  wake.appDelays[0] = 0;
  wake.soundIndex = 2;
  wake.soundSeconds = 0;
  Power().onSleep = [] { SetNow(MakeTime(2026, 12, 11, 6, 0, 20)); };
  Start(2);
  SetNow(AddSeconds(kTarget, 8));
  Tick();  // 9 s late
  EXPECT_TRUE(Performed());
  EXPECT_TRUE(TimerActive(dialog_, kAppsTimer));
  EXPECT_TRUE(TimerActive(dialog_, kResumeSoundTimer));
  EXPECT_EQ(0, appElapsedSeconds);

  // soundSeconds 0: the sound starts on the first tick of timer 3.
  TickTimer(kResumeSoundTimer);
  ASSERT_EQ(1u, Side().soundsPlayed.size());
  EXPECT_EQ(55, Side().soundsPlayed[0]);
  EXPECT_FALSE(TimerActive(dialog_, kResumeSoundTimer));
  EXPECT_EQ(-1, resumeSoundCounter);
}

// Here the tick lands 11 s late. Compared with the 9 s case, the action is not done and its
// after-resume apps and sound are marked suppressed, so neither timer starts.
TEST_F(CountdownTest, ElevenSecondsLateIsSkippedWithItsAfterResumeStage) {
  DateSchedule(Standby, true);
  ScheduleItem& wake = scheduleTable[0][1];
  wake.appDelays[0] = 0;
  wake.soundIndex = 2;
  Start(2);
  SetNow(AddSeconds(kTarget, 10));
  Tick();  // 11 s late
  EXPECT_FALSE(Performed());
  EXPECT_EQ(1, suppressApps);
  EXPECT_EQ(1, suppressSound);
  EXPECT_FALSE(TimerActive(dialog_, kAppsTimer));
  EXPECT_FALSE(TimerActive(dialog_, kResumeSoundTimer));
  EXPECT_TRUE(Side().soundsPlayed.empty());
}

// With soundSeconds 2, two ticks of the resume-sound timer play nothing and the third plays.
TEST_F(CountdownTest, TheResumeSoundWaitsItsSeconds) {
  DateSchedule(Hibernate, true);
  scheduleTable[0][1].soundIndex = 2;
  scheduleTable[0][1].soundSeconds = 2;
  Power().onSleep = [] { SetNow(MakeTime(2026, 12, 11, 6, 0, 5)); };
  Start(1);
  Tick();
  ASSERT_TRUE(Performed());
  TickTimer(kResumeSoundTimer);
  TickTimer(kResumeSoundTimer);
  EXPECT_TRUE(Side().soundsPlayed.empty());
  TickTimer(kResumeSoundTimer);
  EXPECT_EQ(1u, Side().soundsPlayed.size());
}

// Start(1) puts the tick at 22:00:00. After the hibernate, the position moves to item 1 and the
// target to 23:00. The next tick, at 22:00:01, shows 00:59:59 because onSleep is left unset and
// the clock does not jump.
TEST_F(CountdownTest, AfterAnActionTheNextItemIsCountedDown) {
  scheduleMode = DateMode;
  PutItem(0, 0, Hibernate, kTarget);
  PutItem(0, 1, Shutdown, AddSeconds(kTarget, 3600));
  Start(1);
  Tick();
  EXPECT_TRUE(Performed());
  EXPECT_EQ(1, currentPos);
  EXPECT_TRUE(TimerActive(dialog_, kCountdownTimer));
  EXPECT_EQ(0, SecondsBetween(targetTime, AddSeconds(kTarget, 3600)));
  EXPECT_EQ(std::wstring(L"シャットダウン"), actionLabel);
  Tick();
  EXPECT_EQ(L"00:59:59", StaticText());
}

// A daily item holds only a time of day, so after performing it the schedule moves one day ahead
// to 22:00 on the next date.
TEST_F(CountdownTest, ADailyScheduleMovesOnToTomorrow) {
  scheduleMode = DailyMode;
  PutItem(0, 0, Hibernate, TimeOfDay(22, 0));
  Start(1);
  Tick();
  EXPECT_TRUE(Performed());
  EXPECT_EQ(1, daysAhead);
  EXPECT_EQ(0, SecondsBetween(targetTime, MakeTime(2026, 12, 11, 22, 0)));
  EXPECT_TRUE(TimerActive(dialog_, kCountdownTimer));
}

// After the action the dialog hides, the end timer starts and two hooks are installed. The end
// tick ends the program only once the app launcher has finished (appElapsedSeconds -1 and the apps
// timer gone) and user input has been seen. It then removes both hooks and the end timer.
TEST_F(CountdownTest, ADateScheduleEndsAfterItsSideActionsAndUserInput) {
  DateSchedule(Hibernate, true);
  scheduleTable[0][1].appDelays[0] = 60;
  Side().launchesLeft = 1;  // one more tick of timer 2, then the launcher is done
  Power().onSleep = [] { SetNow(MakeTime(2026, 12, 11, 6, 0, 0)); };
  Start(1);
  ShowWindow(dialog_, SW_SHOW);
  Tick();
  ASSERT_TRUE(Performed());
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_TRUE(TimerActive(dialog_, kEndTimer));
  EXPECT_EQ(2, ActiveHookCount());

  TickTimer(kEndTimer);
  EXPECT_TRUE(IsWindow(mainWindow));  // application pending, no input
  TickTimer(kAppsTimer);
  TickTimer(kAppsTimer);
  EXPECT_EQ(-1, appElapsedSeconds);
  EXPECT_FALSE(TimerActive(dialog_, kAppsTimer));
  TickTimer(kEndTimer);
  EXPECT_TRUE(IsWindow(mainWindow));  // still no input

  KBDLLHOOKSTRUCT key{};
  // A zeroed key-down struct is enough; the hook only has to register that input happened.
  LowLevelKeyboardHookProc(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&key));
  EXPECT_EQ(1, userInputSeen);
  TickTimer(kEndTimer);
  EXPECT_FALSE(IsWindow(mainWindow));  // the program ends
  EXPECT_EQ(0, ActiveHookCount());
  EXPECT_FALSE(TimerActive(dialog_, kEndTimer));
}

// When hooks cannot be installed, userInputSeen is set straight away so the end does not wait for
// input that could never be reported.
TEST_F(CountdownTest, WithoutHooksTheEndDoesNotWaitForInput) {
  DateSchedule(Shutdown, false);
  failHooks = true;
  Start(1);
  Tick();
  ASSERT_TRUE(Performed());
  EXPECT_EQ(1, userInputSeen);
  EXPECT_EQ(0, ActiveHookCount());
  TickTimer(kEndTimer);
  EXPECT_FALSE(IsWindow(mainWindow));
}

// Input has been seen here, so only the open medium keeps the first end tick waiting. The
// medium-ended message closes it through a posted message, which PumpPosted delivers before the
// next end tick ends the program.
TEST_F(CountdownTest, AnOpenMediumKeepsTheEndWaiting) {
  DateSchedule(Shutdown, false);
  Start(1);
  Tick();
  ASSERT_TRUE(Performed());
  LowLevelMouseHookProc(HC_ACTION, WM_MOUSEMOVE, 0);
  Side().playerHasMedium = true;
  sharedSoundPlayer = SideActions().createPlayer(dialog_);
  TickTimer(kEndTimer);
  EXPECT_TRUE(IsWindow(mainWindow));
  SendMessageW(dialog_, kMsgMediumEnded, 0, 0);
  PumpPosted();
  TickTimer(kEndTimer);
  EXPECT_FALSE(IsWindow(mainWindow));
}

// The end of a medium is reported from inside the control's own event; the
// control must not be closed before that event has returned.
TEST_F(CountdownTest, TheEndedMediumIsClosedOnlyAfterTheControlsEvent) {
  DateSchedule(Shutdown, false);
  Start(1);
  sharedSoundPlayer = SideActions().createPlayer(dialog_);
  Side().playerHasMedium = true;
  SendMessageW(dialog_, kMsgMediumEnded, 0, 0);
  EXPECT_TRUE(Side().playerHasMedium) << "closed inside the event";
  PumpPosted();
  EXPECT_FALSE(Side().playerHasMedium);
}

// The five ticks before the mouse input do not count. After the input, kEndWaitForMediumTicks-1
// ticks still wait, and the tick that reaches 1200 closes the medium and ends the program.
TEST_F(CountdownTest, AMediumWhoseEndIsNeverReportedIsWaitedForTenMinutes) {
  DateSchedule(Shutdown, false);
  Start(1);
  Tick();
  ASSERT_TRUE(Performed());
  Side().playerHasMedium = true;
  sharedSoundPlayer = SideActions().createPlayer(dialog_);
  // Ticks before the user's input do not count against the medium.
  for (int i = 0; i < 5; ++i) TickTimer(kEndTimer);
  LowLevelMouseHookProc(HC_ACTION, WM_MOUSEMOVE, 0);
  for (int i = 1; i < kEndWaitForMediumTicks; ++i) TickTimer(kEndTimer);
  ASSERT_TRUE(IsWindow(mainWindow)) << "a medium still playing is waited for";
  EXPECT_TRUE(Side().playerHasMedium);
  TickTimer(kEndTimer);
  EXPECT_FALSE(Side().playerHasMedium) << "closed after ten minutes";
  EXPECT_FALSE(IsWindow(mainWindow));
  EXPECT_EQ(kEndWaitForMediumTicks, 1200);
}

// A request with no countdown running is not kept, and a leftover 1 set before Start does not
// trigger the action. Only a request made during the run is acted on at the next tick, which also
// clears it.
TEST_F(CountdownTest, AStaleEndNowRequestIsIgnored) {
  DateSchedule(Shutdown, false);
  RequestEndNow();  // no countdown runs
  EXPECT_EQ(0, endNowRequested);
  endNowRequested = 1;  // left over from an aborted run
  Start(3600);
  Tick();
  EXPECT_FALSE(Performed());
  EXPECT_TRUE(TimerActive(dialog_, kCountdownTimer));

  RequestEndNow();  // now it counts: performed at the next tick
  Tick();
  EXPECT_TRUE(Performed());
  EXPECT_EQ(0, endNowRequested);
}

// Destroying the dialog clears a pending request, so it cannot carry into a later run.
TEST_F(CountdownTest, AbortClearsTheEndNowRequest) {
  DateSchedule(Shutdown, false);
  Start(3600);
  RequestEndNow();
  EXPECT_EQ(1, endNowRequested);
  DestroyWindow(dialog_);
  EXPECT_EQ(0, endNowRequested);
}

// The frame as the tray's commands reach it.
LRESULT CALLBACK CommandFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only WM_COMMAND is passed on, with LOWORD as the command id; everything else gets default
  // handling.
  if (message == WM_COMMAND) {
    HandleMainCommand(window, LOWORD(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Puts a frame that takes the tray's commands in place of the test window.
void UseCommandFrame() {
  // The class is registered once per process by a static initializer, because registering the same
  // class name a second time would fail in later tests.
  static const ATOM frameClass = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CommandFrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CountdownTestFrame";
    return RegisterClassW(&wc);
  }();
  ASSERT_NE(0, frameClass);
  // The frame replaces the fixture's window as mainWindow, so TearDown destroys it like any test
  // window.
  DestroyWindow(mainWindow);
  mainWindow = CreateWindowExW(0, L"CountdownTestFrame", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, mainWindow);
}

// The tray's abort is posted while the mail step runs a modal loop, so it is dispatched inside
// that loop. The dialog must be gone, nothing after the mail may run, the mail worker must be
// joined, and the program must keep running.
TEST_F(CountdownTest, TheTraysAbortDuringTheMailDialogPerformsNothing) {
  ASSERT_NO_FATAL_FAILURE(UseCommandFrame());
  ScheduleItem& item = DateSchedule(Shutdown, false);
  item.mailTo = 1;
  item.captureEnabled = 1;
  Start(1);
  // Local copies of the handles are taken because the lambda captures the frame and the checks run
  // after the dialog is destroyed.
  HWND frame = mainWindow;
  HWND dialog = dialog_;
  // "中断" chosen in the tray while the mail dialog's loop runs.
  Side().modalLoop = true;
  Side().duringModalDialog = [frame] { PostMessageW(frame, WM_COMMAND, MAKEWPARAM(kCmdAbort, 0), 0); };
  Tick();
  EXPECT_EQ(1, Side().modalDialogs);
  EXPECT_FALSE(IsWindow(dialog)) << "the abort destroyed the countdown dialog";
  EXPECT_EQ(nullptr, countdownDialog);
  EXPECT_EQ(0, Side().captures) << "nothing after the mail runs";
  EXPECT_FALSE(Performed());
  EXPECT_TRUE(IsWindow(frame)) << "an abort does not end the program";
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_EQ(nullptr, mailJob.thread) << "the worker was waited for";
  // Its completion, still queued, finds no dialog and changes nothing.
  testing_support::PumpPendingMessages();
  EXPECT_FALSE(Performed());
  EXPECT_TRUE(IsWindow(frame));
  EXPECT_TRUE(CaughtMessageBoxes().empty());
}

// An after-resume mail's worker that ends on the cancel.
unsigned __stdcall CancellableWorker(void* param) {
  MailJob* job = static_cast<MailJob*>(param);
  // Waits up to 60 s for the cancel event and notes the cancel only if the event was signalled; it
  // returns either way.
  if (WaitForSingleObject(job->cancelEvent, 60000) == WAIT_OBJECT_0) job->cancelled = 1;
  return 0;
}

// One that ended its dialogue on the cancel and then hangs closing the
// connection: it notes the cancel, as the real worker does, but never ends.
unsigned __stdcall CancelledThenStuckWorker(void* param) {
  CancellableWorker(param);
  return testing_support::StuckWorker(param);
}

// Counts the cut-off notices in the error log, read as UTF-16 text.
size_t MailCutOffLines() {
  return testing_support::CountOccurrences(testing_support::ReadUtf16Text(GetErrorLogFileName()), kMailCutOffText);
}

// The tray's exit must cancel and join a running mail worker, destroy the frame, the countdown
// dialog and the progress dialog, clear their handles, and log one cut-off line.
TEST_F(CountdownTest, TheTraysExitJoinsTheAfterResumeMailAndClosesItsDialog) {
  ASSERT_NO_FATAL_FAILURE(UseCommandFrame());
  DateSchedule(Shutdown, false);
  Start(3600);
  HWND frame = mainWindow;
  mailJob.closeMode = 1;
  ASSERT_TRUE(StartMailJob(&mailJob, CancellableWorker));
  HWND progress = CreateTestWindow();
  mailProgressDialog = progress;
  SendMessageW(frame, WM_COMMAND, MAKEWPARAM(kCmdExit, 0), 0);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_FALSE(IsWindow(dialog_));
  EXPECT_EQ(nullptr, mailJob.thread) << "the worker was waited for";
  EXPECT_EQ(nullptr, mailJob.cancelEvent);
  EXPECT_EQ(nullptr, mailProgressDialog);
  EXPECT_FALSE(IsWindow(progress)) << "dialog 148 was left standing";
  EXPECT_EQ(1u, MailCutOffLines());
  // Clean-up for the case where the expectations above failed and the dialog or job was left
  // standing.
  if (IsWindow(progress)) DestroyWindow(progress);
  mailProgressDialog = nullptr;
  CancelMailJob(&mailJob);
  JoinMailJob(&mailJob);
}

// The worker never ends, so the exit must wait at least its limit (with 50 ms of slack) but under
// twice it, and the later EndEveryMailJob must not wait again. The worker is released only after
// both timings are taken.
TEST_F(CountdownTest, TheTraysExitGivesAStuckMailOneLimitAndLogsItOnce) {
  ASSERT_NO_FATAL_FAILURE(UseCommandFrame());
  DateSchedule(Shutdown, false);
  Start(3600);
  HWND frame = mainWindow;
  testing_support::ArmStuckWorkers();
  ASSERT_TRUE(StartMailJob(&mailJob, CancelledThenStuckWorker));
  testing_support::StuckWorkerWatch worker(mailJob.thread);
  ASSERT_TRUE(worker.Watching());
  const ULONGLONG start = GetTickCount64();
  SendMessageW(frame, WM_COMMAND, MAKEWPARAM(kCmdExit, 0), 0);
  const ULONGLONG exitTook = GetTickCount64() - start;
  const bool runningAfterExit = worker.Running();
  EndEveryMailJob(LogMailCutOff);  // as after the message loop
  const bool runningAfterLoop = worker.Running();
  worker.Release();
  EXPECT_TRUE(runningAfterExit) << "the exit waited for the worker past its limit";
  EXPECT_GE(exitTook, kMailWorkerEndLimitMs - 50) << "the worker was not given its time";
  EXPECT_LT(exitTook, 2 * kMailWorkerEndLimitMs) << "the exit waited for it more than once";
  EXPECT_TRUE(runningAfterLoop) << "the end of the message loop waited for it again";
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_FALSE(IsWindow(dialog_));
  EXPECT_EQ(1u, MailCutOffLines()) << "one line for one mail";
  // A given-up job is left to the process's end; the test lets go of it here.
  if (mailJob.givenUp) {
    CloseHandle(mailJob.thread);
    CloseHandle(mailJob.cancelEvent);
  }
  mailJob = MailJob{};
}

// A refused OpenProcessToken ends the program without any power call, showing one error box whose
// caption names the call and whose text is not empty.
TEST_F(CountdownTest, AFailingExecutorEndsTheProgram) {
  DateSchedule(Shutdown, false);
  Power().failOpenToken = true;
  Start(1);
  Tick();
  EXPECT_FALSE(IsWindow(mainWindow));
  EXPECT_FALSE(Performed());
  // The refused privilege is reported once, with the system's text.
  const auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"OpenProcessTokenエラー");
  EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(boxes[0].text.empty());
}

// The standby's power call fails, so the WakeOnly item 1 and its apps and sound are skipped. The
// program keeps running and counts down to item 2.
TEST_F(CountdownTest, ARefusedActionKeepsTheScheduleRunningWithoutItsResumeStage) {
  scheduleMode = DateMode;
  PutItem(0, 0, Standby, kTarget);
  PutItem(0, 1, WakeOnly, AddSeconds(kTarget, 600));
  PutItem(0, 2, Shutdown, AddSeconds(kTarget, 3600));
  scheduleTable[0][1].appDelays[0] = 0;
  scheduleTable[0][1].soundIndex = 2;
  Power().failPowerCall = true;
  Start(1);
  Tick();
  EXPECT_TRUE(IsWindow(mainWindow));
  EXPECT_FALSE(TimerActive(dialog_, kAppsTimer));
  EXPECT_FALSE(TimerActive(dialog_, kResumeSoundTimer));
  EXPECT_EQ(2, currentPos);
  EXPECT_TRUE(TimerActive(dialog_, kCountdownTimer));
}

// A worker that returns at once, for tests that only need a finished thread handle.
unsigned __stdcall EndAtOnce(void*) { return 0; }

// Filled by AnsweringProc from the wParam and lParam of the dialog's reply.
ScheduleItem* answeredCurrent;
ScheduleItem* answeredWake;
LRESULT CALLBACK AnsweringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgItemsToShow) {
    answeredCurrent = reinterpret_cast<ScheduleItem*>(wParam);
    answeredWake = reinterpret_cast<ScheduleItem*>(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The worker has already ended before any completion is sent. Only the completion carrying
// MailCompletionOf's id joins the job and clears both handles; 0, id-1 and id+1 change nothing,
// and a repeat of the real id after the join does nothing.
TEST_F(CountdownTest, OnlyTheLiveWorkersCompletionFinishesTheJob) {
  DateSchedule(Shutdown, false);
  Start(3600);
  ASSERT_TRUE(StartMailJob(&mailJob, EndAtOnce));
  WaitForSingleObject(mailJob.thread, 10000);
  const HANDLE thread = mailJob.thread;
  const LPARAM id = MailCompletionOf(&mailJob);
  // Completions of workers joined elsewhere, however many, change nothing.
  for (LPARAM stale : {LPARAM{0}, id - 1, id + 1}) {
    SendMessageW(dialog_, kMsgMailDone, 1, stale);
    EXPECT_EQ(thread, mailJob.thread);
  }
  SendMessageW(dialog_, kMsgMailDone, 1, id);
  EXPECT_EQ(nullptr, mailJob.thread);
  EXPECT_EQ(nullptr, mailJob.cancelEvent);
  // Its own completion once more, after the join: nothing left to finish.
  SendMessageW(dialog_, kMsgMailDone, 1, id);
  EXPECT_EQ(nullptr, mailJob.thread);
}

// The thread is put straight into mailJob without StartMailJob. Destroying the dialog must wait
// for it and close its handle, which makes a later wait on that handle fail.
TEST_F(CountdownTest, DestroyingTheDialogJoinsARunningMailThread) {
  DateSchedule(Shutdown, false);
  Start(3600);
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndAtOnce, nullptr, 0, nullptr));
  ASSERT_NE(nullptr, thread);
  mailJob.thread = thread;
  DestroyWindow(dialog_);
  EXPECT_EQ(nullptr, mailJob.thread);
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(thread, 0));  // handle closed
}

// The dialog is asked with the asking window in lParam and answers it with kMsgItemsToShow. That
// reply carries the current item and its wake item, here table cells [0][0] and [0][1].
TEST_F(CountdownTest, TheConfirmationDialogsAreAnsweredWithTheItems) {
  DateSchedule(Hibernate, true);
  Start(3600);
  WNDCLASSW wc{};
  wc.lpfnWndProc = AnsweringProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CountdownAskingWindow";
  RegisterClassW(&wc);
  HWND asking = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                wc.hInstance, nullptr);
  SendMessageW(dialog_, kMsgAskItems, 0, reinterpret_cast<LPARAM>(asking));
  EXPECT_EQ(&scheduleTable[0][0], answeredCurrent);
  EXPECT_EQ(&scheduleTable[0][1], answeredWake);
  DestroyWindow(asking);
}

}  // namespace
