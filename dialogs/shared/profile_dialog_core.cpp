/*
 * Runs the shared part of a profile dialog from file-scope state that serves one open dialog at a
 * time. InitProfileDialog fills the list and the default combo and records the default read at
 * open, and LayoutProfileDialog places and centres the dialog. HandleProfileDialogMessage then
 * routes buttons, list notifications, the label timer and painting to the handlers. Save, load,
 * delete and OK call back into the program through the ProfileDialogConfig, and keep rows, combo
 * entries and defaultAtOpen in step by matching names with letter case ignored. InitProfileDialog
 * must run before any message is handled, since it sets the listView that WM_DESTROY clears.
 */
#include "profile_dialog_core.h"

#include <commctrl.h>

#include <cwchar>

#include "dpi_scaling.h"
#include "list_view_helpers.h"
#include "shared/profile_names.h"

namespace {

// State of the one open dialog.
int profileLoaded;
// Timer ticks since the loaded label appeared: OnTimer finds 0 on the first tick and 1 on the
// second, so the label is hidden about two seconds after a load.
int loadLabelTicks;
// The default profile name as read at open, given a new letter case by TakeNewLetterCase and
// emptied when that file is deleted; an empty string means no default.
wchar_t defaultAtOpen[64];
// Set by InitProfileDialog so the helpers need no list parameter; WM_DESTROY clears it.
HWND listView;

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Column 0 of a row; the 64-wide buffer cuts longer text to 63 characters.
std::wstring RowName(int row) {
  wchar_t text[64] = {};
  ListView_GetItemText(listView, row, 0, text, 64);
  return text;
}

// Column 0 holds the name, so texts[i] goes to column i + 1: two texts fill columns 1 and 2.
void SetRowTexts(int row, const std::vector<std::wstring>& texts) {
  for (size_t i = 0; i < texts.size(); ++i) SetListViewItemText(listView, texts[i].c_str(), row, static_cast<int>(i + 1));
}

// The search starts at entry 1 because entry 0 is the no-default text added first, which must
// never be taken for a profile.
int ComboEntry(HWND dialog, const ProfileDialogConfig& config, const wchar_t* name) {
  return FindProfileComboEntry(Item(dialog, config.defaultComboId), name, 1);
}

// The buffer is one longer than the text for the terminator, then trimmed at the first null so the
// string's size matches the text.
std::wstring NameEditText(HWND dialog, const ProfileDialogConfig& config) {
  HWND edit = Item(dialog, config.nameEditId);
  const int length = GetWindowTextLengthW(edit);
  std::wstring name(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(edit, &name[0], length + 1);
  name.resize(wcslen(name.c_str()));
  return name;
}

// The user saved "abc" over "ABC": the file, its row, its default entry and
// a stored default all take the name as typed.
void TakeNewLetterCase(HWND dialog, const ProfileDialogConfig& config, int row, const std::wstring& name) {
  // A file that kept its old name keeps its row, entry and default too.
  if (!MatchProfileFileCase(config.folder, name.c_str())) return;
  // Only a row whose text differs is rewritten, e.g. "ABC" becomes "abc".
  if (RowName(row) != name) ListView_SetItemText(listView, row, 0, const_cast<wchar_t*>(name.c_str()));
  HWND combo = Item(dialog, config.defaultComboId);
  const int entry = ComboEntry(dialog, config, name.c_str());
  wchar_t text[64] = {};
  // A combo entry can't be renamed in place, so it is deleted and reinserted at the same index,
  // and the selection is put back on it if it was chosen.
  if (entry != CB_ERR && SendMessageW(combo, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(text)) != CB_ERR &&
      name != text) {
    const bool chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0) == entry;
    SendMessageW(combo, CB_DELETESTRING, entry, 0);
    SendMessageW(combo, CB_INSERTSTRING, entry, reinterpret_cast<LPARAM>(name.c_str()));
    if (chosen) SendMessageW(combo, CB_SETCURSEL, entry, 0);
  }
  // Only a default that names the same file under other letters is rewritten; keeping the new case
  // in defaultAtOpen lets a later delete or rename still match it.
  if (defaultAtOpen[0] && SameProfileName(defaultAtOpen, name.c_str()) && name != defaultAtOpen) {
    lstrcpynW(defaultAtOpen, name.c_str(), sizeof defaultAtOpen / sizeof defaultAtOpen[0]);
    config.renameDefault(dialog, defaultAtOpen);
  }
}

// Validates the name, asks before overwriting a row that names the same file, and changes rows or
// entries only after config.save returns true.
void OnSave(HWND dialog, const ProfileDialogConfig& config) {
  const std::wstring name = NameEditText(dialog, config);
  switch (CheckProfileNameForSave(name.c_str(), config.nameMaxLength)) {
    case ProfileNameCheck::Empty: MessageBoxW(dialog, config.emptyNameText, L"", MB_OK); return;
    case ProfileNameCheck::TooLong: MessageBoxW(dialog, config.nameTooLongText, L"", MB_OK); return;
    case ProfileNameCheck::Refused: MessageBoxW(dialog, config.nameRefusedText, L"", MB_OK); return;
    case ProfileNameCheck::Ok: break;
  }
  // File names ignore letter case: "ABC" beside "abc" is the same file and row.
  int row = FindSameProfileName(ListViewRowNames(listView), name.c_str());
  // Answering no to the overwrite question leaves everything unchanged.
  if (row >= 0 && MessageBoxW(dialog, config.overwriteQuestionText, L"確認", MB_YESNO) != IDYES) return;
  if (!config.save(dialog, name.c_str())) return;
  if (row < 0) {
    // A new row goes at the end: its index is the current row count.
    row = InsertListViewItem(listView, name.c_str(), ListView_GetItemCount(listView));
    // A file that had no row may already be offered as the default.
    if (ComboEntry(dialog, config, name.c_str()) == CB_ERR)
      SendDlgItemMessageW(dialog, config.defaultComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  // Both new and overwritten rows take their columns from what the program just wrote.
  SetRowTexts(row, config.savedRowTexts());
  TakeNewLetterCase(dialog, config, row, name);
}

// On success profileLoaded becomes 1, which Close returns as the dialog's result.
void OnLoad(HWND dialog, const ProfileDialogConfig& config) {
  const int row = ListView_GetNextItem(listView, -1, LVNI_SELECTED);
  if (row < 0) {
    if (config.beepOnLoadWithoutRow) MessageBeep(0);
    return;
  }
  const std::wstring name = RowName(row);
  // Restarting the timer and count gives a second load the label's full time; a failed load hides
  // a label still left from an earlier one.
  KillTimer(dialog, config.loadLabelTimerId);
  loadLabelTicks = 0;
  if (config.load(dialog, name.c_str())) {
    profileLoaded = 1;
    SetTimer(dialog, config.loadLabelTimerId, 1000, nullptr);
    ShowWindow(Item(dialog, config.loadedLabelId), SW_SHOW);
  } else {
    ShowWindow(Item(dialog, config.loadedLabelId), SW_HIDE);
  }
}

// Confirms, and confirms again when the file is the stored default, before deleting; the list,
// combo and default change only after the file is gone.
void OnDelete(HWND dialog, const ProfileDialogConfig& config) {
  const int row = ListView_GetNextItem(listView, -1, LVNI_SELECTED);
  if (row < 0) return;
  const std::wstring name = RowName(row);
  wchar_t question[256];
  _snwprintf(question, 256, L"%lsを削除してもよろしいですか？", name.c_str());
  question[255] = L'\0';
  if (MessageBoxW(dialog, question, L"確認", MB_YESNO) != IDYES) return;
  HWND combo = Item(dialog, config.defaultComboId);
  // The entry naming this very file: "abc" is no match for "abcd", nor "な" for "なし".
  const int entry = ComboEntry(dialog, config, name.c_str());
  const bool isDefault = defaultAtOpen[0] && SameProfileName(defaultAtOpen, name.c_str());
  if (isDefault) {
    _snwprintf(question, 256, L"%lsは起動時に読み込む既定のプロファイルに設定されています。\n続行しますか？",
               name.c_str());
    question[255] = L'\0';
    if (MessageBoxW(dialog, question, L"", MB_YESNO) != IDYES) return;
  }
  wchar_t path[MAX_PATH];
  // The folder ends with a backslash, so this is "<folder><name>.dat", cut to MAX_PATH - 1
  // characters.
  _snwprintf(path, MAX_PATH, L"%ls%ls.dat", config.folder, name.c_str());
  path[MAX_PATH - 1] = L'\0';
  // A failed delete has been reported by the helper and leaves the dialog as it was.
  if (!DeleteProfileFileReported(dialog, path, config.deleteFailedText)) return;
  // A selected entry is moved off to entry 0, the no-default text, before it is removed, and the
  // program hears of it through defaultCleared when set.
  if (entry != CB_ERR && SendMessageW(combo, CB_GETCURSEL, 0, 0) == entry) {
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    if (config.defaultCleared) config.defaultCleared(dialog);
  }
  if (isDefault) {
    // The file is gone whatever ends the dialog: no later start may look for it.
    config.forgetDefault(dialog);
    defaultAtOpen[0] = L'\0';
  }
  ListView_DeleteItem(listView, row);
  if (entry != CB_ERR) SendMessageW(combo, CB_DELETESTRING, entry, 0);
  SetDlgItemTextW(dialog, config.nameEditId, L"");
  EnableWindow(Item(dialog, config.loadButtonId), FALSE);
  // No row is selected after the delete, so the row buttons are disabled.
  EnableWindow(Item(dialog, config.deleteButtonId), FALSE);
}

// Killing the timer first keeps WM_TIMER from arriving after the dialog ends.
void Close(HWND dialog, const ProfileDialogConfig& config) {
  KillTimer(dialog, config.loadLabelTimerId);
  EndDialog(dialog, profileLoaded);
}

// Enter in the name edit saves; otherwise the chosen default is passed to storeDefault and the
// dialog closes.
void OnOk(HWND dialog, const ProfileDialogConfig& config) {
  // Enter in the name edit saves.
  if (GetFocus() == Item(dialog, config.nameEditId)) {
    OnSave(dialog, config);
    return;
  }
  HWND combo = Item(dialog, config.defaultComboId);
  const int chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  wchar_t name[64] = {};
  // chosen > 0 skips both entry 0 (no default) and CB_ERR; those, and entries of 64 or more
  // characters, pass an empty name.
  if (chosen > 0 && SendMessageW(combo, CB_GETLBTEXTLEN, chosen, 0) < 64)
    SendMessageW(combo, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(name));
  config.storeDefault(dialog, name);
  Close(dialog, config);
}

void OnTimer(HWND dialog, const ProfileDialogConfig& config) {
  if (loadLabelTicks == 1) {
    loadLabelTicks = 0;
    ShowWindow(Item(dialog, config.loadedLabelId), SW_HIDE);
    KillTimer(dialog, config.loadLabelTimerId);
  }
  ++loadLabelTicks;
}

// Draws the separators at separatorYs, 96-DPI values scaled with ScaleY, from x 9 to x 430 scaled
// with ScaleX.
void OnPaint(HWND dialog, const ProfileDialogConfig& config) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  HPEN own = nullptr;
  HPEN pen = config.separatorPen ? *config.separatorPen : nullptr;
  // Without a program pen a grey one is made and deleted after this paint.
  if (!pen) pen = own = CreatePen(PS_SOLID, 1, RGB(180, 180, 180));
  HGDIOBJ old = SelectObject(dc, pen);
  for (int y : config.separatorYs) {
    MoveToEx(dc, ScaleX(9), ScaleY(y), nullptr);
    LineTo(dc, ScaleX(430), ScaleY(y));
  }
  // The old pen is selected back first, since a pen still selected into the DC can't be deleted.
  SelectObject(dc, old);
  if (own) DeleteObject(own);
  EndPaint(dialog, &paint);
}

}  // namespace

// Entry 0 of the combo is always the no-default text; files follow in listing order, a row only
// for those with hasRow.
int InitProfileDialog(HWND dialog, HWND list, const ProfileDialogConfig& config) {
  profileLoaded = 0;
  loadLabelTicks = 0;
  listView = list;
  SendDlgItemMessageW(dialog, config.nameEditId, EM_LIMITTEXT, config.nameMaxLength, 0);
  HWND combo = Item(dialog, config.defaultComboId);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(config.noDefaultText));
  int row = 0;
  for (const ListedProfile& listed : ListProfileFolder(config.folder, *config.rules)) {
    if (listed.hasRow) {
      InsertListViewItem(listView, listed.name.c_str(), row);
      SetRowTexts(row, listed.texts);
      ++row;
    }
    // A file without a row is offered as default only when the program asks for it.
    if (listed.hasRow || config.offerFilesWithoutRow)
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(listed.name.c_str()));
  }
  config.readDefault(defaultAtOpen, sizeof defaultAtOpen / sizeof defaultAtOpen[0]);
  // A stored default without an entry selects entry 0, but CB_ERR is still returned so the caller
  // knows it wasn't found.
  const int chosen = defaultAtOpen[0] ? ComboEntry(dialog, config, defaultAtOpen) : CB_ERR;
  SendMessageW(combo, CB_SETCURSEL, chosen == CB_ERR ? 0 : chosen, 0);
  return chosen;
}

// Positions are 96-DPI values passed to PlaceControl; extraRowHeight moves OK and the dialog's
// bottom down, e.g. 40 puts OK at y 445 and the height at 525 before scaling.
void LayoutProfileDialog(HWND dialog, const ProfileDialogConfig& config, HWND frame) {
  const int extra = config.extraRowHeight;
  const struct { int id, x, y, w, h; } rects[] = {
      {config.listLabelId, 12, 16, 104, 18},     {config.listId, 12, 40, 415, 142},
      {config.loadedLabelId, 12, 188, 80, 18},   {config.loadButtonId, 236, 194, 93, 35},
      {config.deleteButtonId, 334, 194, 93, 35}, {config.nameLabelId, 12, 231, 92, 18},
      {config.nameEditId, 12, 255, 294, 25},     {config.saveButtonId, 334, 250, 93, 35},
      {config.defaultLabelId, 12, 320, 217, 18}, {config.defaultComboId, 12, 342, 295, 26},
      {IDOK, 334, 405 + extra, 93, 35}};
  for (const auto& r : rects) PlaceControl(dialog, r.id, r.x, r.y, r.w, r.h);
  const int width = ScaleX(450), height = ScaleY(485 + extra);
  RECT around{};
  // Without a frame, or when its rectangle can't be read, the dialog is centred on the work area
  // from SPI_GETWORKAREA.
  if (!frame || !GetWindowRect(frame, &around)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
  const POINT at = CenterOnWorkArea(around, width, height);
  SetWindowPos(dialog, nullptr, at.x, at.y, width, height, SWP_NOZORDER);
}

// Returns false for messages and ids it doesn't handle, so the program's own procedure can take
// them; *result is TRUE unless a handler sets it.
bool HandleProfileDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                const ProfileDialogConfig& config, INT_PTR* result) {
  *result = TRUE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == config.saveButtonId) OnSave(dialog, config);
      else if (id == config.loadButtonId) OnLoad(dialog, config);
      else if (id == config.deleteButtonId) OnDelete(dialog, config);
      else if (id == IDOK) OnOk(dialog, config);
      else if (id == IDCANCEL) Close(dialog, config);
      else return false;
      return true;
    }
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      // Notifications from other controls are left to the program.
      if (static_cast<int>(header->idFrom) != config.listId) return false;
      *result = OnProfileListNotify(dialog, listView, {config.nameEditId, config.loadButtonId, config.deleteButtonId},
                                    header);
      return true;
    }
    case WM_TIMER:
      if (wParam != config.loadLabelTimerId) return false;
      OnTimer(dialog, config);
      return true;
    case WM_PAINT:
      OnPaint(dialog, config);
      return true;
    // Handled, with FALSE as the result.
    case WM_DESTROY:
      listView = nullptr;
      *result = FALSE;
      return true;
    default:
      return false;
  }
}
