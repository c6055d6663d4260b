// The world's shared pictures, read from the bitmap folder as bitmaps. A picture that cannot be
// read is reported once with its file name and left empty; the program goes on without it. The
// pictures are only drawn from, so they share the decoded bitmap with the windows that load the same files.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "framework/gdi/bitmap.h"
#include "world/model/game.h"

class KRVCBitmapPictureLoader : public KRVCPictureLoader {
 public:
  // dataFolder: the program folder when empty.
  explicit KRVCBitmapPictureLoader(std::string dataFolder) : m_dataFolder(std::move(dataFolder)) {}
  void load(int i, const char* fileName) override;
  void release(int i) override;
  HBITMAP getBitmap(int i) const override;
  // The files that could not be read, in the order they were tried.
  const std::string& missingFiles() const { return m_missing; }

 private:
  std::string m_dataFolder;
  std::array<std::shared_ptr<const qkCBitmap>, kPictureCount> m_bitmaps;
  std::string m_missing;
};
