/*
 * Tests the program's main frame window. Each test creates the frame from the window class that
 * SetUp registers, with a modal driver answering the mode dialog that its creation opens. The test
 * then sends commands, tray callbacks, timers and activation to the frame and checks the globals
 * it shares with the dialogs: countdownDialog, featureDialog, soundMuted, endNowRequested,
 * trayIconData and the like. Popup windows from MakeFakeCountdown are put into those dialog
 * globals, and their procedure records what the frame sends and in which order. Password prompts,
 * popup menus and the about box are answered by ModalDriver callbacks while the frame's modal
 * loops wait. A last test checks the strings, accelerators, bitmaps and icons in the module's
 * resources.
 */
#include "main_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "action_names.h"
#include "count_window.h"
#include "mail_jobs.h"
#include "main_window_state.h"
#include "message_box_catcher.h"
#include "mode_dialog.h"
#include "modal_driver.h"
#include "private_messages.h"
#include "schedule_model.h"
#include "shared/error_log.h"
#include "temp_folder.h"
#include "tray_icon.h"
#include "wait.h"

using testing_support::CaughtMessageBoxes;
using testing_support::DescribeMenu;
using testing_support::FindMenuItem;
using testing_support::FindShownPopupMenu;
using testing_support::FindThreadDialogWithControl;
using testing_support::MenuItemInfo;
using testing_support::ModalDriver;
using testing_support::PumpMessagesUntil;
using testing_support::PumpPendingMessages;
using testing_support::TempFolderTest;

namespace {

// Lock stores this as the password hash. The locked tests then treat "abc" as the right answer and
// reject "ABC", "wrong" and "nope", so the check is case-sensitive.
constexpr const char* kRightDigest = "a9993e364706816aba3e25717850c26c9cd0d89d";  // "abc"

// Stands in for the countdown dialog: records what the main window sends it
// and answers the playing query.
std::vector<UINT> countdownMessages;
// Runs parallel to countdownMessages: entry i is the wParam of message i.
std::vector<WPARAM> countdownWParams;
// The value FakeCountdownProc reports back when it is asked whether sound is playing.
bool countdownPlaying;

// Records only messages from WM_APP up to the start of the registered-message range at 0xC000. The
// system messages a window gets while it is created, shown or destroyed therefore never reach the
// vectors, and tests can compare them exactly.
LRESULT CALLBACK FakeCountdownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_APP && message < 0xC000) {
    countdownMessages.push_back(message);
    countdownWParams.push_back(wParam);
    // The sender passes a pointer to one byte in lParam and reads the answer from it after
    // SendMessage returns.
    if (message == kMsgQueryPlaying) *reinterpret_cast<uint8_t*>(lParam) = countdownPlaying ? 1 : 0;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the class once, through the static initializer, and creates a new hidden 50x50 popup
// on each call. Tests use these popups for countdownDialog, countWindow, confirmDialog,
// featureDialog and mainDialog alike.
HWND MakeFakeCountdown() {
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FakeCountdownProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FakeCountdownDialog";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  return CreateWindowExW(0, L"FakeCountdownDialog", L"", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Presses OK in the mode dialog once it is up, with the mode the model has.
bool AnswerModeDialog() {
  // The mode dialog is recognized by its date-mode radio button. The OK click is posted rather
  // than sent, so the dialog handles it in its own message loop and not inside this callback.
  HWND mode = testing_support::FindThreadDialogWithControl(kDateModeRadioId);
  if (!mode) return false;
  PostMessageW(mode, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return true;
}

// Creates the frame; with no profile to load, its creation asks for the mode.
HWND CreateFrame(DWORD style) {
  // The driver must exist before CreateWindowExW, because the mode dialog opens and is closed
  // inside that call, during the frame's creation.
  testing_support::ModalDriver answer(AnswerModeDialog);
  return CreateWindowExW(0, className, windowTitle, style, 0, 0, 400, 300, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

class MainWindowTest : public TempFolderTest {
 protected:
  // Each test starts from the same shared state, because the frame reads these globals to choose
  // menus and to decide whether a command acts at all.
  void SetUp() override {
    TempFolderTest::SetUp();
    // The class and the title and class-name strings are loaded once per process. CreateFrame
    // passes those strings to CreateWindowExW.
    static bool registered = [] {
      HINSTANCE instance = GetModuleHandleW(nullptr);
      LoadStringW(instance, 103, windowTitle, 100);
      LoadStringW(instance, 109, className, 100);
      return RegisterWindowClasses(instance);
    }();
    ASSERT_TRUE(registered);
    // Zeroing the settings turns the password lock off, so commands prompt only in tests that call
    // Lock.
    memset(&profileSettings, 0, sizeof profileSettings);
    scheduleMode = DateMode;
    startProfileName[0] = L'\0';
    countWindowCreated = 0;
    soundMuted = 0;
    countWindowSettings.clickThrough = false;
    endNowRequested = 0;
    // With every run window null, the frame sees no countdown running.
    countdownDialog = countWindow = confirmDialog = featureDialog = aboutDialog = nullptr;
    countdownMessages.clear();
    countdownWParams.clear();
    countdownPlaying = false;
    window_ = CreateFrame(WS_SYSMENU | WS_MINIMIZEBOX);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
  }
  // Tests can leave the feature or countdown window standing. They are destroyed here, before the
  // frame.
  void TearDown() override {
    if (featureDialog && IsWindow(featureDialog)) DestroyWindow(featureDialog);
    if (countdownDialog && IsWindow(countdownDialog)) DestroyWindow(countdownDialog);
    if (IsWindow(window_)) DestroyWindow(window_);
    countdownDialog = nullptr;
    // Takes the WM_QUIT of the destroyed frame, so no later modal loop sees it.
    PumpPendingMessages();
    TempFolderTest::TearDown();
  }

  void Lock() {
    profileSettings.general.passwordLock = 1;
    // The hash is 40 characters plus its terminator and must fit in passwordHash.
    strcpy(profileSettings.general.passwordHash, kRightDigest);
  }

  // Runs a command while answering any password prompt with the given texts
  // in turn ("" = Cancel). Returns how many prompts appeared.
  int CommandWithAnswers(UINT id, std::vector<std::wstring> answers) {
    // Counts distinct prompt windows, not typed answers.
    int prompts = 0;
    size_t next = 0;
    HWND lastPrompt = nullptr;
    std::wstring lastTyped;
    ModalDriver driver([&] {
      // A password prompt is recognized by control 1148, which is also its edit box.
      HWND prompt = FindThreadDialogWithControl(1148);
      if (!prompt) return false;
      HWND edit = GetDlgItem(prompt, 1148);
      // A wrong password leaves the prompt open with the edit cleared.
      if (prompt != lastPrompt || GetWindowTextLengthW(edit) == 0) {
        // A new window counts as a new prompt. Within the same window, an emptied edit means the
        // last answer was rejected, so the next answer is typed. Example: for {"wrong", "ABC",
        // ""}, one prompt gets "wrong" and then "ABC", each cleared after rejection, and then
        // Cancel, so the function returns 1.
        if (prompt != lastPrompt) ++prompts;
        lastPrompt = prompt;
        // Running out of answers also cancels, so the command never stays blocked on a prompt.
        if (next >= answers.size() || answers[next].empty()) {
          ++next;
          SendMessageW(prompt, WM_COMMAND, IDCANCEL, 0);
          return false;
        }
        SetWindowTextW(edit, answers[next++].c_str());
        SendMessageW(prompt, WM_COMMAND, IDOK, 0);
      }
      // Always returns false, so the same callback keeps handling each further prompt the command
      // opens.
      return false;
    });
    // SendMessage runs the command to its end, prompts included, so the count is final when this
    // returns.
    SendMessageW(window_, WM_COMMAND, id, 0);
    return prompts;
  }

  // Opens the tray menu as a right click on icon 1 would, copies its items and closes it with
  // EndMenu.
  std::vector<MenuItemInfo> ShowTrayMenuAndRead() {
    std::vector<MenuItemInfo> items;
    ModalDriver driver([&] {
      HMENU shown = FindShownPopupMenu();
      if (!shown) return false;
      items = DescribeMenu(shown);
      EndMenu();
      return true;
    });
    // The callback is posted, not sent, so the menu's modal loop runs inside the pump below, where
    // the driver can reach it.
    PostMessageW(window_, kMsgTrayCallback, 1, WM_RBUTTONDOWN);
    // If no menu ever shows, the expectation fails and an empty list is returned.
    EXPECT_TRUE(PumpMessagesUntil([&] { return driver.finished(); }));
    return items;
  }

  HWND window_ = nullptr;
};

// Checks the fonts, bitmaps, tray icon record, names and positions that the frame's creation sets
// up for the dialogs.
TEST_F(MainWindowTest, CreationPreparesWhatTheDialogsUse) {
  EXPECT_EQ(mainWindow, window_);
  ASSERT_NE(mainDialog, nullptr);
  EXPECT_EQ(GetParent(mainDialog), window_);
  EXPECT_STREQ(modeNameText, L"日時指定");
  EXPECT_NE(uiFont, nullptr);
  EXPECT_NE(uiBoldFont, nullptr);
  EXPECT_NE(uiUnderlineFont, nullptr);
  EXPECT_NE(separatorPen, nullptr);
  for (int i = 0; i < kButtonBitmapCount; ++i) {
    BITMAP bm{};
    // Button bitmap i comes from resource 164 + i; the resource test below checks the same ids.
    ASSERT_NE(buttonBitmaps[i], nullptr) << 164 + i;
    ASSERT_NE(buttonBitmapDCs[i], nullptr) << 164 + i;
    GetObjectW(buttonBitmaps[i], sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 28);
    EXPECT_EQ(bm.bmHeight, 28);
  }
  // The full record: 956 bytes in a 32-bit build, 976 in a 64-bit one.
  EXPECT_EQ(trayIconData.cbSize, sizeof(void*) == 4 ? 956u : 976u);
  EXPECT_EQ(trayIconData.hWnd, window_);
  EXPECT_EQ(trayIconData.uID, 1u);
  EXPECT_EQ(trayIconData.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(trayIconData.uCallbackMessage, 0x8064u);
  EXPECT_STREQ(trayIconData.szTip, L"設定中");
  EXPECT_NE(trayIconData.hIcon, nullptr);
  EXPECT_EQ(windowsVersion.dwMajorVersion, 6u);
  EXPECT_STREQ(actionKeyNames[4], L"Sleep");
  EXPECT_STREQ(actionDisplayNames[4], L"スリープ");
  EXPECT_STREQ(actionDisplayNames[5], L"復帰");
  const std::wstring capture = defaultCaptureFolder;
  ASSERT_GE(capture.size(), 3u);
  EXPECT_EQ(capture.substr(capture.size() - 3), L"\\ss");
  // The count window's home position centres a 121x44 window in the work area. For example, a
  // right edge of 1920 gives (1920 - 121) / 2 = 899 by integer division.
  EXPECT_EQ(countWindowSettings.homePosition.x, (workArea.right - 121) / 2);
  EXPECT_EQ(countWindowSettings.homePosition.y, (workArea.bottom - 44) / 2);
}

// InitPowerActionNames takes the major system version. Version 5 gives the Standby names and 6 the
// Sleep names, and the last call puts back what later tests expect.
TEST_F(MainWindowTest, PowerActionNamesBeforeVistaSayStandby) {
  InitPowerActionNames(5);
  EXPECT_STREQ(actionKeyNames[4], L"Standby");
  EXPECT_STREQ(actionDisplayNames[4], L"スタンバイ");
  EXPECT_STREQ(actionKeyNames[3], L"Hibernation");
  InitPowerActionNames(6);
  EXPECT_STREQ(actionKeyNames[4], L"Sleep");
}

// With countWindowCreated at 0, the tray offers only two items.
TEST_F(MainWindowTest, TrayShowsMenu109BeforeTheFirstCountWindow) {
  const auto items = ShowTrayMenuAndRead();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, L"終了");
  EXPECT_EQ(items[0].id, 105u);
  EXPECT_EQ(items[1].text, L"バージョン情報");
  EXPECT_EQ(items[1].id, 0x801du);
  EXPECT_TRUE(IsWindow(window_));
}

// Once a count window has been created, the larger menu appears, and its checks and grays follow
// the shared flags and the countdown's answer about playing.
TEST_F(MainWindowTest, TrayShowsMenu146WithItsStates) {
  countWindowCreated = 1;
  countWindowSettings.clickThrough = true;
  soundMuted = 1;
  countdownDialog = MakeFakeCountdown();
  countdownPlaying = true;
  auto items = ShowTrayMenuAndRead();
  const MenuItemInfo* through = FindMenuItem(items, L"カウント画面上でのマウス操作を透過する");
  const MenuItemInfo* stop = FindMenuItem(items, L"停止");
  const MenuItemInfo* mute = FindMenuItem(items, L"ミュート");
  const MenuItemInfo* endNow = FindMenuItem(items, L"今すぐ終了する");
  ASSERT_TRUE(through && stop && mute && endNow);
  EXPECT_TRUE(through->checked);
  EXPECT_FALSE(stop->grayed);
  EXPECT_TRUE(mute->checked);
  EXPECT_FALSE(endNow->grayed);
  EXPECT_EQ(endNow->id, 0x802fu);
  EXPECT_FALSE(FindMenuItem(items, L"機能の有効/無効")->grayed);
  // Command ids the frame must handle, matched to the menu text that carries them.
  const struct {
    const wchar_t* text;
    UINT id;
  } commands[] = {{L"カウント画面を既定位置に移動", 0x800b}, {L"停止", 0x800d}, {L"ミュート", 0x800e},
                  {L"カウント画面上でのマウス操作を透過する", 0x8012}, {L"設定情報の確認", 0x801e},
                  {L"機能の有効/無効", 0x8027}, {L"中断", 0x8003}, {L"終了", 105}, {L"バージョン情報", 0x801c}};
  for (const auto& c : commands) {
    const MenuItemInfo* item = FindMenuItem(items, c.text);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->id, c.id);
  }

  // Not playing, not muted, not click-through; after an abort no countdown runs.
  countdownPlaying = false;
  soundMuted = 0;
  countWindowSettings.clickThrough = false;
  items = ShowTrayMenuAndRead();
  EXPECT_TRUE(FindMenuItem(items, L"停止")->grayed);
  EXPECT_FALSE(FindMenuItem(items, L"ミュート")->checked);
  EXPECT_FALSE(FindMenuItem(items, L"カウント画面上でのマウス操作を透過する")->checked);
  // The abort clears the countdown, but countWindowCreated stays set. The same menu therefore
  // comes back, with the items that need a countdown grayed.
  SendMessageW(window_, WM_COMMAND, kCmdAbort, 0);
  items = ShowTrayMenuAndRead();
  ASSERT_NE(FindMenuItem(items, L"中断"), nullptr) << "menu 146 stays after an abort";
  EXPECT_TRUE(FindMenuItem(items, L"停止")->grayed);
  EXPECT_TRUE(FindMenuItem(items, L"今すぐ終了する")->grayed);
  EXPECT_TRUE(FindMenuItem(items, L"機能の有効/無効")->grayed);
}

// Counts each thread window that has control 2000, by which the feature dialog is recognized.
BOOL CALLBACK CountFeatureDialogs(HWND window, LPARAM count) {
  if (GetDlgItem(window, 2000)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Without a countdown the command opens nothing. With one, the frame first asks the countdown for
// its items, once.
TEST_F(MainWindowTest, FeatureSwitchesNeedARunningCountdown) {
  SendMessageW(window_, WM_COMMAND, kCmdFeatureSwitches, 0);
  EXPECT_EQ(featureDialog, nullptr);
  countdownDialog = MakeFakeCountdown();
  SendMessageW(window_, WM_COMMAND, kCmdFeatureSwitches, 0);
  ASSERT_NE(featureDialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(featureDialog)) << "the user must see the switches";
  EXPECT_EQ(FindThreadDialogWithControl(2000), featureDialog);
  EXPECT_EQ(countdownMessages, std::vector<UINT>{kMsgAskItems});
  // A second command while it is open opens no second one.
  HWND open = featureDialog;
  SendMessageW(window_, WM_COMMAND, kCmdFeatureSwitches, 0);
  EXPECT_EQ(featureDialog, open);
  EXPECT_EQ(countdownMessages, std::vector<UINT>{kMsgAskItems});
  int dialogs = 0;
  // Enumerates every window of the thread, so a second dialog is found even if featureDialog was
  // never pointed at it.
  EnumThreadWindows(GetCurrentThreadId(), CountFeatureDialogs, reinterpret_cast<LPARAM>(&dialogs));
  EXPECT_EQ(dialogs, 1);
}

// Only icon id 1 belongs to the frame; a callback with id 2 must open no menu.
TEST_F(MainWindowTest, TrayCallbackForAnotherIconIsIgnored) {
  bool shown = false;
  ModalDriver driver([&] {
    if (FindShownPopupMenu()) {
      shown = true;
      EndMenu();
    }
    return false;
  });
  SendMessageW(window_, kMsgTrayCallback, 2, WM_RBUTTONDOWN);
  PumpPendingMessages();
  EXPECT_FALSE(shown);
}

// Stop and mute are passed on to the countdown window. Mute also flips soundMuted each time, and
// click-through changes only the shared setting.
TEST_F(MainWindowTest, SoundCommandsGoToTheCountdownDialog) {
  countdownDialog = MakeFakeCountdown();
  SendMessageW(window_, WM_COMMAND, kCmdStopSound, 0);
  SendMessageW(window_, WM_COMMAND, kCmdMute, 0);
  EXPECT_EQ(soundMuted, 1);
  SendMessageW(window_, WM_COMMAND, kCmdMute, 0);
  EXPECT_EQ(soundMuted, 0);
  EXPECT_EQ(countdownMessages, (std::vector<UINT>{kMsgStopSound, kMsgApplyMute, kMsgApplyMute}));
  SendMessageW(window_, WM_COMMAND, kCmdClickThrough, 0);
  EXPECT_TRUE(countWindowSettings.clickThrough);
}

// The frame moves the countdown window to homePosition and sizes it to 121x44, whatever its size
// was.
TEST_F(MainWindowTest, MoveHomePlacesTheCountdownDialog) {
  countdownDialog = MakeFakeCountdown();
  countWindowSettings.homePosition = POINT{123, 45};
  SendMessageW(window_, WM_COMMAND, kCmdMoveCountHome, 0);
  RECT r;
  GetWindowRect(countdownDialog, &r);
  EXPECT_EQ(r.left, 123);
  EXPECT_EQ(r.top, 45);
  EXPECT_EQ(r.right - r.left, 121);
  EXPECT_EQ(r.bottom - r.top, 44);
}

// Records, when the countdown is asked to cancel its mail, whether the run's
// dialogs still stood.
bool dialogsStoodAtCancel;
// The window that must still exist when the countdown is asked to cancel its mail.
HWND watchedConfirm;
HWND watchedFeature;
// Checks its condition on the cancel request and then forwards to FakeCountdownProc, so the
// message is still recorded.
LRESULT CALLBACK OrderWatchingCountdownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgCancelMail) dialogsStoodAtCancel = IsWindow(watchedConfirm) && IsWindow(watchedFeature);
  return FakeCountdownProc(window, message, wParam, lParam);
}

TEST_F(MainWindowTest, AbortCancelsTheMailBeforeClosingTheRunDialogs) {
  countdownDialog = MakeFakeCountdown();
  // Replaces this one window's procedure; the other popups keep recording without the check.
  SetWindowLongPtrW(countdownDialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OrderWatchingCountdownProc));
  confirmDialog = watchedConfirm = MakeFakeCountdown();
  featureDialog = watchedFeature = MakeFakeCountdown();
  dialogsStoodAtCancel = false;
  SendMessageW(window_, WM_COMMAND, kCmdAbort, 0);
  EXPECT_EQ(countdownMessages, std::vector<UINT>{kMsgCancelMail}) << "cancelled once";
  EXPECT_TRUE(dialogsStoodAtCancel);
  EXPECT_FALSE(IsWindow(watchedConfirm));
  EXPECT_FALSE(IsWindow(watchedFeature));
}

TEST_F(MainWindowTest, AbortEndsTheRunAndShowsTheFrame) {
  countdownDialog = MakeFakeCountdown();
  countWindow = MakeFakeCountdown();
  HWND dialog = countdownDialog;
  HWND count = countWindow;
  confirmDialog = MakeFakeCountdown();
  featureDialog = MakeFakeCountdown();
  HWND confirm = confirmDialog;
  HWND feature = featureDialog;
  // Set beforehand, so the test can see that the abort clears it.
  endNowRequested = 1;
  // Hidden, so the test can see that the abort shows the frame again.
  ShowWindow(window_, SW_HIDE);
  SendMessageW(window_, WM_COMMAND, kCmdAbort, 0);
  EXPECT_EQ(countdownMessages, std::vector<UINT>{kMsgCancelMail});
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(count));
  EXPECT_FALSE(IsWindow(confirm));
  EXPECT_FALSE(IsWindow(feature));
  EXPECT_EQ(countdownDialog, nullptr);
  EXPECT_EQ(countWindow, nullptr);
  EXPECT_EQ(endNowRequested, 0) << "a stale end-now request would act at the next start";
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_STREQ(trayIconData.szTip, L"設定中...");
}

// A countdownDialog of null or -1 must not count as a running countdown.
TEST_F(MainWindowTest, EndNowNeedsARunningCountdown) {
  SendMessageW(window_, WM_COMMAND, kCmdEndNow, 0);
  EXPECT_EQ(endNowRequested, 0);
  // A failed creation's sentinel is no countdown dialog either.
  countdownDialog = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
  SendMessageW(window_, WM_COMMAND, kCmdEndNow, 0);
  SendMessageW(window_, WM_COMMAND, kCmdStopSound, 0);
  // These two commands must also leave the -1 handle alone; here they only need to return.
  SendMessageW(window_, WM_COMMAND, kCmdMoveCountHome, 0);
  EXPECT_EQ(endNowRequested, 0);
  countdownDialog = MakeFakeCountdown();
  SendMessageW(window_, WM_COMMAND, kCmdEndNow, 0);
  EXPECT_EQ(endNowRequested, 1);
}

// Exit destroys the countdown window and the frame, clears mainDialog and leaves a WM_QUIT in the
// queue.
TEST_F(MainWindowTest, ExitDestroysTheRunAndTheFrame) {
  countdownDialog = MakeFakeCountdown();
  HWND dialog = countdownDialog;
  SendMessageW(window_, WM_COMMAND, kCmdExit, 0);
  EXPECT_EQ(countdownMessages, std::vector<UINT>{}) << "the exit's own wait ends the run's mail";
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(mainDialog, nullptr);
  MSG msg;
  // Removes the WM_QUIT, so it cannot end a modal loop in a later test.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Stands for the test mail dialog: its destroy cancels and joins its job.
MailJob testMailStandIn;
// When destroyed, the window cancels and joins the job, if its thread was started.
LRESULT CALLBACK JoiningDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY && testMailStandIn.thread) {
    CancelMailJob(&testMailStandIn);
    JoinMailJob(&testMailStandIn);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The exit gives an interactive test mail one wait of kMailWorkerEndLimitMs. The window's own join
// then returns even though the worker is still stuck, which is why the elapsed time must lie
// between that limit less 50 ms and twice the limit.
TEST_F(MainWindowTest, TheExitGivesATestMailOneLimitBeforeItsDialogJoinsIt) {
  mainDialog = MakeFakeCountdown();
  SetWindowLongPtrW(mainDialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(JoiningDialogProc));
  testMailStandIn = MailJob{};
  testMailStandIn.owner = mainDialog;
  testMailStandIn.interactive = 1;
  testing_support::ArmStuckWorkers();
  ASSERT_TRUE(StartMailJob(&testMailStandIn, testing_support::StuckWorker));
  // Watches the stuck worker's thread, so the test can tell afterwards whether it was still
  // running.
  testing_support::StuckWorkerWatch worker(testMailStandIn.thread);
  ASSERT_TRUE(worker.Watching());
  const ULONGLONG start = GetTickCount64();
  SendMessageW(window_, WM_COMMAND, kCmdExit, 0);
  const ULONGLONG exitTook = GetTickCount64() - start;
  const bool runningAfterExit = worker.Running();
  // Lets the stuck worker go before the expectations run.
  worker.Release();
  EXPECT_TRUE(runningAfterExit) << "the dialog's own join waited past the exit's limit";
  EXPECT_GE(exitTook, kMailWorkerEndLimitMs - 50) << "the test mail was not given its time";
  EXPECT_LT(exitTook, 2 * kMailWorkerEndLimitMs) << "the exit waited for it more than once";
  EXPECT_FALSE(IsWindow(window_));
  const std::wstring log = testing_support::ReadUtf16Text(temp_.Path(kSchedulerErrorLogName));
  EXPECT_EQ(std::wstring::npos, log.find(L"メール")) << "the user's own test mail is not logged";
  // A given-up job is left to the process's end; the test lets go of it here.
  if (testMailStandIn.givenUp) {
    CloseHandle(testMailStandIn.thread);
    CloseHandle(testMailStandIn.cancelEvent);
  }
  testMailStandIn = MailJob{};
}

// A mail worker that ends only a while after its cancel, as one does that
// waits out the reply to a text it has sent.
volatile LONG slowWorkerEnded;
// Waits up to 60 s for its cancel event, then 1.5 s more before it reports that it ended.
unsigned __stdcall SlowToEndMailWorker(void* parameter) {
  MailJob* job = static_cast<MailJob*>(parameter);
  WaitForSingleObject(job->cancelEvent, 60000);
  Sleep(1500);
  job->cancelled = 1;  // as a worker does that stopped before its mail went out
  InterlockedExchange(&slowWorkerEnded, 1);
  return 0;
}

TEST_F(MainWindowTest, TheFramesEndCancelsAndWaitsForEveryMailWorker) {
  // As on the error exit, which destroys the frame with an after-resume
  // mail still running and its countdown dialog left standing.
  static MailJob job;
  job = MailJob{};
  job.owner = window_;
  slowWorkerEnded = 0;
  ASSERT_TRUE(StartMailJob(&job, SlowToEndMailWorker));
  // Destroying the frame must cancel the job and wait for the slow worker before DestroyWindow
  // returns.
  DestroyWindow(window_);
  EXPECT_EQ(1, slowWorkerEnded) << "the worker would be cut off by the process's end";
  // After the join, the thread and cancel-event handles are closed and cleared.
  EXPECT_EQ(nullptr, job.thread);
  EXPECT_EQ(nullptr, job.cancelEvent);
  const std::wstring log = testing_support::ReadUtf16Text(temp_.Path(kSchedulerErrorLogName));
  // The worker set cancelled, and the job was not interactive, so the frame writes this line to
  // the error log.
  EXPECT_NE(std::wstring::npos, log.find(L"中断または終了により、メールの送信を中止しました。"))
      << "the mail that did not go out left no line";
}

TEST_F(MainWindowTest, LockedExitWithAWrongPasswordKeepsRunning) {
  Lock();
  // One prompt takes two wrong answers and then Cancel; the frame keeps running.
  EXPECT_EQ(CommandWithAnswers(kCmdExit, {L"wrong", L"ABC", L""}), 1);
  EXPECT_TRUE(IsWindow(window_));
  int wrong = 0;
  for (const auto& box : CaughtMessageBoxes()) wrong += box.text == L"パスワードが違います。";
  EXPECT_EQ(wrong, 2);
  // The right password ends the frame on the first try.
  EXPECT_EQ(CommandWithAnswers(kCmdExit, {L"abc"}), 1);
  EXPECT_FALSE(IsWindow(window_));
}

TEST_F(MainWindowTest, LockedAbortAsksAndCancelKeepsTheRun) {
  Lock();
  countdownDialog = MakeFakeCountdown();
  EXPECT_EQ(CommandWithAnswers(kCmdAbort, {L""}), 1);
  // Cancel keeps the run; the right password then aborts it.
  EXPECT_TRUE(CountdownDialogExists());
  EXPECT_EQ(CommandWithAnswers(kCmdAbort, {L"abc"}), 1);
  EXPECT_FALSE(CountdownDialogExists());
}

TEST_F(MainWindowTest, LockedEndNowAsksOnceOnly) {
  Lock();
  countdownDialog = MakeFakeCountdown();
  // The wrong answer is rejected and then cancelled, so no end-now request is made.
  EXPECT_EQ(CommandWithAnswers(kCmdEndNow, {L"nope", L""}), 1);
  EXPECT_EQ(endNowRequested, 0);
  const auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u) << "the wrong password is told once";
  EXPECT_EQ(boxes[0].text, L"パスワードが違います。");
  EXPECT_EQ(CommandWithAnswers(kCmdEndNow, {L"abc"}), 1);
  EXPECT_EQ(endNowRequested, 1);
  // Once end-now is requested, repeating the command neither prompts nor changes the request.
  EXPECT_EQ(CommandWithAnswers(kCmdEndNow, {L"abc"}), 0) << "a second end-now asks nothing";
  EXPECT_EQ(endNowRequested, 1);
}

TEST_F(MainWindowTest, LockedFeatureSwitchesAskAndOpenOnce) {
  Lock();
  countdownDialog = MakeFakeCountdown();
  // A cancelled prompt opens no dialog.
  EXPECT_EQ(CommandWithAnswers(kCmdFeatureSwitches, {L""}), 1);
  EXPECT_EQ(featureDialog, nullptr);
  EXPECT_EQ(CommandWithAnswers(kCmdFeatureSwitches, {L"abc"}), 1);
  ASSERT_NE(featureDialog, nullptr);
  HWND open = featureDialog;
  // With the dialog already open, the command returns before it prompts.
  EXPECT_EQ(CommandWithAnswers(kCmdFeatureSwitches, {L"abc"}), 0) << "an open dialog is left alone";
  EXPECT_EQ(featureDialog, open);
}

// Even when locked, these commands run without a password prompt.
TEST_F(MainWindowTest, UnprotectedCommandsNeverAsk) {
  Lock();
  countdownDialog = MakeFakeCountdown();
  for (UINT id : {kCmdMoveCountHome, kCmdStopSound, kCmdMute, kCmdClickThrough, kCmdConfirm})
    EXPECT_EQ(CommandWithAnswers(id, {L""}), 0) << id;
  // The about box is modal: close it as soon as it shows, and count no prompt before it.
  for (UINT id : {kCmdAboutIdle, kCmdAboutRunning}) {
    bool aboutShown = false;
    // The about box is modal and must be closed before the command's SendMessage can return. Its
    // driver runs alongside the one in CommandWithAnswers.
    ModalDriver closeAbout([&] {
      HWND about = FindThreadDialogWithControl(1132);
      if (!about) return false;
      aboutShown = true;
      SendMessageW(about, WM_COMMAND, IDOK, 0);
      return true;
    });
    EXPECT_EQ(CommandWithAnswers(id, {L""}), 0) << id;
    EXPECT_TRUE(aboutShown) << id;
  }
}

// The switch message asks for the mode again, destroys the old main dialog and creates a new child
// of the frame.
TEST_F(MainWindowTest, ModeSwitchReplacesTheMainDialog) {
  HWND before = mainDialog;
  testing_support::ModalDriver answer(AnswerModeDialog);
  SendMessageW(window_, kMsgSwitchMode, 0, 0);
  EXPECT_TRUE(answer.finished());
  EXPECT_FALSE(IsWindow(before));
  ASSERT_NE(mainDialog, nullptr);
  EXPECT_NE(mainDialog, before);
  EXPECT_EQ(GetParent(mainDialog), window_);
}

// The shell broadcasts "TaskbarCreated" when the taskbar is recreated. The frame must add its icon
// again with the current tip.
TEST_F(MainWindowTest, TaskbarCreatedAddsTheIconAgain) {
  SetTrayTip(L"running");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &trayIconData));
  // A second delete fails, which proves the first one removed the icon.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &trayIconData)) << "the icon is gone";
  SendMessageW(window_, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_STREQ(trayIconData.szTip, L"running");
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &trayIconData)) << "the icon is back";
}

// The retry timer adds the icon back when it is missing.
TEST_F(MainWindowTest, TrayRetryTimerAddsAMissingIcon) {
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &trayIconData));
  SendMessageW(window_, WM_TIMER, kTrayRetryTimer, 0);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &trayIconData)) << "the icon is back";
}

// A double click on icon 1 shows both run windows.
TEST_F(MainWindowTest, DoubleClickShowsTheRunWindows) {
  countdownDialog = MakeFakeCountdown();
  countWindow = MakeFakeCountdown();
  SendMessageW(window_, kMsgTrayCallback, 1, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(IsWindowVisible(countdownDialog));
  EXPECT_TRUE(IsWindowVisible(countWindow));
  // TearDown does not destroy the count window, so the test does it here.
  DestroyWindow(countWindow);
  countWindow = nullptr;
}

// The frame forwards activation to mainDialog as kMsgMainDialogActivate, with wParam 1 for active
// and 0 for inactive.
TEST_F(MainWindowTest, ActivationIsPassedToTheMainDialog) {
  HWND realDialog = mainDialog;
  mainDialog = MakeFakeCountdown();
  SendMessageW(window_, WM_ACTIVATE, WA_ACTIVE, 0);
  SendMessageW(window_, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(countdownMessages, (std::vector<UINT>{kMsgMainDialogActivate, kMsgMainDialogActivate}));
  EXPECT_EQ(countdownWParams, (std::vector<WPARAM>{1, 0}));
  // Puts the real dialog back, so TearDown's destruction of the frame handles it.
  DestroyWindow(mainDialog);
  mainDialog = realDialog;
}

// Recreates the frame with startProfileName naming a profile that does not exist.
class MainWindowStartProfileTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // The window is created by the base fixture; set the name for a second one.
    MainWindowTest::SetUp();
    DestroyWindow(window_);
    PumpPendingMessages();
    // Clears the message boxes caught during the first frame's life, so only the second creation's
    // boxes remain.
    testing_support::ClearCaughtMessageBoxes();
    wcscpy(startProfileName, L"nothere");
    // Emptied, so the test can see the mode dialog set it again.
    modeNameText[0] = L'\0';
    window_ = CreateFrame(WS_SYSMENU);
    ASSERT_NE(window_, nullptr);
  }
};

// Cancelling the mode dialog at start-up makes the frame's creation fail, and its tray icon must
// be removed too.
TEST_F(MainWindowTest, EndInTheStartUpModeDialogLeavesNoTrayIcon) {
  DestroyWindow(window_);
  PumpPendingMessages();
  // The first frame removed its icon when destroyed, so a failed delete later can only mean the
  // second creation removed its own.
  ASSERT_FALSE(Shell_NotifyIconW(NIM_DELETE, &trayIconData)) << "the first frame took its icon along";
  mainDialog = nullptr;
  bool answered = false;
  testing_support::ModalDriver end([&] {
    HWND mode = FindThreadDialogWithControl(kDateModeRadioId);
    if (!mode) return false;
    answered = true;
    PostMessageW(mode, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
  });
  window_ = CreateWindowExW(0, className, windowTitle, WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 400, 300, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  EXPECT_TRUE(answered);
  EXPECT_EQ(window_, nullptr) << "\"終了\" makes the creation fail";
  EXPECT_EQ(mainDialog, nullptr);
  // The record was filled for icon 1 before the mode dialog opened.
  EXPECT_EQ(trayIconData.uID, 1u) << "the icon was added first";
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &trayIconData)) << "the icon stayed in the tray";
}

// A profile that cannot load is reported in a box, its name is cleared so no run starts, and the
// mode is asked instead.
TEST_F(MainWindowStartProfileTest, AProfileThatCannotLoadIsForgotten) {
  EXPECT_STREQ(startProfileName, L"") << "the main dialog must not start a run";
  bool reported = false;
  for (const auto& box : CaughtMessageBoxes()) reported |= box.caption == L"プロファイル読み込みエラー";
  EXPECT_TRUE(reported);
  EXPECT_STREQ(modeNameText, L"日時指定") << "with no profile the mode dialog was asked";
}

}  // namespace

namespace {

// Checks the module's resources: the two strings the frame uses for title and class, the
// accelerator table, the button and other bitmap sizes, and icon sizes.
TEST(SchedulerResourcesTest, StringsAndAccelerators) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  wchar_t text[100] = L"";
  ASSERT_GT(LoadStringW(instance, 103, text, 100), 0);
  EXPECT_STREQ(text, L"SoporaScheduler");
  ASSERT_GT(LoadStringW(instance, 109, text, 100), 0);
  EXPECT_STREQ(text, L"SOPORASCHEDULER");
  HACCEL table = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(109));
  ASSERT_NE(table, nullptr);
  // Room for four entries, so any extra accelerator would show up in the returned count.
  ACCEL entries[4] = {};
  ASSERT_EQ(CopyAcceleratorTableW(table, entries, 4), 2);
  EXPECT_EQ(entries[0].key, '?');
  EXPECT_EQ(entries[1].key, '/');
  for (const ACCEL& entry : {entries[0], entries[1]}) {
    EXPECT_EQ(entry.cmd, 104);
    // Both keys are Alt combinations given as characters, not virtual keys, and both run command
    // 104.
    EXPECT_TRUE(entry.fVirt & FALT);
    EXPECT_FALSE(entry.fVirt & FVIRTKEY);
  }
  // The same ids and 28x28 size that creation loads into buttonBitmaps.
  for (int id = 164; id <= 168; ++id) {
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bitmap, nullptr) << id;
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 28) << id;
    EXPECT_EQ(bm.bmHeight, 28) << id;
    DeleteObject(bitmap);
  }
  const struct {
    int id, width, height;
  } sizes[] = {{169, 81, 32}, {182, 81, 32}, {183, 1, 7}, {216, 383, 38}};
  for (const auto& s : sizes) {
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(s.id), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bitmap, nullptr) << s.id;
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, s.width) << s.id;
    EXPECT_EQ(bm.bmHeight, s.height) << s.id;
    DeleteObject(bitmap);
  }
  const struct {
    int id, size;
  } icons[] = {{218, 16}, {218, 48}, {219, 32}, {185, 32}};
  for (const auto& icon : icons) {
    HICON handle = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(icon.id), IMAGE_ICON, icon.size, icon.size, 0));
    ASSERT_NE(handle, nullptr) << icon.id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    BITMAP bm{};
    // A monochrome icon has no color bitmap. Its mask has the icon's width, so the width check
    // works for both kinds.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, icon.size) << icon.id;
    // GetIconInfo creates bitmaps that the caller must delete.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(handle);
  }
}

}  // namespace
