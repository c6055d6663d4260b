/*
 * Loads pictures into numbered slots, frees them and hands out their handles; an index outside 0
 * to kPictureCount - 1 is ignored, or answered with null, as an empty slot is.
 */
#include "shell/app/bitmap_picture_loader.h"

#include "framework/base/error.h"
#include "platform/core/message_box.h"
#include "world/data/data_path.h"

void KRVCBitmapPictureLoader::load(int i, const char* fileName) {
  if (i < 0 || i >= kPictureCount) return;
  std::string path;
  if (m_dataFolder.empty()) makeDataPath(path, fileName, KRVCDataFolderBitmap);
  else makeDataPathIn(path, m_dataFolder, fileName, KRVCDataFolderBitmap);
  try {
    m_bitmaps[i] = qkCBitmap::loadShared(path.c_str());
  } catch (qkCError* error) {
    // The error arrives as a pointer that this handler owns and deletes. Emptying the slot keeps a
    // failed reload from leaving the earlier picture in place.
    delete error;
    m_bitmaps[i].reset();
    // One report per picture: the loader is asked once per run.
    std::string text = std::string("画像ファイルを読み込めませんでした。\n") + fileName;
    MessageBoxA(nullptr, text.c_str(), "報告", MB_OK | MB_ICONEXCLAMATION);
    m_missing += m_missing.empty() ? fileName : std::string(" ") + fileName;
  }
}

void KRVCBitmapPictureLoader::release(int i) {
  if (i >= 0 && i < kPictureCount) m_bitmaps[i].reset();
}

HBITMAP KRVCBitmapPictureLoader::getBitmap(int i) const {
  return i >= 0 && i < kPictureCount && m_bitmaps[i] ? m_bitmaps[i]->getHandle() : nullptr;
}
