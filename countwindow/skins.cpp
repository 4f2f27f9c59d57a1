/*
 * Loads the count window's pictures: built-in images from the executable's RCDATA resources, and
 * skins made of a data.ini and one image file under the skin folder. Every image takes one path:
 * its bytes are put in a movable global block, and the size that ReadImageHeader finds is checked
 * against LargestSkinImage before GDI+ decodes anything. The decoded bitmap is then redrawn into a
 * bitmap that owns its pixels, so the block can be freed. File images are also bounded by file
 * size, and each refusal leaves its reason in an ImageLoad that LoadSkin turns into a message box.
 * Results go into the shared `appearance` state: the two built-in images, the skin image and its
 * two text layouts.
 */
#include "skins.h"

#include <cwchar>
#include <new>
#include <string>

#include "count_window_config.h"
#include "gdiplus_flat.h"
#include "shared/profile_names.h"
#include "shared/program_paths.h"
#include "shared/utilities.h"

namespace {

bool IsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Enough of a file for the header of a PNG, a BMP, and of most JPEGs and GIFs.
constexpr size_t kHeaderBytes = 64 * 1024;
// What an image file may hold besides its pixels (text, colour profiles,
// thumbnails). A GIF's frames or a JPEG's frame header are looked for this far.
constexpr size_t kMetadataBytes = 1u << 20;

// The default block source; a movable block is what CreateStreamOnHGlobal in DecodeImageBlock
// takes.
HGLOBAL GlobalImageBlock(SIZE_T bytes) { return GlobalAlloc(GMEM_MOVEABLE, bytes); }
// Replaced only through SetSkinImageBlockSource; ReadImageFile allocates through it, and
// LoadPngResource does not.
SkinImageBlockSource skinImageBlockSource = GlobalImageBlock;

// Both sides are compared as unsigned; the casts are sound because LargestSkinImage never returns
// a non-positive side.
bool FitsSkinImage(uint32_t width, uint32_t height) {
  const SIZE largest = LargestSkinImage();
  return width <= static_cast<uint32_t>(largest.cx) && height <= static_cast<uint32_t>(largest.cy);
}

// A bitmap with pixels of its own, drawn from `source`.
GpBitmap* CopyToOwnBitmap(GpBitmap* source) {
  UINT width = 0, height = 0;
  if (GdipGetImageWidth(source, &width) != Gdiplus::Ok ||
      GdipGetImageHeight(source, &height) != Gdiplus::Ok || width == 0 || height == 0)
    return nullptr;
  // The decoder's own idea of the size gets the same bound as the header's.
  if (!FitsSkinImage(width, height)) return nullptr;
  GpBitmap* copy = nullptr;
  // A null Scan0 lets GDI+ allocate the pixels, which is what makes the result independent of the
  // decoder's stream.
  if (GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0,
                                PixelFormat32bppPARGB, nullptr, &copy) != Gdiplus::Ok)
    return nullptr;
  GpGraphics* graphics = nullptr;
  bool drawn = false;
  if (GdipGetImageGraphicsContext(copy, &graphics) == Gdiplus::Ok) {
    // SourceCopy makes each pixel, alpha included, replace what the new buffer held instead of
    // being blended over it.
    GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceCopy);
    drawn = GdipDrawImageRectI(graphics, source, 0, 0, static_cast<INT>(width),
                               static_cast<INT>(height)) == Gdiplus::Ok;
    GdipDeleteGraphics(graphics);
  }
  // A copy that could not be drawn is disposed of, so a caller gets either a complete bitmap or
  // null.
  if (!drawn) {
    GdipDisposeImage(copy);
    return nullptr;
  }
  return copy;
}

// Decodes the image in `block` (movable, unlocked) when its header says it
// fits on the screen. The decoder sizes its buffers from the header alone, so
// a header claiming a huge image costs gigabytes before any check after
// decoding could refuse it.
GpBitmap* DecodeImageBlock(HGLOBAL block, size_t size, ImageLoad* load) {
  // Set first so every early return below reports Unreadable; only a finished copy turns it into
  // None.
  load->problem = ImageLoad::Unreadable;
  const void* bytes = GlobalLock(block);
  if (!bytes) return nullptr;
  const bool headerRead = ReadImageHeader(static_cast<const unsigned char*>(bytes), size, &load->header);
  // Unlocked again before the stream is made, keeping the block unlocked as the stream expects.
  GlobalUnlock(block);
  if (!headerRead) return nullptr;
  // For example, a header of 4000 x 3000 on a 1920 x 1080 virtual screen stops here with
  // LargerThanScreen, and nothing is decoded.
  if (!FitsSkinImage(load->header.width, load->header.height)) {
    load->problem = ImageLoad::LargerThanScreen;
    return nullptr;
  }
  IStream* stream = nullptr;
  // FALSE keeps ownership of the block with the caller, who frees it after this returns.
  if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream))) return nullptr;
  GpBitmap* result = nullptr;
  GpBitmap* decoded = nullptr;
  if (GdipCreateBitmapFromStream(stream, &decoded) == Gdiplus::Ok && decoded) {
    // The decoded bitmap may still read from the stream: keep a copy only.
    result = CopyToOwnBitmap(decoded);
  }
  // The decoded bitmap is disposed of before the stream is released, whether or not the copy
  // worked.
  if (decoded) GdipDisposeImage(decoded);
  stream->Release();
  if (result) load->problem = ImageLoad::None;
  return result;
}

// Reads `count` bytes from the file's position; false when it ends sooner.
bool ReadExactly(HANDLE file, char* target, size_t count) {
  while (count > 0) {
    // ReadFile takes a DWORD count, so large reads go in pieces of 1 GiB.
    const DWORD part = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
    DWORD got = 0;
    // A short read is treated like an error: the caller cannot tell a truncated file from a failed
    // read.
    if (!ReadFile(file, target, part, &got, nullptr) || got != part) return false;
    target += part;
    count -= part;
  }
  return true;
}

// The whole file in a block of its own, read only when its header declares an
// image that fits the screen and the file is no larger than that image could
// need; null with the reason otherwise.
HGLOBAL ReadImageFile(HANDLE file, ULONGLONG fileSize, ImageLoad* load) {
  // Reads at most kHeaderBytes; a file smaller than that is read whole here and nothing is left
  // for the later read.
  std::string head(static_cast<size_t>(fileSize < kHeaderBytes ? fileSize : kHeaderBytes), '\0');
  if (!ReadExactly(file, &head[0], head.size())) return nullptr;
  auto readHeader = [&] {
    return ReadImageHeader(reinterpret_cast<const unsigned char*>(head.data()), head.size(), &load->header);
  };
  bool headerRead = readHeader();
  // The retry grows the same buffer to at most 1 MiB and reads only the bytes past what is already
  // there, so the file position stays right after the buffer.
  if (!headerRead && fileSize > head.size()) {
    // Metadata ahead of a GIF's first frame or a JPEG's frame header.
    const size_t start = head.size();
    head.resize(static_cast<size_t>(fileSize < kMetadataBytes ? fileSize : kMetadataBytes));
    if (!ReadExactly(file, &head[start], head.size() - start)) return nullptr;
    headerRead = readHeader();
  }
  // A header still unread leaves the caller's Unreadable in place.
  if (!headerRead) return nullptr;
  if (!FitsSkinImage(load->header.width, load->header.height)) {
    load->problem = ImageLoad::LargerThanScreen;
    return nullptr;
  }
  // 8 bytes a pixel is 16-bit RGBA stored raw, more than any format needs.
  const ULONGLONG needed = static_cast<ULONGLONG>(load->header.width) * load->header.height * 8 + kMetadataBytes;
  if (fileSize > needed) {
    load->problem = ImageLoad::FileTooLarge;
    return nullptr;
  }
  const SIZE_T size = static_cast<SIZE_T>(fileSize);
  // The reason is set before each step that can fail: OutOfMemory covers a size that does not fit
  // SIZE_T (on 32-bit builds) and a failed allocation.
  load->problem = ImageLoad::OutOfMemory;
  if (size != fileSize) return nullptr;
  HGLOBAL block = skinImageBlockSource(size);
  if (!block) return nullptr;
  load->problem = ImageLoad::Unreadable;
  char* target = static_cast<char*>(GlobalLock(block));
  bool read = target != nullptr;
  if (read) {
    // The bytes already read are copied to the front of the block, and the rest continues from the
    // file's current position, so no byte is read twice.
    memcpy(target, head.data(), head.size());
    read = ReadExactly(file, target + head.size(), size - head.size());
    GlobalUnlock(block);
  }
  if (!read) {
    // The block is freed here on a failed lock or read; on success the caller owns it and must
    // free it.
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

void ReportSkinProblem(HWND owner, const std::wstring& subject, const wchar_t* what) {
  // The subject and the reason are joined with no separator, so each reason text starts with its
  // own particle.
  std::wstring text = subject + what;
  MessageBoxW(owner, text.c_str(), L"Pngファイル読み込みエラー", MB_OK);
}

// data.ini keys of one text, in reading order, with their read widths.
struct SkinKey {
  const wchar_t* key;
  int width;
  const wchar_t* defaultText;
  void (*store)(SkinLayout*, int);
};

// Read in this order by ReadSkinLayout. Worked case: FontSize=123 with width 2 reads "12", so the
// size is 12; ColorR=300 becomes 255, and FontSize=0 becomes kDefaultSkinFontSize.
const SkinKey kSkinKeys[] = {
    {L"FontSize", 2, L"11", [](SkinLayout* l, int v) { l->fontSize = v > 0 ? v : kDefaultSkinFontSize; }},
    {L"Bold", 1, L"0", [](SkinLayout* l, int v) { l->bold = v != 0; }},
    {L"Align", 1, L"0", [](SkinLayout* l, int v) { l->align = v; }},
    {L"LocationX", 4, L"0", [](SkinLayout* l, int v) { l->locationX = v; }},
    {L"LocationY", 4, L"0", [](SkinLayout* l, int v) { l->locationY = v; }},
    {L"Width", 4, L"0", [](SkinLayout* l, int v) { l->width = v; }},
    {L"Height", 4, L"0", [](SkinLayout* l, int v) { l->height = v; }},
    {L"ColorR", 3, L"0", [](SkinLayout* l, int v) { l->color.red = v < 0 ? 0 : v > 255 ? 255 : v; }},
    {L"ColorG", 3, L"0", [](SkinLayout* l, int v) { l->color.green = v < 0 ? 0 : v > 255 ? 255 : v; }},
    {L"ColorB", 3, L"0", [](SkinLayout* l, int v) { l->color.blue = v < 0 ? 0 : v > 255 ? 255 : v; }},
};

}  // namespace

std::wstring JoinPath(std::initializer_list<const wchar_t*> parts) {
  std::wstring path;
  for (const wchar_t* part : parts) path += part;
  // MAX_PATH counts the terminator, so a join of 260 characters already gives the empty string
  // that callers treat as failure.
  if (path.size() >= MAX_PATH) return std::wstring();
  return path;
}

void DeleteGdiplusBitmap(GdiplusBitmap* bitmap) {
  // Sets the handle to null afterwards, so a second call on the same field does nothing.
  if (*bitmap) GdipDisposeImage(AsGpBitmap(*bitmap));
  *bitmap = nullptr;
}

SIZE GdiplusBitmapSize(GdiplusBitmap bitmap) {
  SIZE size = {0, 0};
  UINT width = 0, height = 0;
  if (bitmap && GdipGetImageWidth(AsGpBitmap(bitmap), &width) == Gdiplus::Ok &&
      GdipGetImageHeight(AsGpBitmap(bitmap), &height) == Gdiplus::Ok) {
    size.cx = static_cast<LONG>(width);
    size.cy = static_cast<LONG>(height);
  }
  return size;
}

SIZE LargestSkinImage() {
  // The virtual screen spans all monitors, so a skin as large as several monitors together still
  // fits.
  SIZE largest = {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // Without a desktop to ask, the built-in images must still load.
  if (largest.cx <= 0 || largest.cy <= 0) largest = {1280, 1024};
  return largest;
}

void SetSkinImageBlockSource(SkinImageBlockSource source) {
  skinImageBlockSource = source ? source : GlobalImageBlock;
}

GdiplusBitmap LoadPngResource(HMODULE module, HRSRC resource) {
  DWORD size = SizeofResource(module, resource);
  // An empty or missing resource gives null before anything is locked.
  if (size == 0) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return nullptr;
  // Resource memory is not an HGLOBAL the stream can use, so the bytes are copied into a movable
  // block of their own.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  GdiplusBitmap result = nullptr;
  if (void* target = GlobalLock(block)) {
    memcpy(target, bytes, size);
    GlobalUnlock(block);
    ImageLoad load;
    // The ImageLoad is discarded, so a built-in image that is refused just gives null with no
    // reason.
    result = DecodeImageBlock(block, size, &load);
  }
  GlobalFree(block);
  return result;
}

GdiplusBitmap LoadImageFileCopy(const wchar_t* path, ImageLoad* load) {
  // Both fields are reset, so a caller never sees the reason or size of an earlier load.
  load->problem = ImageLoad::Unreadable;
  load->header = ImageHeader{};
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER length = {};
  HGLOBAL block = nullptr;
  try {
    // A zero-length file, or a size that cannot be read, leaves no block and the reason stays
    // Unreadable.
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0)
      block = ReadImageFile(file, static_cast<ULONGLONG>(length.QuadPart), load);
  } catch (const std::bad_alloc&) {
    load->problem = ImageLoad::OutOfMemory;
  }
  // The file is closed before decoding, so it is not held open while GDI+ works.
  CloseHandle(file);
  if (!block) return nullptr;
  GdiplusBitmap result = DecodeImageBlock(block, static_cast<size_t>(length.QuadPart), load);
  GlobalFree(block);
  return result;
}

namespace {

GdiplusBitmap LoadBuiltinImage(const int (&ids)[6], int index) {
  HMODULE module = GetModuleHandleW(nullptr);
  // Resource type 10 is RT_RCDATA; the index is not checked here, and both callers check it
  // against kBuiltinImageCount.
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(ids[index]), MAKEINTRESOURCEW(10));
  return resource ? LoadPngResource(module, resource) : nullptr;
}

}  // namespace

void LoadTextBackgroundImage(int index) {
  if (index < 0 || index >= kBuiltinImageCount) return;
  DeleteGdiplusBitmap(&appearance.textBackgroundImage);
  appearance.textBackgroundImage = LoadBuiltinImage(countWindowConfig.textBackgroundIds, index);
}

void LoadTypeImage(int index) {
  if (index < 0 || index >= kBuiltinImageCount) return;
  DeleteGdiplusBitmap(&appearance.typeImage);
  appearance.typeImage = LoadBuiltinImage(countWindowConfig.typeImageIds, index);
}

void LoadCountWindowImages(HWND owner) {
  // Freed here too because a Load call with an index out of range returns without freeing, which
  // would keep the old image.
  DeleteGdiplusBitmap(&appearance.textBackgroundImage);
  DeleteGdiplusBitmap(&appearance.typeImage);
  LoadTextBackgroundImage(appearance.textBackgroundIndex);
  LoadTypeImage(appearance.typeIndex);
  if (appearance.form != Skinned) return;
  // On failure LoadSkin has already shown its message, and the fallback resets the form and both
  // indexes so the stored appearance matches what is shown.
  if (LoadSkin(appearance.skinName, owner)) return;
  appearance.form = Normal;
  appearance.typeIndex = 0;
  appearance.textBackgroundIndex = 0;
  DeleteGdiplusBitmap(&appearance.textBackgroundImage);
  DeleteGdiplusBitmap(&appearance.typeImage);
  LoadTextBackgroundImage(0);
  LoadTypeImage(0);
}

SkinLayout ReadSkinLayout(const wchar_t* iniPath, const wchar_t* section) {
  // Zeroed so fields without a key start at zero; every key in kSkinKeys still stores a value, its
  // default text when absent.
  SkinLayout layout = {};
  GetPrivateProfileStringW(section, L"Font", L"Meiryo UI", layout.fontFace, kFontFaceChars, iniPath);
  // Forces a terminator in the last slot, even when the font name filled the buffer.
  layout.fontFace[kFontFaceChars - 1] = L'\0';
  for (const SkinKey& key : kSkinKeys) {
    // Eight characters hold the widest key (4) plus its terminator.
    wchar_t text[8] = L"";
    GetPrivateProfileStringW(section, key.key, key.defaultText, text,
                             static_cast<DWORD>(key.width + 1), iniPath);
    key.store(&layout, _wtoi(text));
  }
  return layout;
}

bool IsPlainSkinName(const wchar_t* name) {
  // The rule of a profile's name: exactly one ordinary entry of its folder.
  return IsValidProfileName(name);
}

bool LoadSkin(const wchar_t* name, HWND owner) {
  if (!IsPlainSkinName(name)) {
    // The name is refused before any path is built, so it cannot reach outside the skin folder.
    ReportSkinProblem(owner, L"スキン名「" + std::wstring(name) + L"」", L"は使用できません。");
    return false;
  }
  std::wstring iniPath = JoinPath({skinFolder, name, L"\\data.ini"});
  if (iniPath.empty() || !IsFile(iniPath)) {
    ReportSkinProblem(owner, std::wstring(skinFolder) + name + L"\\data.ini", L"が存在しません。");
    return false;
  }
  wchar_t imageName[MAX_PATH] = L"";
  // A missing key and an empty value are both caught by the empty-text check below.
  GetPrivateProfileStringW(L"skin", L"Image", L"", imageName, MAX_PATH, iniPath.c_str());
  if (imageName[0] == L'\0') {
    ReportSkinProblem(owner, iniPath + L"の[skin] Image", L"が存在しません。");
    return false;
  }
  // The image name gets the same one-entry rule as the folder name, so the image stays inside the
  // skin's own folder.
  if (!IsPlainSkinName(imageName)) {
    ReportSkinProblem(owner, iniPath + L"の[skin] Image「" + imageName + L"」",
                      L"は使用できません。");
    return false;
  }
  std::wstring imagePath = JoinPath({skinFolder, name, L"\\", imageName});
  if (imagePath.empty() || !IsFile(imagePath)) {
    ReportSkinProblem(owner, imageName, L"が存在しません。");
    return false;
  }
  ImageLoad load;
  GdiplusBitmap image = LoadImageFileCopy(imagePath.c_str(), &load);
  if (!image) {
    std::wstring subject = imageName;
    // Only this reason carries the declared size, for example "bg.png(4000 x 3000)".
    if (load.problem == ImageLoad::LargerThanScreen) {
      subject += L"(" + std::to_wstring(load.header.width) + L" x " +
                 std::to_wstring(load.header.height) + L")";
    }
    ReportSkinProblem(owner, subject,
                      load.problem == ImageLoad::LargerThanScreen ? L"は画面より大きいため読み込めません。"
                      : load.problem == ImageLoad::FileTooLarge   ? L"はファイルが大きすぎるため読み込めません。"
                      : load.problem == ImageLoad::OutOfMemory    ? L"はメモリが不足しているため読み込めません。"
                                                                  : L"を画像として読み込めません。");
    return false;
  }
  // The previous image and layouts are replaced only here, after the new image has loaded, so
  // every failure above keeps them.
  DeleteGdiplusBitmap(&appearance.skinImage);
  appearance.skinImage = image;
  appearance.skinLayout[0] = ReadSkinLayout(iniPath.c_str(), L"Text1");
  appearance.skinLayout[1] = ReadSkinLayout(iniPath.c_str(), L"Text2");
  return true;
}

SkinFolderList ListSkinFolders() {
  SkinFolderList list;
  std::wstring pattern = JoinPath({skinFolder, L"*"});
  std::vector<std::wstring> folders;
  if (pattern.empty() || !ListSubfolders(&folders, pattern.c_str())) return list;
  // True as soon as any subfolder exists, even when none of them is a usable skin.
  list.anySubfolder = !folders.empty();
  for (const std::wstring& folder : folders) {
    if (!IsPlainSkinName(folder.c_str())) continue;  // LoadSkin would refuse it
    std::wstring ini = JoinPath({programFolder, L"skin\\", folder.c_str(), L"\\data.ini"});
    if (ini.empty() || !IsFile(ini)) continue;
    // `selected` is the index the name is about to take; when the current skin is not listed it
    // stays 0.
    if (appearance.form == Skinned && folder == appearance.skinName)
      list.selected = static_cast<int>(list.names.size());
    list.names.push_back(folder);
  }
  return list;
}

SIZE CountWindowFormSize() {
  // A Skinned form whose image did not load falls back to the built-in size.
  if (appearance.form == Skinned && appearance.skinImage) return GdiplusBitmapSize(appearance.skinImage);
  SIZE size = {kBuiltinWidth, kBuiltinHeight};
  return size;
}
