/*
 * Profile dialog of the timer: it creates the profile list view and passes everything else to the
 * shared profile dialog core through kConfig. Each row shows a mode name and an action name, read
 * from a file's head bytes or from current settings. The default profile name is kept under
 * Setting/DefProfile in the timer's ini file.
 */
#include "timer_profile_dialog.h"

#include <commctrl.h>

#include <cwchar>

#include "countdown_state.h"
#include "dpi_scaling.h"
#include "list_view_helpers.h"
#include "profile_dialog_core.h"
#include "shared/profile_names.h"
#include "shared/program_paths.h"
#include "shared/ui_setup.h"
#include "timer_dialog_items.h"
#include "timer_main_window.h"

namespace {

// Modes Time through EndNow index timerDisplayNames from offset 5; any other mode, or a null
// entry, gives an empty string.
const wchar_t* ModeDisplayName(int32_t mode) {
  const wchar_t* name = mode >= Time && mode <= EndNow ? timerDisplayNames[5 + mode] : nullptr;
  return name ? name : L"";
}

}  // namespace

// Texts for the second and third columns of a profile file's row.
std::vector<std::wstring> TimerProfileRowTexts(const uint8_t* head, size_t size) {
  int32_t mode = -1, action = -1;
  ReadTimerProfileHead(head, size, &mode, &action);
  return {ModeDisplayName(mode), TimerActionDisplayName(action)};
}

const ProfileListRules timerProfileListRules{kTimerProfileNameMaxLength, kTimerProfileHeadSize,
                                             kTimerProfileHeadSize, TimerProfileRowTexts};

namespace {

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

void WriteDefaultProfile(HWND dialog, const wchar_t* name) {
  WriteIniSettingsReported(dialog, kTimerIniPath, L"Setting", {{L"DefProfile", name}});
}

// Row texts taken from the current settings instead of a file.
std::vector<std::wstring> SavedRowTexts() {
  return {ModeDisplayName(timerSettings.mode), TimerActionDisplayName(timerSettings.action)};
}

// As long as at start-up, so that OK never erases a default it did not find.
void ReadDefault(wchar_t* name, size_t chars) {
  // The read is capped at kTimerProfileNameChars even when the caller's buffer is larger.
  GetPrivateProfileStringW(L"Setting", L"DefProfile", L"", name,
                           static_cast<DWORD>(chars < kTimerProfileNameChars ? chars : kTimerProfileNameChars),
                           kTimerIniPath);
}

// Clearing writes an empty name to the same key.
void ForgetDefault(HWND dialog) { WriteDefaultProfile(dialog, L""); }
void StoreDefault(HWND dialog, const wchar_t* name) { WriteDefaultProfile(dialog, name); }

// Positional aggregate: the order of entries must match ProfileDialogConfig's fields.
const ProfileDialogConfig kConfig = {
    kTimerProfileListLabelId, kTimerProfileNameLabelId, kTimerDefaultProfileLabelId,
    kTimerProfileListId, kTimerProfileLoadedLabelId, kTimerProfileLoadButtonId, kTimerProfileDeleteButtonId,
    kTimerProfileNameEditId, kTimerProfileSaveButtonId, kTimerDefaultProfileComboId,
    kTimerLoadLabelTimerId,
    0,  // no row of its own under the default combo
    kTimerProfileNameMaxLength, profileFolder, &timerProfileListRules,
    kTimerEmptyNameText, kTimerNameTooLongText, kBadProfileNameText, kTimerOverwriteQuestionText,
    kTimerDeleteFailedText, kTimerNoDefaultProfileText,
    true,  // "ロード" without a row beeps
    true,  // a file too short for a row is still offered as the default
    {305, 384}, nullptr,
    TimerSaveProfileFile, TimerLoadProfileFile, SavedRowTexts, ReadDefault, ForgetDefault, WriteDefaultProfile,
    nullptr, StoreDefault,
};

void OnInit(HWND dialog) {
  HWND listView = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER,
                                  0, 0, 10, 10, dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTimerProfileListId)),
                                  GetModuleHandleW(nullptr), nullptr);
  // Right after its label in the tab order.
  SetWindowPos(listView, Item(dialog, kTimerProfileListLabelId), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const int widths[] = {ScaleX(223), ScaleX(73), ScaleX(109)};
  const wchar_t* texts[] = {L"プロファイル名", L"終了フラグ", L"終了オプション"};
  const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT};
  SetupListViewColumns(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, widths, listView, 3, texts, formats,
                       TimerListFont(dialog));
  // Every name goes to the default list, also of a file that has no row.
  InitProfileDialog(dialog, listView, kConfig);
  // Layout follows the main window when one exists, else the dialog's owner.
  LayoutProfileDialog(dialog, kConfig, mainWindow ? mainWindow : GetWindow(dialog, GW_OWNER));
}

}  // namespace

// Only WM_INITDIALOG is handled here; every other message goes to the core, and anything it does
// not handle returns FALSE.
INT_PTR CALLBACK TimerProfileDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ApplyFontToControls(dialog, uiFont);
    OnInit(dialog);
    return TRUE;
  }
  INT_PTR result = FALSE;
  return HandleProfileDialogMessage(dialog, message, wParam, lParam, kConfig, &result) ? result : FALSE;
}

// Runs the dialog modally and returns DialogBoxParamW's result.
INT_PTR TimerRunProfileDialog(HWND owner) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTimerProfileDialogId), owner,
                         TimerProfileDlgProc, 0);
}
