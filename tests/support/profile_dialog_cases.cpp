/*
 * Shared parameterized cases that drive one program's profile dialog through its list view, name
 * edit, save and delete buttons and default-profile combo box. They check both the dialog's
 * controls and the DefProfile key of the program's ini file. Each test makes profile files with
 * the program's saveProfile, stores a default and queues message-box answers. It then calls
 * RunDialog, whose step callback acts on the open dialog, copies its state into locals and ends
 * it. The assertions run after the dialog has closed, against those locals, the ini file and the
 * caught message boxes.
 */
#include "profile_dialog_cases.h"

#include <commctrl.h>

#include <functional>
#include <vector>

#include "message_box_catcher.h"
#include "modal_driver.h"

namespace testing_support {

// The base setup runs first, so the current folder is already the test folder when the program's
// paths are pointed into it; TearDown undoes the two in the opposite order.
void ProfileDialogCases::SetUp() {
  TempFolderTest::SetUp();
  GetParam().setUp(temp_.path());
}

void ProfileDialogCases::TearDown() {
  GetParam().tearDown();
  TempFolderTest::TearDown();
}

// Lets gtest print a parameter by its label rather than as raw bytes in failure messages.
void PrintTo(const ProfileDialogProgram& program, std::ostream* out) { *out << program.label; }

namespace {

constexpr const wchar_t* kIniWriteFailedText = L"設定ファイルに書き込めませんでした。";

// Runs the program's dialog; `step` gets the open dialog and must end it.
void RunDialog(const ProfileDialogProgram& program, const std::function<void(HWND)>& step) {
  // The driver is created before run, so it is in place while the modal dialog is open; its
  // callback reports false until a dialog holding the program's list control is found, and true
  // once step has acted on it.
  ModalDriver driver([&] {
    HWND dialog = FindThreadDialogWithControl(program.listId);
    if (!dialog) return false;
    step(dialog);
    return true;
  });
  program.run(nullptr);
}

// Sends the WM_COMMAND that a button click sends, so the dialog's command handler runs before
// Press returns.
void Press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void PressOk(HWND dialog) {
  // Focus moves to OK first, as a mouse click would move it, before the click notification is
  // sent.
  SetFocus(GetDlgItem(dialog, IDOK));
  Press(dialog, IDOK);
}

std::vector<std::wstring> RowNames(HWND dialog, const ProfileDialogProgram& program) {
  HWND list = GetDlgItem(dialog, program.listId);
  std::vector<std::wstring> names;
  // Reads column 0 of each row; a name longer than 63 characters comes back cut to fit the
  // 64-character buffer.
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    wchar_t text[64] = {};
    ListView_GetItemText(list, i, 0, text, 64);
    names.push_back(text);
  }
  return names;
}

std::vector<std::wstring> ComboTexts(HWND dialog, const ProfileDialogProgram& program) {
  HWND combo = GetDlgItem(dialog, program.defaultComboId);
  std::vector<std::wstring> texts;
  for (int i = 0; i < static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i) {
    wchar_t text[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  return texts;
}

std::wstring ComboSelection(HWND dialog, const ProfileDialogProgram& program) {
  HWND combo = GetDlgItem(dialog, program.defaultComboId);
  const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  wchar_t text[64] = L"<none>";
  if (chosen >= 0) SendMessageW(combo, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(text));
  return text;
}

void SelectRow(HWND dialog, const ProfileDialogProgram& program, int row) {
  ListView_SetItemState(GetDlgItem(dialog, program.listId), row, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
}

// A relative path, so it resolves in the current folder, which the fixture has switched to the
// test folder.
std::wstring IniPath(const ProfileDialogProgram& program) { return std::wstring(L".\\") + program.iniName; }

std::wstring DefProfile(const ProfileDialogProgram& program) {
  wchar_t value[64] = {};
  // "?" comes back when the key is missing, so a stored empty default (read as "") is told apart
  // from no entry at all.
  GetPrivateProfileStringW(L"Setting", L"DefProfile", L"?", value, 64, IniPath(program).c_str());
  return value;
}

void SetDefProfile(const ProfileDialogProgram& program, const wchar_t* name) {
  ASSERT_TRUE(WritePrivateProfileStringW(L"Setting", L"DefProfile", name, IniPath(program).c_str()));
}

// The name the folder holds for the file, in its stored case; empty when none.
std::wstring StoredName(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  // With no wildcard in the path, the search finds the one entry whose name matches ignoring case
  // and reports its stored name: asking for abc.dat while the folder holds ABC.dat gives
  // "ABC.dat".
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return L"";
  FindClose(search);
  return found.cFileName;
}

// A folder where the ini file should be: every write to it fails.
void BlockIni(const std::wstring& iniPath) {
  // The file is deleted first so the folder can take its name; writes to the path then fail.
  DeleteFileW(iniPath.c_str());
  ASSERT_TRUE(CreateDirectoryW(iniPath.c_str(), nullptr));
}

}  // namespace

// "abc" saved over the listed "ABC" is the same file under the name as typed:
// one row, one default entry, and a stored default that follows at once.
TEST_P(ProfileDialogCases, SavingInAnotherCaseRenamesTheProfile) {
  const ProfileDialogProgram& program = GetParam();
  const struct {
    const wchar_t* stored;  // DefProfile at opening
    const wchar_t* selectedAfter;
    const wchar_t* storedAfter;
  } cases[] = {
      {L"ABC", L"abc", L"abc"},
      {L"", L"なし", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ClearCaughtMessageBoxes();
    // Names match ignoring case, so deleting the lower-case name also removes the abc.dat left by
    // the previous case, and the save below starts with no file.
    const std::wstring file = temp_.Path(program.profileFolder) + L"abc.dat";
    DeleteFileW(file.c_str());
    ASSERT_TRUE(program.saveProfile(L"ABC"));
    ASSERT_EQ(StoredName(file), L"ABC.dat");
    SetDefProfile(program, c.stored);
    std::vector<std::wstring> rows, combo;
    std::wstring selected, storedBeforeEnd;
    // One YES answers the single confirmation box the save raises, which is checked below by its
    // caption.
    SetMessageBoxAnswer(IDYES);
    RunDialog(program, [&](HWND dialog) {
      SetDlgItemTextW(dialog, program.nameEditId, L"abc");
      Press(dialog, program.saveButtonId);
      rows = RowNames(dialog, program);
      combo = ComboTexts(dialog, program);
      selected = ComboSelection(dialog, program);
      storedBeforeEnd = DefProfile(program);
      // Cancel ends the dialog, so the final DefProfile check sees only what the save wrote.
      Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(rows, std::vector<std::wstring>{L"abc"});
    EXPECT_EQ(combo, (std::vector<std::wstring>{L"なし", L"abc"}));
    EXPECT_EQ(selected, c.selectedAfter);
    EXPECT_EQ(storedBeforeEnd, c.storedAfter) << "the stored default must not wait for OK";
    EXPECT_EQ(DefProfile(program), c.storedAfter);
    EXPECT_EQ(StoredName(file), L"abc.dat");
    const auto boxes = CaughtMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"確認");
  }
}

// The delete asks twice for the default; "いいえ" to the second keeps it all.
TEST_P(ProfileDialogCases, NoToTheDefaultQuestionKeepsTheProfile) {
  const ProfileDialogProgram& program = GetParam();
  ASSERT_TRUE(program.saveProfile(L"abc"));
  SetDefProfile(program, L"abc");
  // Answers are used in order: YES to the delete question, then NO to the question about the
  // default profile.
  SetMessageBoxAnswers({IDYES, IDNO});
  std::vector<std::wstring> rows, combo;
  std::wstring selected;
  RunDialog(program, [&](HWND dialog) {
    // Row 0 is the abc profile saved above, and it must be selected for Delete to act on it.
    SelectRow(dialog, program, 0);
    Press(dialog, program.deleteButtonId);
    rows = RowNames(dialog, program);
    combo = ComboTexts(dialog, program);
    selected = ComboSelection(dialog, program);
    Press(dialog, IDCANCEL);
  });
  const auto boxes = CaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"abcを削除してもよろしいですか？");
  EXPECT_EQ(boxes[1].text,
            L"abcは起動時に読み込む既定のプロファイルに設定されています。\n続行しますか？");
  EXPECT_TRUE(FileExists(temp_.Path(program.profileFolder) + L"abc.dat"));
  EXPECT_EQ(rows, std::vector<std::wstring>{L"abc"});
  EXPECT_EQ(combo, (std::vector<std::wstring>{L"なし", L"abc"}));
  EXPECT_EQ(selected, L"abc");
  EXPECT_EQ(DefProfile(program), L"abc");
}

// With a folder in the ini file's place, each write of the default is
// reported once, with the system's reason.
TEST_P(ProfileDialogCases, AFailedWriteOfTheDefaultIsReported) {
  const ProfileDialogProgram& program = GetParam();
  const struct {
    const char* label;
    bool deleteDefault;  // else OK with the default chosen
    size_t questions;    // boxes before the report
  } cases[] = {{"Ok", false, 0}, {"DeleteDefault", true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ClearCaughtMessageBoxes();
    // Removes the folder that BlockIni left in place of the ini file in the previous case, so the
    // default can be written again; in the first case there is nothing to remove.
    RemoveDirectoryW(temp_.Path(program.iniName).c_str());
    ASSERT_TRUE(program.saveProfile(L"abc"));
    SetDefProfile(program, L"abc");
    SetMessageBoxAnswer(IDYES);
    RunDialog(program, [&](HWND dialog) {
      // Blocked inside the step, after the dialog has opened, so only what the dialog does from
      // here on meets the folder.
      BlockIni(temp_.Path(program.iniName));
      if (c.deleteDefault) {
        SelectRow(dialog, program, 0);
        Press(dialog, program.deleteButtonId);
        Press(dialog, IDCANCEL);
      } else {
        PressOk(dialog);
      }
    });
    const auto boxes = CaughtMessageBoxes();
    // Ok expects one box, the report; DeleteDefault expects the two delete questions and then the
    // report, three boxes in all.
    ASSERT_EQ(boxes.size(), c.questions + 1);
    const auto& report = boxes.back();
    EXPECT_EQ(report.caption, L"エラー");
    EXPECT_EQ(report.icon, static_cast<UINT>(MB_ICONERROR));
    // rfind from position 0 can match only at the start, so this checks that the text begins with
    // the fixed message and a line break.
    EXPECT_EQ(report.text.rfind(std::wstring(kIniWriteFailedText) + L"\n", 0), 0u) << report.text;
    // At least one character must follow the line break: the system's reason.
    EXPECT_GT(report.text.size(), wcslen(kIniWriteFailedText) + 1) << "no system text";
  }
}

}  // namespace testing_support
