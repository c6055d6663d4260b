// What a scene loads from the data folder: up to 14 sprite sheets, up to 5 backgrounds, the frame
// picture of each side and the unit-class icons. A missing or bad file only leaves its slot empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/skirmex_data.h"

// A picture in 5-5-5 pixels, rows from the top.
struct KRVCSkirmexPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint16_t> pixels;

  bool loaded() const { return !pixels.empty(); }
  const std::uint16_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

enum KRVCSkirmexSheetKind { KRVCSkirmexSheetUnit = 1, KRVCSkirmexSheetWeapon = 2, KRVCSkirmexSheetEffect = 3 };

constexpr int kSkirmexSpriteSlots = 14;
constexpr int kSkirmexBackgroundSlots = 5;

class KRVCSkirmexResources {
 public:
  // folder: stored path ending in a separator.
  void setDataFolder(std::string folder) { m_folder = std::move(folder); }
  const std::string& dataFolder() const { return m_folder; }

  // Loads a sheet into a slot (0..13), freeing what the slot held. False when it cannot be read.
  bool loadSkirmexSprite(const std::string& fileName, int slot);
  // A loaded slot of that kind and id, or the next free slot loaded from its file; -1 when the
  // file is missing or bad, the id has no file, or all slots are taken.
  int acquireSceneSprite(int kind, int id, int variant);
  // Cache index of the background picture, -1 when it has no file or cannot be loaded.
  int acquireSceneBackground(int number);
  // Country 9 only: the side's frame picture. True for any other country.
  bool loadFramePicture(int side, int country);
  bool loadCategoryIcons();
  // Frees everything a scene loaded.
  void release();

  const KRVCSkirmexSprite* sprite(int slot) const;
  const KRVCSkirmexPicture* background(int entry) const;
  const KRVCSkirmexPicture& framePicture(int side) const { return m_frame[side]; }
  const KRVCSkirmexPicture& categoryIcons() const { return m_icons; }
  int usedSpriteSlots() const;

  // A BMP file of the data folder in 5-5-5 pixels; false when it cannot be read.
  bool loadPicture(const std::string& fileName, KRVCSkirmexPicture& out) const;

 private:
  struct SpriteSlot {
    int kind = 0;
    int id = -1;
    KRVCSkirmexSprite sheet;
    bool used = false;
  };
  struct BackgroundSlot {
    int number = -1;
    KRVCSkirmexPicture picture;
  };
  std::string m_folder;
  SpriteSlot m_sprites[kSkirmexSpriteSlots];
  BackgroundSlot m_backgrounds[kSkirmexBackgroundSlots];
  KRVCSkirmexPicture m_frame[2];
  KRVCSkirmexPicture m_icons;
};
