/*
 * Settings-sheet page that edits the list of applications kept in the timer settings, each with a
 * path, arguments, a delay and a minimized flag. Init loads a working copy into
 * timerSheetState.apps and fills a report list view from it. Add and delete change only that copy
 * and rebuild the view, and OnApply writes it back to timerSettings only when SheetPageMayStore
 * allows. Row r shows slot order[r] of the parallel paths, delays, arguments and minimized arrays.
 */
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <initializer_list>

#include "dpi_scaling.h"
#include "shared/ui_setup.h"
#include "edit_number.h"
#include "file_pickers.h"
#include "list_view_helpers.h"
#include "shared/utilities.h"
#include "timer_settings_sheet.h"

namespace {

constexpr int kEnableCheck = 1290;
constexpr int kDeleteButton = 1291;
constexpr int kPathEdit = 1292;
constexpr int kBrowseButton = 1293;
constexpr int kArgumentsEdit = 1294;
constexpr int kDelayEdit = 1295;
constexpr int kAddButton = 1299;
constexpr int kNoAppsCheck = 1300;
constexpr int kMinimizedCheck = 1301;
constexpr int kListView = 3000;

// Controls switched together by the enable check, including the unnamed ids 1296 to 1298; the
// enable check itself and the delete button stay out because each has its own rule.
constexpr int kGroup[] = {kListView, kBrowseButton, kAddButton, 1296, 1297, 1298,
                          kPathEdit, kArgumentsEdit, kDelayEdit, kMinimizedCheck, kNoAppsCheck};

struct Placement {
  int id, x, y, width, height;
};
constexpr Placement kPlacements[] = {
    {kEnableCheck, 10, 9, 207, 22},   {kDeleteButton, 354, 143, 63, 34}, {kPathEdit, 10, 185, 334, 25},
    {kBrowseButton, 354, 182, 62, 30}, {1296, 7, 224, 125, 18},           {kArgumentsEdit, 132, 221, 212, 25},
    {1297, 7, 259, 80, 18},           {kDelayEdit, 88, 255, 45, 25},      {1298, 140, 259, 68, 18},
    {kMinimizedCheck, 225, 257, 123, 22}, {kAddButton, 354, 230, 62, 47}, {kNoAppsCheck, 209, 304, 207, 22},
};

TimerAppList& Apps() { return timerSheetState.apps; }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
HWND List(HWND page) { return GetDlgItem(page, kListView); }

int SelectedRow(HWND page) {
  return static_cast<int>(SendMessageW(List(page), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The list view shows the working copy row for row.
void ShowRows(HWND page) {
  HWND list = List(page);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  const TimerAppList& apps = Apps();
  const int count = AppListLength(apps.order);
  for (int row = 0; row < count; ++row) {
    const int slot = apps.order[row];
    wchar_t name[MAX_PATH];
    GetFileTitleNoExtension(apps.paths[slot], name);
    InsertListViewItem(list, name, row);
    wchar_t delay[16];
    // The delay column carries a leading plus, so a delay of 30 shows as "+30".
    swprintf(delay, 16, L"+%d", apps.delays[slot]);
    SetListViewItemText(list, delay, row, 1);
    SetListViewItemText(list, apps.arguments[slot], row, 2);
  }
}

void EnableGroup(HWND page, bool enable) {
  for (int id : kGroup) EnableWindow(GetDlgItem(page, id), enable);
}

void OnInitDialog(HWND page) {
  RegisterSheetPage(timerSheetValidation, page, kTimerAppsPage);
  for (const Placement& p : kPlacements) PlaceControl(page, p.id, p.x, p.y, p.width, p.height);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                  LVS_NOSORTHEADER,
                              ScaleX(10), ScaleY(36), ScaleX(334), ScaleY(141), page,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListView)), GetModuleHandleW(nullptr),
                              nullptr);
  // Moves the list view right after the enable check in the z-order, which sets its tab position.
  SetWindowPos(list, GetDlgItem(page, kEnableCheck), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const int widths[] = {ScaleX(132), ScaleX(43), ScaleX(100)};
  const wchar_t* const texts[] = {L"アプリ名", L"時差", L"コマンドライン"};
  const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT};
  SetupListViewColumns(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, widths, list, 3, texts, formats, TimerListFont(page));

  const TimerSettings& s = timerSettings;
  CheckDlgButton(page, kEnableCheck, s.appsAfterResume ? BST_CHECKED : BST_UNCHECKED);
  // With resume off even the enable check is locked; with resume on and the flag clear only the
  // group is disabled, so the user can still tick the check.
  if (!s.resumeEnabled) {
    EnableWindow(GetDlgItem(page, kEnableCheck), FALSE);
    EnableGroup(page, false);
  } else if (!s.appsAfterResume) {
    EnableGroup(page, false);
  }
  EnableWindow(GetDlgItem(page, kDeleteButton), FALSE);
  CheckDlgButton(page, kNoAppsCheck, s.unexpectedResumeNoApps ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(page, kPathEdit, EM_LIMITTEXT, 257, 0);
  SendDlgItemMessageW(page, kArgumentsEdit, EM_LIMITTEXT, kAppArgumentChars, 0);
  // Three characters let at most 999 be typed.
  SendDlgItemMessageW(page, kDelayEdit, EM_LIMITTEXT, 3, 0);
  // The working copy must be loaded before ShowRows reads it.
  TimerLoadAppList(s, &Apps());
  ShowRows(page);
}

// Checks run in order: an empty path beeps, a path without the exe extension is refused, the delay
// must read within kMaxAppDelay, a path already listed asks to overwrite, and only a new path is
// refused when the list holds kAppCount entries.
void OnAdd(HWND page) {
  if (GetWindowTextLengthW(GetDlgItem(page, kPathEdit)) == 0) {
    MessageBeep(0);
    return;
  }
  wchar_t path[kPathChars] = {};
  GetDlgItemTextW(page, kPathEdit, path, kPathChars);
  if (!TimerHasExeExtension(path)) {
    MessageBoxW(page, L"ファイル名が不正です", L"", MB_OK);
    return;
  }
  // A pasted or set text passes the digits-only edit: a negative delay would
  // mark a listed entry free and cut off every later application on OK.
  int32_t delay = 0;
  if (!ReadEditNumber(page, GetDlgItem(page, kDelayEdit), kMaxAppDelay, &delay)) return;
  // A non-negative target is the slot of the same path and is overwritten; -1 goes to
  // PlaceApplication as is for a new entry.
  const int target = FindApplicationPath(TimerAppView(&Apps()), path);
  if (target >= 0) {
    if (MessageBoxW(page, L"アプリ名が同じものがあります。上書きしますか？", L"確認", MB_YESNO) != IDYES) return;
  } else if (AppListLength(Apps().order) >= kAppCount) {
    MessageBoxW(page, L"これ以上追加できません。", L"", MB_OK);
    return;
  }
  wchar_t arguments[kCommandChars] = {};
  GetDlgItemTextW(page, kArgumentsEdit, arguments, kCommandChars);
  PlaceApplication(TimerAppView(&Apps()), AppEntry{path, arguments, delay, Checked(page, kMinimizedCheck) ? uint8_t{1} : uint8_t{0}},
                   target);
  ShowRows(page);
  // ShowRows cleared the selection, so deleting is disabled until a row is chosen again.
  EnableWindow(GetDlgItem(page, kDeleteButton), FALSE);
}

void OnDelete(HWND page) {
  // SelectedRow yields -1 with no selection; when RemoveApplication returns false nothing is
  // cleared or redrawn.
  if (!RemoveApplication(TimerAppView(&Apps()), SelectedRow(page))) return;
  for (int id : {kPathEdit, kArgumentsEdit, kDelayEdit}) SetDlgItemTextW(page, id, L"");
  ShowRows(page);
  EnableWindow(GetDlgItem(page, kDeleteButton), FALSE);
}

void OnCommand(HWND page, int id) {
  switch (id) {
    case kEnableCheck:
      EnableGroup(page, Checked(page, kEnableCheck));
      break;
    case kDeleteButton:
      OnDelete(page);
      break;
    case kBrowseButton:
      // A newly browsed path clears arguments and delay so values from a previously chosen row are
      // not added with it.
      if (BrowseForFile(page, L"exe(*.exe)\0*.exe\0", GetDlgItem(page, kPathEdit))) {
        SetDlgItemTextW(page, kArgumentsEdit, L"");
        SetDlgItemTextW(page, kDelayEdit, L"");
      }
      break;
    case kAddButton:
      OnAdd(page);
      break;
    default:
      break;
  }
}

void OnListNotify(HWND page, const NMHDR* header) {
  int row = -1;
  switch (ReadListChoice(List(page), header, &row)) {
    case ListChoice::RowChosen: {
      if (row >= AppListLength(Apps().order)) break;
      const int slot = Apps().order[row];
      // The row's fields go into the edits, so Add with the path unchanged finds this entry and
      // asks to overwrite it.
      SetDlgItemTextW(page, kPathEdit, Apps().paths[slot]);
      SetDlgItemTextW(page, kArgumentsEdit, Apps().arguments[slot]);
      TimerSetDlgItemNumber(16, GetDlgItem(page, kDelayEdit), Apps().delays[slot]);
      CheckDlgButton(page, kMinimizedCheck, Apps().minimized[slot] ? BST_CHECKED : BST_UNCHECKED);
      EnableWindow(GetDlgItem(page, kDeleteButton), TRUE);
      break;
    }
    case ListChoice::ClickOnNoRow:
      EnableWindow(GetDlgItem(page, kDeleteButton), FALSE);
      break;
    case ListChoice::Other:
      break;
  }
}

void OnApply(HWND page) {
  // When the sheet gate refuses, nothing is stored and no result is set.
  if (!SheetPageMayStore(timerSheetValidation, page, kTimerAppsPage)) return;
  TimerStoreAppList(Apps(), &timerSettings);
  timerSettings.appsAfterResume = Checked(page, kEnableCheck) ? 1 : 0;
  timerSettings.unexpectedResumeNoApps = Checked(page, kNoAppsCheck) ? 1 : 0;
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
}

void OnPaint(HWND page) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(page, &paint);
  HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, GetSysColor(COLOR_BTNSHADOW));
  // Draws a shadow-coloured separator at y 295, between the add button row and the no-apps check.
  MoveToEx(dc, ScaleX(12), ScaleY(295), nullptr);
  LineTo(dc, ScaleX(410), ScaleY(295));
  SelectObject(dc, previous);
  EndPaint(page, &paint);
}

}  // namespace

INT_PTR CALLBACK TimerAppsPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ApplyFontToControls(page, uiFont);
      OnInitDialog(page);
      return TRUE;
    case WM_COMMAND:
      OnCommand(page, LOWORD(wParam));
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // PSN_APPLY is taken from any sender; other notifications count only when they come from the
      // list view.
      if (header->code == PSN_APPLY) {
        OnApply(page);
        return TRUE;
      }
      if (header->idFrom == kListView) OnListNotify(page, header);
      return FALSE;
    }
    case WM_PAINT:
      OnPaint(page);
      return TRUE;
    case WM_DESTROY:
      // Drops this page from the sheet's validation registry as the page goes away.
      ForgetSheetPage(timerSheetValidation, page);
      return FALSE;
    default:
      return FALSE;
  }
}
