#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"

namespace testing_support {

// One program's profile dialog as the shared cases drive it. Both programs'
// dialogs run on one core, so each test binary instantiates
// ProfileDialogCases with its own program.
struct ProfileDialogProgram {
  const char* label;
  void (*setUp)(const std::wstring& folder);  // the program's paths in the test folder
  void (*tearDown)();
  INT_PTR (*run)(HWND owner);
  bool (*saveProfile)(const wchar_t* name);  // a profile file as the program writes it
  const wchar_t* profileFolder;              // under the test folder, ending with a backslash
  const wchar_t* iniName;
  int listId, nameEditId, saveButtonId, deleteButtonId, defaultComboId;
};

class ProfileDialogCases : public TempFolderTest, public ::testing::WithParamInterface<ProfileDialogProgram> {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace testing_support
