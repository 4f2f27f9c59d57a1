/*
 * Tests a SoundPlayer that plays files through the Windows Media Player control and reports to an
 * owner window. The owner window counts kMsgSoundEnded and kMsgSoundFailed messages in globals
 * that SetUp resets. Most tests go through PlaySoundFile and the global sharedSoundPlayer; others
 * drive Create, Open, Play and Close on a local player. Some fire events straight into a
 * CWMPEventDispatch sink, or use OnControlError's deferred close through the hidden host window.
 * SetSoundSettingsCalls and SetSoundConnectionCalls swap in recording or refusing functions for
 * the volume, mute and Advise calls. TearDown restores them before the next test. Failures are
 * checked in the UTF-16 Scheduler_error.txt log, by counting its heading.
 */
#include <windows.h>
#include <objbase.h>
#include <errors.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_box_catcher.h"
#include "shared/sound_player.h"
#include "temp_folder.h"
#include "wait.h"
#include "wav_fixture.h"

namespace {

using testing_support::CaughtMessageBoxes;
using testing_support::CountOccurrences;
using testing_support::PumpMessagesUntil;
using testing_support::ReadBytes;
using testing_support::TempFolderTest;
using testing_support::WriteBytes;
using testing_support::MakeWav;

int endedMessages = 0;
int failedMessages = 0;

// Counts only the two player messages; everything else gets default handling so the window behaves
// normally.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgSoundEnded) {
    ++endedMessages;
    return 0;
  }
  if (message == kMsgSoundFailed) {
    ++failedMessages;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring ErrorLogText() {
  const std::string bytes = ReadBytes(L"Scheduler_error.txt");
  // A missing or empty log reads as no text; otherwise the first two bytes are skipped and the
  // rest read as UTF-16.
  if (bytes.size() < 2) return L"";
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
}

// What the player asked of the volume and mute calls.
std::vector<LONG> volumes;
std::vector<VARIANT_BOOL> mutes;
HRESULT RecordVolume(IWMPSettings* settings, LONG volume) {
  volumes.push_back(volume);
  // Passes the volume on to the control so playback still takes it while the call is recorded.
  return settings->put_volume(volume);
}
// Records the flag without touching the control, reporting success so the player carries on.
HRESULT RecordMute(IWMPSettings*, VARIANT_BOOL mute) {
  mutes.push_back(mute);
  return S_OK;
}
const SoundSettingsCalls kRecorder{RecordVolume, RecordMute};

class SoundPlayerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SoundOwner";
    // Registering again in later tests fails because the class exists; the result is ignored and
    // creation still finds the class.
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, L"SoundOwner", nullptr, WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(owner_);
    endedMessages = 0;
    failedMessages = 0;
    volumes.clear();
    mutes.clear();
    // soundMuted is global, so each test starts unmuted whatever the previous one left.
    soundMuted = 0;
  }
  void TearDown() override {
    // The seams are reset first so no later player uses this test's recording or refusing
    // functions.
    SetSoundSettingsCalls(nullptr);
    SetSoundConnectionCalls(nullptr);
    // The shared player is deleted while COM is still initialised, before CoUninitialize.
    delete sharedSoundPlayer;
    sharedSoundPlayer = nullptr;
    soundMuted = 0;
    if (owner_) DestroyWindow(owner_);
    CoUninitialize();
    TempFolderTest::TearDown();
  }

  std::wstring Fixture(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = temp_.Path(name);
    // EXPECT rather than ASSERT: the path is returned even when writing failed, and the test fails
    // later.
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
  }

  HWND owner_ = nullptr;
};

TEST_F(SoundPlayerTest, PlaysToTheEndAndTellsTheOwnerOnce) {
  const std::wstring wav = Fixture(L"tone.wav", MakeWav(300));
  sharedSoundPlayer = new SoundPlayer(owner_);
  ASSERT_TRUE(PlaySoundFile(owner_, wav.c_str(), true, 50));
  EXPECT_EQ(1, sharedSoundPlayer->opened);
  EXPECT_EQ(1, sharedSoundPlayer->playing);
  PumpMessagesUntil([] { return endedMessages > 0; });
  EXPECT_EQ(1, endedMessages);
  // Later events of the same medium say nothing more (they follow the end
  // within moments; a second message would come within this second).
  PumpMessagesUntil([] { return endedMessages > 1; }, 1000);
  EXPECT_EQ(1, endedMessages);
  EXPECT_TRUE(sharedSoundPlayer->Close());
  EXPECT_EQ(0, sharedSoundPlayer->opened);
  EXPECT_EQ(0, sharedSoundPlayer->playing);
  EXPECT_EQ(L"", ErrorLogText());
  EXPECT_TRUE(CaughtMessageBoxes().empty());
}

TEST_F(SoundPlayerTest, SecondSoundCutsOffTheFirst) {
  const std::wstring longWav = Fixture(L"long.wav", MakeWav(5000));
  const std::wstring shortWav = Fixture(L"short.wav", MakeWav(200));
  sharedSoundPlayer = new SoundPlayer(owner_);
  ASSERT_TRUE(PlaySoundFile(owner_, longWav.c_str(), true, 50));
  // The second sound replaces the first in the same player: opened stays 1 and only one end
  // arrives, from short.wav.
  ASSERT_TRUE(PlaySoundFile(owner_, shortWav.c_str(), false, 50));
  EXPECT_EQ(1, sharedSoundPlayer->opened);
  PumpMessagesUntil([] { return endedMessages > 0; });
  EXPECT_EQ(1, endedMessages);
  BSTR url = nullptr;
  ASSERT_TRUE(SUCCEEDED(sharedSoundPlayer->player->get_URL(&url)));
  EXPECT_NE(nullptr, wcsstr(url, L"short.wav"));
  SysFreeString(url);
}

TEST_F(SoundPlayerTest, MissingFileIsLoggedAndNothingPlays) {
  sharedSoundPlayer = new SoundPlayer(owner_);
  const std::wstring gone = temp_.Path(L"gone.wav");
  EXPECT_FALSE(PlaySoundFile(owner_, gone.c_str(), true, 50));
  const std::wstring log = ErrorLogText();
  EXPECT_EQ(1u, CountOccurrences(log, L"■サウンド再生エラー"));
  // The logged message is followed by a line break and the missing path.
  EXPECT_NE(std::wstring::npos, log.find(L"ファイルが存在しません。\r\n" + gone));
  // Not even created: the file was checked first.
  EXPECT_EQ(nullptr, sharedSoundPlayer->player);
  EXPECT_TRUE(CaughtMessageBoxes().empty());
}

TEST_F(SoundPlayerTest, AMissingFirstSoundDoesNotSilenceTheNextOne) {
  const std::wstring wav = Fixture(L"tone.wav", MakeWav(200));
  sharedSoundPlayer = new SoundPlayer(owner_);
  EXPECT_FALSE(PlaySoundFile(owner_, temp_.Path(L"gone.wav").c_str(), true, 50));
  // The next call did not create the player, yet it must still play.
  ASSERT_TRUE(PlaySoundFile(owner_, wav.c_str(), false, 50));
  EXPECT_EQ(1, sharedSoundPlayer->playing);
  EXPECT_EQ(1u, CountOccurrences(ErrorLogText(), L"■サウンド再生エラー"));
}

TEST_F(SoundPlayerTest, UnplayableFileIsLoggedWithoutACrash) {
  // Bytes of one repeated value, not a WAV, so the failure comes from the control after opening.
  const std::wstring bad = Fixture(L"bad.wav", std::string(2000, '\x5a'));
  sharedSoundPlayer = new SoundPlayer(owner_);
  // The result is ignored: the failure may surface only later through the control's events.
  PlaySoundFile(owner_, bad.c_str(), true, 50);
  PumpMessagesUntil([] { return CountOccurrences(ErrorLogText(), L"■サウンド再生エラー") > 0; });
  EXPECT_EQ(1u, CountOccurrences(ErrorLogText(), L"■サウンド再生エラー"));
  // The close happens after the logged error, so it is waited for separately.
  PumpMessagesUntil([] { return sharedSoundPlayer->opened == 0; });
  EXPECT_EQ(0, sharedSoundPlayer->opened);
  EXPECT_EQ(0, sharedSoundPlayer->playing);
  EXPECT_TRUE(CaughtMessageBoxes().empty());
  // The player still plays a good file afterwards.
  const std::wstring wav = Fixture(L"tone.wav", MakeWav(200));
  EXPECT_TRUE(PlaySoundFile(owner_, wav.c_str(), false, 50));
}

TEST_F(SoundPlayerTest, NewSoundsTakeTheVolumeAndTheMuteFlag) {
  const std::wstring wav = Fixture(L"tone.wav", MakeWav(200));
  SetSoundSettingsCalls(&kRecorder);
  sharedSoundPlayer = new SoundPlayer(owner_);
  soundMuted = 1;
  ASSERT_TRUE(PlaySoundFile(owner_, wav.c_str(), true, 37));
  soundMuted = 0;
  ASSERT_TRUE(PlaySoundFile(owner_, wav.c_str(), false, 100));
  // Each new sound gets the volume of its own call, and the mute flag read from soundMuted at that
  // call: 1 becomes VARIANT_TRUE.
  EXPECT_EQ((std::vector<LONG>{37, 100}), volumes);
  EXPECT_EQ((std::vector<VARIANT_BOOL>{VARIANT_TRUE, VARIANT_FALSE}), mutes);
}

TEST_F(SoundPlayerTest, PlayWithoutAControlFailsAndLeavesTheFlag) {
  SoundPlayer player(owner_);
  EXPECT_FALSE(player.Create(nullptr));  // a child window needs a parent
  EXPECT_STREQ(L"ウィンドウの生成に失敗しました。#1", player.errorText);
  // Play without a control fails. Its error text matches the system text for E_INVALIDARG whenever
  // that lookup yields any; otherwise it is only required to be non-empty.
  EXPECT_FALSE(player.Play());
  EXPECT_EQ(0, player.playing);
  ASSERT_NE(nullptr, player.errorText);
  wchar_t expected[160] = L"";
  AMGetErrorTextW(E_INVALIDARG, expected, 160);
  if (expected[0]) {
    EXPECT_STREQ(expected, player.errorText);
  }
  EXPECT_NE(L'\0', player.errorText[0]);
}

TEST_F(SoundPlayerTest, PlayBeforeOpenIsRefused) {
  SoundPlayer player(owner_);
  ASSERT_TRUE(player.Create(owner_));
  IWMPPlayer* first = player.player;
  // A second Create keeps the existing control and its event connection.
  ASSERT_TRUE(player.Create(owner_));
  EXPECT_EQ(first, player.player);
  EXPECT_NE(nullptr, player.connectionPoint);
  EXPECT_NE(0u, player.adviseCookie);
  // Connecting again while a cookie is held is refused.
  EXPECT_FALSE(player.ConnectEvents());  // already connected
  EXPECT_FALSE(player.Play());
  EXPECT_EQ(0, player.playing);
  EXPECT_FALSE(player.Open(temp_.Path(L"missing.wav").c_str()));
  EXPECT_EQ(0, player.opened);
  EXPECT_FALSE(player.Play());
}

// Calls the sink as the control does through _WMPOCXEvents.
HRESULT FireEvent(IDispatch* sink, DISPID id, std::vector<VARIANT> args, UINT named = 0) {
  DISPPARAMS params{};
  // IDispatch::Invoke takes positional arguments last-to-first, so the list is reversed before
  // passing it.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  // At most one named argument is supported; namedId lives on this frame until Invoke returns.
  DISPID namedId = DISPID_PROPERTYPUT;
  params.cNamedArgs = named;
  params.rgdispidNamedArgs = named ? &namedId : nullptr;
  return sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

VARIANT Long(LONG value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return v;
}

TEST_F(SoundPlayerTest, SinkReportsOnlyTheEndOfTheMedium) {
  SoundPlayer player(owner_);
  CWMPEventDispatch* sink = new CWMPEventDispatch;
  sink->soundPlayer = &player;
  sink->AddRef();
  IDispatch* dispatch = nullptr;
  ASSERT_TRUE(SUCCEEDED(sink->QueryInterface(IID__WMPOCXEvents, reinterpret_cast<void**>(&dispatch))));
  IUnknown* unknown = nullptr;
  ASSERT_TRUE(SUCCEEDED(sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))));
  EXPECT_EQ(static_cast<IUnknown*>(dispatch), unknown);
  unknown->Release();

  for (LONG state : {1L, 3L, 9L, 10L}) {
    // 5101 carries the play-state change. Every state but 8 is ignored, and the sink answers
    // DISP_E_MEMBERNOTFOUND even for events it handles.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, FireEvent(dispatch, 5101, {Long(state)}));
  }
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, FireEvent(dispatch, 5001, {Long(8)}));  // open state, not play state
  EXPECT_EQ(0, endedMessages);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, FireEvent(dispatch, 5101, {Long(8)}));
  EXPECT_EQ(1, endedMessages);
  // Null parameters are refused with E_POINTER before any state is read.
  EXPECT_EQ(E_POINTER, dispatch->Invoke(5101, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                                        nullptr, nullptr));
  // A named argument is refused with DISP_E_NONAMEDARGS and sends no message.
  EXPECT_EQ(DISP_E_NONAMEDARGS, FireEvent(dispatch, 5101, {Long(8)}, 1));
  EXPECT_EQ(1, endedMessages);
  // The same sink through IWMPEvents, as a control that offers it calls it;
  // a new medium may report its end again.
  IWMPEvents* events = nullptr;
  ASSERT_TRUE(SUCCEEDED(sink->QueryInterface(IID_IWMPEvents, reinterpret_cast<void**>(&events))));
  // endReported already holds from the dispatch path, so this end is not sent again.
  events->PlayStateChange(8);
  EXPECT_EQ(1, endedMessages);
  // Clearing endReported, as a new medium does, lets the next end through.
  player.endReported = 0;
  events->PlayStateChange(8);
  EXPECT_EQ(2, endedMessages);
  events->Release();
  dispatch->Release();
  sink->Release();
}

TEST_F(SoundPlayerTest, ErrorEventWithoutAQueueIsLoggedAndCloses) {
  const std::wstring wav = Fixture(L"tone.wav", MakeWav(3000));
  SoundPlayer player(owner_);
  ASSERT_TRUE(player.Create(owner_));
  ASSERT_TRUE(player.Open(wav.c_str()));
  CWMPEventDispatch* sink = new CWMPEventDispatch;
  sink->soundPlayer = &player;
  sink->AddRef();
  // 5501 is the error event; the test fires it while a medium is open.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, FireEvent(static_cast<_WMPOCXEvents*>(sink), 5501, {}));
  sink->Release();
  // The control still works on the medium inside its event: closed after it.
  EXPECT_EQ(1, player.opened) << "closed inside the control's event";
  EXPECT_EQ(0, failedMessages);
  // The deferred close runs when queued messages are pumped, and the owner is told only after it.
  PumpMessagesUntil([&player] { return player.opened == 0; });
  EXPECT_EQ(0, player.opened);
  PumpMessagesUntil([] { return failedMessages > 0; });
  EXPECT_EQ(1, failedMessages) << "the owner hears of the failure after the close";
  const std::wstring log = ErrorLogText();
  EXPECT_EQ(1u, CountOccurrences(log, L"■サウンド再生エラー"));
  ASSERT_NE(nullptr, player.errorText);
  EXPECT_NE(L'\0', player.errorText[0]);
  // The logged text is the same as the player's errorText.
  EXPECT_NE(std::wstring::npos, log.find(player.errorText));
}

TEST_F(SoundPlayerTest, ASoundOpenedAfterAnErrorIsNotClosedByIt) {
  const std::wstring wav = Fixture(L"tone.wav", MakeWav(3000));
  SoundPlayer player(owner_);
  ASSERT_TRUE(player.Create(owner_));
  ASSERT_TRUE(player.Open(wav.c_str()));
  // Queues a close for the medium open now.
  player.OnControlError();
  ASSERT_TRUE(player.Close());
  ASSERT_TRUE(player.Open(wav.c_str()));  // the next sound, before the queue ran
  // Pumps for 300 only so the queued close runs; it must not close the medium opened after the
  // error.
  PumpMessagesUntil([] { return false; }, 300);
  EXPECT_EQ(1, player.opened) << "the failure of the earlier medium closed this one";
  EXPECT_EQ(0, failedMessages);
}

bool forgedCallRan = false;
void ForgedCall(void*) { forgedCallRan = true; }

TEST_F(SoundPlayerTest, AMessageToTheHostWindowNamesNoCodeToRun) {
  const std::wstring wav = Fixture(L"tone.wav", MakeWav(3000));
  SoundPlayer player(owner_);
  ASSERT_TRUE(player.Create(owner_));
  ASSERT_TRUE(player.Open(wav.c_str()));
  ASSERT_NE(nullptr, player.hostWindow);
  // Any process can send the window this message with any parameters.
  forgedCallRan = false;
  // The WPARAM carries a function pointer that must never be called.
  SendMessageW(player.hostWindow, WM_APP + 1, reinterpret_cast<WPARAM>(&ForgedCall), 0);
  EXPECT_FALSE(forgedCallRan);
  // With no error pending, the message changes nothing.
  EXPECT_EQ(1, player.opened);
  // The player's own deferred close still runs once.
  player.OnControlError();
  // With an error pending, the message runs the player's own close once, whatever its parameters.
  SendMessageW(player.hostWindow, WM_APP + 1, reinterpret_cast<WPARAM>(&ForgedCall), 0);
  EXPECT_FALSE(forgedCallRan);
  EXPECT_EQ(0, player.opened);
  PumpMessagesUntil([] { return failedMessages > 0; });
  EXPECT_EQ(1, failedMessages);
}

HRESULT RefuseAdvise(IConnectionPoint*, IUnknown*, DWORD* cookie) {
  *cookie = 0;
  return CONNECT_E_CANNOTCONNECT;
}
const SoundConnectionCalls kRefusingConnection{RefuseAdvise};

TEST_F(SoundPlayerTest, ASinkThatCannotConnectIsAFailureAndNothingStaysOpen) {
  const std::wstring wav = Fixture(L"tone.wav", MakeWav(300));
  SetSoundConnectionCalls(&kRefusingConnection);
  sharedSoundPlayer = new SoundPlayer(owner_);
  // Played anyway, its end would never be reported.
  EXPECT_FALSE(PlaySoundFile(owner_, wav.c_str(), true, 50));
  SetSoundConnectionCalls(nullptr);
  EXPECT_EQ(0, sharedSoundPlayer->opened);
  EXPECT_EQ(0, sharedSoundPlayer->playing);
  EXPECT_EQ(nullptr, sharedSoundPlayer->eventSink);
  const std::wstring log = ErrorLogText();
  EXPECT_EQ(1u, CountOccurrences(log, L"■サウンド再生エラー")) << log;
  ASSERT_NE(nullptr, sharedSoundPlayer->errorText);
  EXPECT_NE(L'\0', sharedSoundPlayer->errorText[0]);
  EXPECT_NE(std::wstring::npos, log.find(sharedSoundPlayer->errorText));
  // With the connection back, the same player plays and reports the end.
  ASSERT_TRUE(PlaySoundFile(owner_, wav.c_str(), false, 50));
  PumpMessagesUntil([] { return endedMessages > 0; });
  EXPECT_EQ(1, endedMessages);
  EXPECT_TRUE(CaughtMessageBoxes().empty());
}

TEST_F(SoundPlayerTest, ASinkReleasedByTheControlFirstIsForgottenByThePlayer) {
  SoundPlayer* player = new SoundPlayer(owner_);
  CWMPEventDispatch* sink = new CWMPEventDispatch;
  sink->soundPlayer = player;
  player->eventSink = sink;
  // One AddRef then one Release takes the count to zero, freeing the sink. Its back-pointer clears
  // the player's eventSink first, so deleting the player does not touch it.
  sink->AddRef();
  sink->Release();  // the control let go of it
  EXPECT_EQ(nullptr, player->eventSink);
  delete player;  // must not reach the freed sink
}

}  // namespace
