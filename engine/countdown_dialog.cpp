/*
 * Runs the scheduler's countdown in a caption-less layered dialog built from an in-memory
 * template, ticking once a second until the current item falls due. Each tick reaps a finished
 * mail worker, plays the lead sound, brings the dialog forward and shows the time left. At zero it
 * hands the action to ExecutePowerAction, then starts the wake item's after-resume apps and sound,
 * and either finds the next due item or starts the end watch. The handlers share mailJob,
 * countdownText and actionLabel. WM_INITDIALOG resets them and starts the timer; WM_DESTROY
 * cancels a running mail and marks the run aborted.
 */
#include "countdown_dialog.h"

#include <commctrl.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "action_executor.h"
#include "action_names.h"
#include "appearance.h"
#include "count_window.h"
#include "layered_paint.h"
#include "main_window_state.h"
#include "next_due.h"
#include "private_messages.h"
#include "shared/clock.h"
#include "shared/power_actions.h"
#include "shared/timer_calls.h"

// Sixteen wide characters, the bound FormatCountdownText and OnInitDialog pass to swprintf; hours
// are not wrapped, so 36 hours shows as 36:00:00.
wchar_t countdownText[16];
// Rebuilt by MakeActionLabel only when RepaintCountWindow is asked to reload it; emptied at the
// start of each run.
wchar_t actionLabel[20];
// Set once the lead sound has played or its lead time has passed, so the sound plays at most once
// per item; cleared after each action.
uint8_t preSoundDone;
// Set once the dialog has been brought forward for this item; cleared after each action.
uint8_t broughtToFront;
// The run's one mail job: the mail before the action and the after-resume mail reuse it, and its
// owner is this dialog, which RunAborted compares against countdownDialog.
MailJob mailJob;

namespace {

// Created in OnInitDialog and deleted in OnDestroy; the two brushes are also handed to
// HandleCountPairFrontMessage.
HFONT countdownFont;
HBRUSH dialogBrush;
HBRUSH staticBrush;

// One tenth of a second short of 10 s counts as on time; 10 s late is skipped.
constexpr double kLatenessLimitDays = -0.00011574074074074073;

// The template: a caption-less layered pop-up with the right-aligned static.
std::vector<WORD> BuildCountdownTemplate() {
  // Each push adds WORDs, so words.size() below counts WORDs, not bytes.
  std::vector<WORD> words;
  auto push32 = [&words](DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  auto pushText = [&words](const wchar_t* text) {
    for (const wchar_t* p = text; *p; ++p) words.push_back(static_cast<WORD>(*p));
    words.push_back(0);
  };
  // Style and extended style are DWORDs, stored low word first.
  push32(WS_POPUP | DS_SETFONT);
  push32(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT);
  words.push_back(1);    // one control
  words.push_back(0);    // x
  words.push_back(0);    // y
  words.push_back(127);  // cx
  words.push_back(29);   // cy
  words.push_back(0);    // no menu
  words.push_back(0);    // standard class
  words.push_back(0);    // no title
  words.push_back(9);    // point size
  pushText(L"メイリオ");
  // Header of 13 words plus the font name's 4 characters and terminator gives 18, an even count,
  // so no pad is added here.
  if (words.size() % 2) words.push_back(0);  // DWORD alignment of the item
  push32(WS_CHILD | WS_VISIBLE | SS_RIGHT);
  push32(WS_EX_TRANSPARENT);
  words.push_back(0);
  words.push_back(0);
  words.push_back(127);
  words.push_back(29);
  words.push_back(kCountdownStaticId);
  // 0xFFFF followed by an ordinal names a predefined class; 0x0082 is the static class.
  words.push_back(0xFFFF);
  words.push_back(0x0082);  // static
  pushText(L"00:00:00");
  words.push_back(0);  // no creation data
  return words;
}

ScheduleItem* CurrentItem() { return ItemAtOrder(currentRow, currentPos); }
ScheduleItem* WakeItem() { return wakePos != -1 ? ItemAtOrder(wakeRow, wakePos) : nullptr; }

// Maps a 1-based entry to the profile's path and volume; an entry outside 1..kSoundCount returns
// null and leaves *volume untouched.
const wchar_t* ListedSound(int32_t entry, int32_t* volume) {
  if (entry < 1 || entry > kSoundCount) return nullptr;
  *volume = profileSettings.sounds.volumes[entry - 1];
  return profileSettings.sounds.paths[entry - 1];
}

// A worker that has ended is reaped here; its completion, still queued, is then stale.
void ReapEndedMailThread() {
  if (!mailJob.thread) return;
  DWORD exitCode = 0;
  if (GetExitCodeThread(mailJob.thread, &exitCode) && exitCode == STILL_ACTIVE) return;
  FinishMailJob(mailJob);
}

// The end also waits for the after-resume mail.
bool MailStillRuns() {
  // Reaping first means a worker that has already ended does not hold the end watch back.
  ReapEndedMailThread();
  return mailJob.thread != nullptr;
}

void CancelRunningMail() {
  // A job given up at exit is never joined (JoinMailJob returns at once for it), so it is neither
  // cancelled again nor logged.
  if (!mailJob.thread || mailJob.givenUp) return;
  CancelMailJob(&mailJob);
  FinishMailJob(mailJob);
  // Only a worker that reported itself cancelled counts as cut off.
  if (mailJob.cancelled) LogMailCutOff();
}

void FormatCountdownText(double diffDays) {
  // Rounds to whole seconds: 0.5 days gives 43200 s, shown as 12:00:00.
  int64_t seconds = std::llround(diffDays * 86400.0);
  if (seconds < 0) seconds = 0;  // the one late tick shows zero
  swprintf(countdownText, 16, L"%02d:%02d:%02d", static_cast<int>(seconds / 3600),
           static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

bool SkinnedForm() { return appearance.form == Skinned; }

void ShowCountdownText(HWND dialog) {
  if (SkinnedForm())
    SendMessageW(dialog, kMsgRepaintCountWindow, 0, 0);
  else
    SetDlgItemTextW(dialog, kCountdownStaticId, countdownText);
}

void OnCountdownTick(HWND dialog) {
  // Run every second, so a worker that has ended is joined even before its completion message is
  // handled.
  ReapEndedMailThread();
  ScheduleItem* item = CurrentItem();
  if (!item) return;

  SYSTEMTIME now;
  GetClockLocalTime(&now);
  // Truncated toward zero: 4.7 s left gives 4.
  const int64_t left = static_cast<int64_t>(std::trunc(SecondsBetween(targetTime, now)));

  if (item->soundIndex != 0 && !featureOff[0] && !preSoundDone) {
    const int64_t lead = item->soundSeconds;
    // Ticks can skip a value, so both lead and lead - 1 trigger: with a lead of 30, ticks at 31
    // and then 29 still play at 29.
    if (left == lead || left + 1 == lead) {
      preSoundDone = 1;
      PlayListedSound(kSchedulerCountdownStages, dialog, item->soundIndex);
    } else if (left < lead) {
      // Happens when the run starts with less than the lead time left.
      preSoundDone = 1;  // the lead time has passed
    }
  }

  const GeneralSettings& general = profileSettings.general;
  if (general.bringToFront == 1 && !broughtToFront && left <= general.bringToFrontSeconds) {
    broughtToFront = 1;
    if (countWindow) ShowWindow(countWindow, SW_SHOW);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
  }

  // Difference in fractional days; it also decides the late skip below.
  const double diff = ToOleDate(targetTime) - ToOleDate(now);
  FormatCountdownText(diff);
  ShowCountdownText(dialog);
  // Keeps counting while time remains, unless an end-now request forces the action early.
  if (diff > 0 && !endNowRequested) return;

  // Stopped first, so no further tick arrives while the action and its mail waits deliver
  // messages.
  CountdownTimers().killTimer(dialog, kCountdownTimer);
  if (confirmDialog) DestroyWindow(confirmDialog);
  if (featureDialog) DestroyWindow(featureDialog);
  CloseCountdownSound(kSchedulerCountdownStages);

  bool skipAfterResume = false;
  // A tick 12 s after the target gives diff about -0.000139, below the limit, so the action is
  // skipped and the wake item's apps and sound are suppressed.
  if (diff < kLatenessLimitDays) {
    suppressApps = 1;
    suppressSound = 1;
  } else {
    const int result = ExecutePowerAction(mailJob, item->action, wakeTime);
    // OnDestroy has already reset the run's state; nothing here may touch it.
    if (result == kExecuteAborted) return;  // the dialog is gone
    if (result == kExecuteFailed) {
      DestroyWindow(mainWindow);
      return;
    }
    // A refused action starts no after-resume stage.
    skipAfterResume = result == kExecuteCallFailed;
  }

  endNowRequested = 0;
  preSoundDone = 0;
  broughtToFront = 0;
  ClearAfterResumeStages();

  const ScheduleItem* wake = WakeItem();
  if (wake && !skipAfterResume) {
    if (wake->appDelays[0] != -1 && !featureOff[5] && !suppressApps)
      StartAfterResumeApps(kSchedulerCountdownStages, dialog, wakeRow, wakePos);
    if (wake->soundIndex != 0 && !featureOff[3] && !suppressSound)
      StartAfterResumeSound(dialog, wake->soundSeconds, wake->soundIndex);
  }
  // Feature switches cover one item only.
  std::memset(featureOff, 0, sizeof featureOff);

  SYSTEMTIME searchNow;
  GetClockLocalTime(&searchNow);
  // On success the timer restarts and lParam 1 makes RepaintCountWindow rebuild the action label
  // for the new item.
  if (SearchNextDueItem(searchNow)) {
    CountdownTimers().setTimer(dialog, kCountdownTimer, 1000);
    SendMessageW(dialog, kMsgRepaintCountWindow, 0, 1);
    return;
  }
  // Only date mode may run out of items; in any other mode an empty search ends the program.
  if (scheduleMode != DateMode) {
    MessageBoxW(nullptr, L"#2 予期しないエラーです", L"", MB_ICONERROR);
    DestroyWindow(mainWindow);
    return;
  }
  StartEndWatch(kSchedulerCountdownStages, dialog);
}

bool OnInitDialog(HWND dialog) {
  ResetCountdownStages();
  std::memset(featureOff, 0, sizeof featureOff);
  countdownDialog = dialog;
  countdownRunAborted = 0;
  endNowRequested = 0;  // a request from before this run is stale
  preSoundDone = 0;
  broughtToFront = 0;
  currentPos = -1;
  daysAhead = 0;
  appLaunchCursor = 0;
  // A fresh job owned by this dialog, so RunAborted can tell when this dialog has been replaced.
  mailJob = MailJob{};
  mailJob.owner = dialog;
  actionLabel[0] = L'\0';

  countdownFont = CreateFontW(17, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"Verdana");
  HWND text = GetDlgItem(dialog, kCountdownStaticId);
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(countdownFont), FALSE);
  MoveWindow(text, 17, 22, 94, 15, FALSE);

  // White becomes transparent through the colour key; with both brushes white, only the text stays
  // visible.
  SetLayeredWindowAttributes(dialog, RGB(255, 255, 255), 255, LWA_COLORKEY | LWA_ALPHA);
  dialogBrush = CreateSolidBrush(RGB(255, 255, 255));
  staticBrush = CreateSolidBrush(RGB(255, 255, 255));

  SYSTEMTIME now;
  GetClockLocalTime(&now);
  // Clearing countdownDialog makes CreateCountdownDialog see the mismatch and return null.
  if (!SearchNextDueItem(now)) {
    MessageBoxW(nullptr, L"#1 予期しないエラーです", L"", MB_ICONERROR);
    DestroyWindow(dialog);
    countdownDialog = nullptr;
    return false;
  }
  swprintf(countdownText, 16, L"%ls", L"00:00:00");
  SendMessageW(dialog, kMsgShowCountdownStatic, 0, 0);
  // Keeps the system awake, but not the display, for the whole run.
  CurrentPowerCalls().setExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  // Until the first tick one second later, the text shows 00:00:00.
  CountdownTimers().setTimer(dialog, kCountdownTimer, 1000);
  return true;
}

void OnDestroy(HWND dialog) {
  SendMessageW(dialog, kMsgStopSound, 0, 0);
  CancelRunningMail();  // exit and abort alike: no worker is cut off mid-dialogue
  countdownDialog = nullptr;
  // Lets a nested wait inside ExecutePowerAction notice that the run has ended and return
  // kExecuteAborted.
  countdownRunAborted = 1;
  endNowRequested = 0;
  CountdownTimers().killTimer(dialog, kCountdownTimer);
  EndCountdownStages(kSchedulerCountdownStages, dialog);
  if (countdownFont) DeleteObject(countdownFont);
  if (dialogBrush) DeleteObject(dialogBrush);
  if (staticBrush) DeleteObject(staticBrush);
  countdownFont = nullptr;
  dialogBrush = staticBrush = nullptr;
}

void RepaintCountWindow(LPARAM reloadLabel) {
  if (reloadLabel == 1) {
    const ScheduleItem* item = CurrentItem();
    // The range check keeps item->action inside the name tables.
    const bool known = item && item->action >= 0 && item->action <= WakeOnly;
    const wchar_t* display = known ? actionDisplayNames[item->action] : nullptr;
    // The resume-only item has no English key name; it keeps its display name.
    const wchar_t* english = known && item->action < WakeOnly ? actionKeyNames[item->action] : display;
    MakeActionLabel(actionLabel, english, display);
  }
  if (!countWindow) return;
  SideActions().paintCountWindow(actionLabel, countdownText);
}

// Only the live worker's own completion finishes the job; one from a worker
// already joined elsewhere names a job that is gone.
void OnMailDone(LPARAM completion) {
  if (IsLiveMailCompletion(&mailJob, completion)) FinishMailJob(mailJob);
}

}  // namespace

const CountdownStagesConfig kSchedulerCountdownStages = {
    SideActions, &mainWindow, &countWindow, &appLaunchCursor, ListedSound, MailStillRuns,
};

HWND CreateCountdownDialog() {
  const std::vector<WORD> words = BuildCountdownTemplate();
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                           nullptr, CountdownDialogProc, 0);
  // OnInitDialog clears countdownDialog when it fails, so a created but failed dialog is reported
  // as null.
  if (!dialog || !IsWindow(dialog) || countdownDialog != dialog) {
    countdownDialog = nullptr;
    return nullptr;
  }
  return dialog;
}

void RequestEndNow() {
  // Only records the request; the next tick performs the action.
  if (countdownDialog && IsWindow(countdownDialog)) endNowRequested = 1;
}

INT_PTR CALLBACK CountdownDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR handled = 0;
  // Count-pair and stage messages are taken first; only the rest reach the switch.
  if (HandleCountPairFrontMessage(dialog, message, wParam, lParam, kCountdownStaticId, dialogBrush, staticBrush, &handled))
    return handled;
  if (HandleCountdownStageMessage(kSchedulerCountdownStages, dialog, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog);
      return TRUE;
    case WM_TIMER:
      if (wParam == kCountdownTimer) OnCountdownTick(dialog);
      return TRUE;
    case WM_DESTROY:
      OnDestroy(dialog);
      return TRUE;
    case kMsgShowCountdownStatic:
      ShowWindow(GetDlgItem(dialog, kCountdownStaticId),
                 SkinnedForm() ? SW_HIDE : SW_SHOW);
      return TRUE;
    case kMsgRepaintCountWindow:
      RepaintCountWindow(lParam);
      return TRUE;
    case kMsgMailStep:
      // Advances control 1091 of the mail progress dialog by one step, if that dialog is open.
      if (mailProgressDialog) SendDlgItemMessageW(mailProgressDialog, 1091, PBM_STEPIT, 0, 0);
      return TRUE;
    case kMsgCancelMail:
      CancelRunningMail();
      return TRUE;
    case kMsgMailDone:
      OnMailDone(lParam);
      return TRUE;
    case kMsgAskItems: {
      HWND asking = reinterpret_cast<HWND>(lParam);
      // Replies with the current and wake items, either of which may be null.
      if (asking)
        SendMessageW(asking, kMsgItemsToShow, reinterpret_cast<WPARAM>(CurrentItem()),
                     reinterpret_cast<LPARAM>(WakeItem()));
      return TRUE;
    }
    default:
      return FALSE;
  }
}
