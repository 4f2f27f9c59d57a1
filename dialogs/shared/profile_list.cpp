/*
 * Holds the helpers both profile dialogs use: the save-name check, a folder scan that reads each
 * file's head to build its row, and case-insensitive lookups in the list and combo. It also holds
 * the list view's selection and custom-draw handling, and deletes and ini writes that report a
 * failure in one message box with the system's text. MatchProfileFileCase renames a file to new
 * letter case. Each function works only on the handles and parameters it is given.
 */
#include "profile_list.h"

#include <commctrl.h>

#include <cwchar>

#include "list_view_helpers.h"
#include "shared/error_log.h"
#include "shared/profile_names.h"

// The checks run in order, so with maxLength 20 a 21-character name is TooLong whatever characters
// it holds.
ProfileNameCheck CheckProfileNameForSave(const wchar_t* text, size_t maxLength) {
  if (!text || !*text) return ProfileNameCheck::Empty;
  if (wcslen(text) > maxLength) return ProfileNameCheck::TooLong;
  return IsValidProfileName(text, maxLength) ? ProfileNameCheck::Ok : ProfileNameCheck::Refused;
}

std::vector<ListedProfile> ListProfileFolder(const wchar_t* folder, const ProfileListRules& rules) {
  std::vector<ListedProfile> entries;
  wchar_t pattern[MAX_PATH];
  _snwprintf(pattern, MAX_PATH, L"%ls*.dat", folder);
  pattern[MAX_PATH - 1] = L'\0';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  // At least one byte, so data() points at storage even when headBytes is 0.
  std::vector<uint8_t> head(rules.headBytes > 0 ? rules.headBytes : 1);
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const size_t length = wcslen(found.cFileName);
    // The pattern also matches short-name aliases such as "x.data".
    if (length < 5 || _wcsicmp(found.cFileName + length - 4, L".dat") != 0) continue;
    // With maxNameChars 20, "abcdefghijklmnopqrstu.dat" (21-character base) gets no entry.
    if (length - 4 > rules.maxNameChars) continue;
    ListedProfile entry{std::wstring(found.cFileName, length - 4), false, {}};
    wchar_t path[MAX_PATH];
    _snwprintf(path, MAX_PATH, L"%ls%ls", folder, found.cFileName);
    path[MAX_PATH - 1] = L'\0';
    // Sharing read and write lets a file that is open elsewhere still be read.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD got = 0;
      // A failed read counts as 0 bytes; a file that can't be opened or is shorter than
      // minHeadBytes still gets an entry, with hasRow false.
      if (!ReadFile(file, head.data(), static_cast<DWORD>(rules.headBytes), &got, nullptr)) got = 0;
      CloseHandle(file);
      if (got >= rules.minHeadBytes) {
        entry.hasRow = true;
        entry.texts = rules.rowTexts(head.data(), got);
      }
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

int FindSameProfileName(const std::vector<std::wstring>& names, const wchar_t* name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (SameProfileName(names[i].c_str(), name)) return static_cast<int>(i);
  return -1;
}

std::vector<std::wstring> ListViewRowNames(HWND listView) {
  std::vector<std::wstring> names;
  const int count = ListView_GetItemCount(listView);
  for (int i = 0; i < count; ++i) {
    wchar_t text[64] = {};
    ListView_GetItemText(listView, i, 0, text, 64);
    names.push_back(text);
  }
  return names;
}

int FindProfileComboEntry(HWND combo, const wchar_t* name, int first) {
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = first; i < count; ++i) {
    wchar_t text[64] = {};
    // Entries of 64 characters or more don't fit the buffer and are skipped, so they are never
    // found.
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) >= 64) continue;
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    if (SameProfileName(text, name)) return i;
  }
  return CB_ERR;
}

namespace {

void SetRowButtons(HWND dialog, const ProfileListControls& controls, BOOL enabled) {
  EnableWindow(GetDlgItem(dialog, controls.loadButtonId), enabled);
  EnableWindow(GetDlgItem(dialog, controls.deleteButtonId), enabled);
}

}  // namespace

// Selection results change the name edit and the row buttons; any other notification falls through
// to custom draw.
INT_PTR OnProfileListNotify(HWND dialog, HWND listView, const ProfileListControls& controls, const NMHDR* header) {
  int row = -1;
  switch (ReadListChoice(listView, header, &row)) {
    case ListChoice::RowChosen: {
      wchar_t text[64] = {};
      ListView_GetItemText(listView, row, 0, text, 64);
      SetDlgItemTextW(dialog, controls.nameEditId, text);
      SetRowButtons(dialog, controls, TRUE);
      return FALSE;
    }
    case ListChoice::ClickOnNoRow:
      SetRowButtons(dialog, controls, FALSE);
      return FALSE;
    case ListChoice::Other:
      break;
  }
  switch (header->code) {
    case NM_CUSTOMDRAW: {
      NMLVCUSTOMDRAW* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(header));
      LRESULT result = CDRF_DODEFAULT;
      // Prepaint asks for per-item notifications; at item prepaint a selected row without focus is
      // drawn white on blue, and CDIS_SELECTED is cleared so the control doesn't draw its own
      // selection colours over them.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
      } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int item = static_cast<int>(draw->nmcd.dwItemSpec);
        // Keeps the chosen profile highlighted while a button or the edit has the focus.
        if ((ListView_GetItemState(listView, item, LVIS_SELECTED) & LVIS_SELECTED) &&
            !(draw->nmcd.uItemState & CDIS_FOCUS)) {
          draw->clrText = RGB(255, 255, 255);
          draw->clrTextBk = RGB(51, 153, 255);
          draw->nmcd.uItemState &= ~CDIS_SELECTED;
          result = CDRF_NEWFONT;
        }
      }
      // A dialog procedure returns a notification's result through DWLP_MSGRESULT; TRUE says it
      // was set.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

namespace {

void ReportFailure(HWND owner, const wchar_t* failedText, DWORD error) {
  std::wstring text = failedText;
  // An error of 0 adds no system text; the fetched text is freed with LocalFree.
  if (wchar_t* system = error ? FetchSystemErrorText(error) : nullptr) {
    text += L"\n";
    text += system;
    LocalFree(system);
  }
  MessageBoxW(owner, text.c_str(), L"エラー", MB_ICONERROR);
}

}  // namespace

bool DeleteProfileFileReported(HWND owner, const wchar_t* path, const wchar_t* failedText) {
  if (DeleteFileW(path)) return true;
  const DWORD error = GetLastError();
  // A file that is already gone is what the user asked for.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  ReportFailure(owner, failedText, error);
  return false;
}

bool WriteIniSettingsReported(HWND owner, const wchar_t* iniPath, const wchar_t* section,
                              std::initializer_list<IniSetting> settings) {
  bool written = true;
  DWORD error = ERROR_SUCCESS;
  for (const IniSetting& setting : settings) {
    // Clearing the error before each write ties the captured code to that write; only the first
    // failure's code is kept.
    SetLastError(ERROR_SUCCESS);
    if (WritePrivateProfileStringW(section, setting.key, setting.value, iniPath)) continue;
    if (written) error = GetLastError();
    written = false;
  }
  // One box: the keys share the file, so they fail together.
  if (!written) ReportFailure(owner, kSettingsWriteFailedText, error);
  return written;
}

namespace {

// The name the folder holds for the file, in its stored case.
bool StoredFileName(const wchar_t* path, std::wstring* name) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  *name = found.cFileName;
  return true;
}

}  // namespace

// FindFirstFileW on the full path gives the name in its stored case. A direct rename is tried and
// checked first; if the file still isn't named as wanted, it goes through "<path>.tmp", and when
// the last step fails it is moved back to its old name and false is returned.
bool MatchProfileFileCase(const wchar_t* folder, const wchar_t* name) {
  const std::wstring wanted = std::wstring(name) + L".dat";
  const std::wstring path = folder + wanted;
  std::wstring stored;
  if (!StoredFileName(path.c_str(), &stored)) return false;
  if (stored == wanted) return true;
  const std::wstring old = folder + stored;
  // Windows renames in place; a file system that takes the new name for the
  // old one (Wine) needs a step through another name.
  if (MoveFileW(old.c_str(), path.c_str()) && StoredFileName(path.c_str(), &stored) && stored == wanted) return true;
  const std::wstring between = path + L".tmp";
  if (!MoveFileW(old.c_str(), between.c_str())) return false;
  if (MoveFileW(between.c_str(), path.c_str())) return true;
  MoveFileW(between.c_str(), old.c_str());
  return false;
}
