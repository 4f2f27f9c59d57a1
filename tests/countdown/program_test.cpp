// Starts the real Sopora.exe the way a user does and watches its windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "process_windows.h"
#include "settings_dialog.h"
#include "shared/program_paths.h"
#include "temp_folder.h"
#include "timer_fakes.h"
#include "wait.h"
#include "timer_profile.h"

using namespace testing_support::process_windows;

namespace {

// A control's text in the other process (WM_GETTEXT is carried across).
std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[64] = L"";
  SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  return text;
}

// Each test runs a copy of the program from its own temporary folder. SetUp copies the program
// before any test can start it, and TearDown ends every started process before the base class
// removes the folder that the processes are still running in.
class CountdownProgramTest : public testing_support::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The path of the copy; every Start launches this copy and passes it the temporary folder.
    exe_ = temp_.Path(L"Sopora.exe");
    // The program keeps its profiles beside itself.
    ASSERT_TRUE(CopyFileW(HostPathToWine(SOPORA_COUNTDOWN_EXE).c_str(), exe_.c_str(), FALSE));
    // This runs after the copy, so code in this test process that uses the program paths works on
    // the same folder as the started program.
    SetProgramPaths(temp_.path().c_str(), L"Sopora");
  }
  void TearDown() override {
    // Before the folder goes: the programs run in it.
    programs_.EndAll();
    TempFolderTest::TearDown();
  }

  // The result's hProcess is null when the start fails, and each test checks it before waiting on
  // the process.
  PROCESS_INFORMATION Start() { return programs_.Start(exe_, L"", temp_.path()); }

  // Returns the exit code, and each test expects 0 from a program that closed normally.
  static DWORD WaitForExit(const PROCESS_INFORMATION& process) { return StartedPrograms::WaitForExit(process); }

  // Waits for a condition; the limit only stops a broken run from hanging.
  template <typename Condition>
  static bool WaitFor(Condition condition) {
    return testing_support::PumpMessagesUntil(condition);
  }

  std::wstring exe_;
  StartedPrograms programs_;
};

// The first instance shows its frame. The second shows only a message box, exits with 0 once the
// box is confirmed, and leaves the first instance running.
TEST_F(CountdownProgramTest, SecondInstanceIsRefusedWhileTheFirstRuns) {
  const PROCESS_INFORMATION first = Start();
  ASSERT_NE(first.hProcess, nullptr);
  HWND frame = WaitForProcessWindow(first.dwProcessId, L"SOPORA");
  ASSERT_NE(frame, nullptr) << "the frame window did not appear";
  wchar_t title[64] = L"";
  GetWindowTextW(frame, title, 64);
  EXPECT_STREQ(title, L"sopora");

  const PROCESS_INFORMATION second = Start();
  ASSERT_NE(second.hProcess, nullptr);
  HWND box = WaitForProcessWindow(second.dwProcessId, L"#32770");
  ASSERT_NE(box, nullptr) << "the second instance showed no message";
  // The caption starts as "x" so that the empty-caption check cannot pass when GetWindowTextW
  // writes nothing.
  wchar_t caption[64] = L"x";
  GetWindowTextW(box, caption, 64);
  EXPECT_STREQ(caption, L"");
  EXPECT_TRUE(Contains(ChildTexts(box), L"すでに起動しています"));
  // This looks once without waiting, so it shows that no frame existed by the time the box was up.
  EXPECT_EQ(FindProcessWindowNow(second.dwProcessId, L"SOPORA"), nullptr);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitForExit(second), 0u);

  // A zero timeout only polls, and WAIT_TIMEOUT means the first process is still alive after the
  // second one ended.
  EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the first instance ended";
  PostMessageW(frame, WM_COMMAND, 0x8061, 0);  // tray "終了"
  EXPECT_EQ(WaitForExit(first), 0u);
}

// Without sopora.ini, the settings dialog is a child of the frame and covers its client area.
TEST_F(CountdownProgramTest, WithoutAnIniFileTheSettingsDialogFillsTheFrame) {
  const PROCESS_INFORMATION process = Start();
  HWND frame = WaitForProcessWindow(process.dwProcessId, L"SOPORA");
  ASSERT_NE(frame, nullptr);
  HWND dialog = FindWindowExW(frame, nullptr, L"#32770", nullptr);
  ASSERT_NE(dialog, nullptr) << "no settings dialog in the frame";
  RECT client, dialogRect;
  GetClientRect(frame, &client);
  GetClientRect(dialog, &dialogRect);
  // Client rectangles start at 0,0, so equal right and bottom edges mean equal sizes.
  EXPECT_EQ(client.right, dialogRect.right);
  EXPECT_EQ(client.bottom, dialogRect.bottom);
  EXPECT_EQ(ItemText(dialog, kModeComboId), L"時刻") << "the defaults";
  EXPECT_EQ(ItemText(dialog, kActionComboId), L"シャットダウン") << "the defaults";
  PostMessageW(frame, WM_COMMAND, 0x8061, 0);
  EXPECT_EQ(WaitForExit(process), 0u);
}

// Writes a default profile that ends an hour from now, then checks that the started program loads
// it, counts down, and returns to its frame when the tray abort command arrives.
TEST_F(CountdownProgramTest, DefaultProfileStartsAndTheTrayAbortBringsTheFrameBack) {
  timer_fakes::ResetTimerSettings();
  timerSettings.mode = Time;
  timerSettings.action = Hibernate;
  // An hour ahead, on the day of loading or the next.
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME ft;
  SystemTimeToFileTime(&now, &ft);
  ULARGE_INTEGER ticks{{ft.dwLowDateTime, ft.dwHighDateTime}};
  // FILETIME counts 100-nanosecond units, so 3600 × 10,000,000 adds exactly one hour. For example,
  // 23:30 on the 11th becomes 00:30 on the 12th.
  ticks.QuadPart += 3600ull * 10000000ull;
  ft = {ticks.LowPart, ticks.HighPart};
  SYSTEMTIME end;
  FileTimeToSystemTime(&ft, &end);
  timerSettings.endTime = end;
  // The date is advanced only when the added hour crosses midnight, as in the 23:30 example, where
  // wDay changes from 11 to 12.
  timerSettings.advanceDate = end.wDay != now.wDay ? 1 : 0;
  timerSettings.endDaysAhead = 1;
  ASSERT_TRUE(TimerSaveProfileFile(nullptr, L"default"));
  ASSERT_TRUE(WritePrivateProfileStringW(L"Setting", L"DefProfile", L"default",
                                         temp_.Path(L"sopora.ini").c_str()));

  const PROCESS_INFORMATION process = Start();
  HWND frame = WaitForProcessWindow(process.dwProcessId, L"SOPORA");
  ASSERT_NE(frame, nullptr);
  HWND dialog = FindWindowExW(frame, nullptr, L"#32770", nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, kModeComboId), L"時刻");
  EXPECT_EQ(ItemText(dialog, kActionComboId), L"休止状態");
  // Sends what a real click on OK sends: the BN_CLICKED notification with the button's handle in
  // lParam.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(frame); })) << "the frame stays while counting";
  HWND count = WaitForProcessWindow(process.dwProcessId, L"CountClass");
  ASSERT_NE(count, nullptr) << "no count window";
  HWND countDialog = WaitForProcessWindow(process.dwProcessId, L"#32770");
  ASSERT_NE(countDialog, nullptr) << "no count dialog";
  // The end keeps whole minutes only, so up to a minute of the hour is already gone.
  wchar_t text[32] = L"";
  // Fixed-width "HH:MM:SS" strings compare in time order. For example, loading at 10:20:37 keeps
  // an end of 11:20:00, which leaves 00:59:23, and that lies between the bounds.
  EXPECT_TRUE(WaitFor([&] {
    GetDlgItemTextW(countDialog, 1087, text, 32);
    // The failure message narrows each wide character to a char, which is enough for the digits
    // and colons of the count.
    return std::wstring(text) >= L"00:58:00" && std::wstring(text) <= L"01:00:00";
  })) << "shows " << std::string(text, text + wcslen(text));

  PostMessageW(frame, WM_COMMAND, 0x8003, 0);  // tray "中断"
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(frame) != FALSE; }));
  // The abort destroys both count windows but keeps the process running, as the following poll
  // checks.
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(count) && !IsWindow(countDialog); }));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  PostMessageW(frame, WM_COMMAND, 105, 0);  // "終了" of menu 109
  EXPECT_EQ(WaitForExit(process), 0u);
}

}  // namespace
