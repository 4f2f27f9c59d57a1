/*
 * Temporary folders and file helpers for the tests. TempFolder makes a uniquely named folder under
 * the system temporary path, and RemoveTree deletes it with its contents when the object is
 * destroyed. TempFolderTest holds one, makes it the current folder for the test's run and clears
 * the message-box record. The byte and text readers, the occurrence counter and the existence
 * check serve tests that inspect files the programs write.
 */
#include "temp_folder.h"

#include <cstring>

#include "message_box_catcher.h"
#include "wait.h"

namespace testing_support {

TempFolder::TempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  // Shared by every TempFolder in the process: the atomic increment gives each attempt a new
  // number, and the process ID in the name keeps separate test processes apart.
  static LONG counter = 0;
  for (;;) {
    wchar_t name[MAX_PATH];
    swprintf(name, MAX_PATH, L"%lssopora-test-%lu-%ld\\", base, GetCurrentProcessId(),
             InterlockedIncrement(&counter));
    // A leftover folder with the same name makes creation fail with ERROR_ALREADY_EXISTS, and the
    // loop then tries the next number.
    if (CreateDirectoryW(name, nullptr)) {
      path_ = name;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      ADD_FAILURE() << "cannot create a temporary folder";
      // Any other failure is recorded as a test failure, and the temporary path itself is used.
      path_ = base;
      return;
    }
  }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

void RemoveTree(const std::wstring& folder) {
  std::wstring base = folder;
  // A trailing backslash is added so that the pattern base + "*" lists the folder's contents.
  if (!base.empty() && base.back() != L'\\') base += L'\\';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((base + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = base + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // A read-only file cannot be deleted, so its attributes are reset first.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // The folder is removed last, once it is empty; anything that could not be deleted keeps the
  // folder in place.
  RemoveDirectoryW(base.c_str());
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Only a write of every byte counts as success.
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  // Sharing both read and write lets the helper read a file that another process still holds open
  // for writing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

std::wstring ReadUtf16Text(const std::wstring& path) {
  const std::string bytes = ReadBytes(path);
  // Two bytes make one character, and an odd trailing byte is dropped, so 7 bytes give 3
  // characters.
  std::wstring text(bytes.size() / 2, L'\0');
  if (!text.empty()) memcpy(&text[0], bytes.data(), text.size() * 2);
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  return text;
}

size_t CountOccurrences(const std::wstring& text, const std::wstring& part) {
  size_t count = 0;
  // The search resumes one place past each match, so overlapping matches are counted: "aa" occurs
  // twice in "aaa".
  for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool FileExists(const std::wstring& path) {
  // Folders count as existing too.
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DeleteWhenReleased(const std::wstring& path) {
  return PumpMessagesUntil(
      [&] { return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; });
}

void TempFolderTest::SetUp() {
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  previousFolder_ = current;
  // The test folder becomes the current folder, so the programs' relative ini and log paths land
  // in it.
  ASSERT_TRUE(SetCurrentDirectoryW(temp_.path().c_str()));
  ClearCaughtMessageBoxes();
}

// temp_ is destroyed with the fixture after TearDown, so the folder is removed only once it is no
// longer the current folder.
void TempFolderTest::TearDown() { SetCurrentDirectoryW(previousFolder_.c_str()); }

}  // namespace testing_support
