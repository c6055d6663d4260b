/*
 * Loads the scene's sprite sheets and pictures from one folder and hands them out by slot number.
 * The acquire methods first look for an entry already loaded and otherwise fill the first free
 * slot, so both sides can share one copy. Slots are not counted or evicted; they stay taken until
 * release(). Failures come back as -1, which the lookup methods turn into a null pointer.
 */
#include "battle/skirmex_resources.h"

#include <algorithm>
#include <cstdio>

#include "framework/base/error.h"
#include "framework/gdi/bitmap.h"
#include "platform/gfx/gdi.h"

namespace {
// No sheet of the scene comes near this; a larger file is refused before it is read.
constexpr std::size_t kSpriteFileMaxBytes = 64u << 20;
}  // namespace

// The slot is emptied before the file is read, so its old sheet is lost even if loading fails. A
// true result does not yet mark the slot used; acquireSceneSprite does that.
bool KRVCSkirmexResources::loadSkirmexSprite(const std::string& fileName, int slot) {
  if (slot < 0 || slot >= kSkirmexSpriteSlots) return false;
  SpriteSlot& s = m_sprites[slot];
  s = SpriteSlot{};
  std::string bytes;
  if (!readSkirmexFile(m_folder + fileName, kSpriteFileMaxBytes, bytes)) return false;
  return parseSkirmexSprite(bytes, s.sheet);
}

int KRVCSkirmexResources::acquireSceneSprite(int kind, int id, int variant) {
  int cachedId = id;
  std::string name;
  char buffer[32];
  switch (kind) {
    case KRVCSkirmexSheetUnit:
      if (id < 0 || id > 9999 || variant < 0 || variant > 26) return -1;
      if (variant >= 1) {
        std::snprintf(buffer, sizeof buffer, "%04d%c.dat", id, 'a' + variant - 1);
        // Variants share the cache with plain sheets, so the variant is folded into the key: id 12
        // with variant 2 reads 0012b.dat and is kept as 20012. Ids stop at 9999, so keys cannot
        // collide.
        cachedId = id + 10000 * variant;
      } else {
        std::snprintf(buffer, sizeof buffer, "%04d.dat", id);
      }
      name = buffer;
      break;
    case KRVCSkirmexSheetWeapon: name = skirmexWeaponSheetFileName(id); break;
    case KRVCSkirmexSheetEffect: name = skirmexEffectSheetFileName(id); break;
    default: return -1;
  }
  if (name.empty()) return -1;
  int free = -1;
  for (int i = 0; i < kSkirmexSpriteSlots; ++i) {
    // The kind is compared too, since a weapon and an effect sheet may have the same id. The
    // search runs on past a free slot because a match may come later.
    if (m_sprites[i].used && m_sprites[i].kind == kind && m_sprites[i].id == cachedId) return i;
    if (!m_sprites[i].used && free < 0) free = i;
  }
  if (free < 0) return -1;
  if (!loadSkirmexSprite(name, free)) {
    m_sprites[free] = SpriteSlot{};
    return -1;
  }
  m_sprites[free].kind = kind;
  m_sprites[free].id = cachedId;
  m_sprites[free].used = true;
  return free;
}

bool KRVCSkirmexResources::loadPicture(const std::string& fileName, KRVCSkirmexPicture& out) const {
  qkCBitmap bitmap;
  try {
    bitmap.loadFile((m_folder + fileName).c_str());
  } catch (qkCError* e) {
    // The error is thrown as a pointer, so the handler has to delete it.
    delete e;
    return false;
  }
  SIZE size = bitmap.getSize();
  if (size.cx <= 0 || size.cy <= 0) return false;
  KRVCSkirmexPicture picture;
  picture.width = size.cx;
  picture.height = size.cy;
  // Rows of a 16-bit DIB are padded to 4 bytes; read into padded rows, then pack them.
  const int stride = (size.cx + 1) & ~1;
  std::vector<std::uint16_t> padded(static_cast<std::size_t>(stride) * size.cy);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  // A negative height asks for the rows from top to bottom, the order in which they are packed
  // below.
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 16;
  info.bmiHeader.biCompression = BI_RGB;
  if (GetDIBits(nullptr, bitmap.getHandle(), 0, UINT(size.cy), padded.data(), &info, DIB_RGB_COLORS) != size.cy)
    return false;
  picture.pixels.resize(static_cast<std::size_t>(size.cx) * size.cy);
  for (int y = 0; y < size.cy; ++y)
    std::copy_n(padded.data() + static_cast<std::size_t>(y) * stride, size.cx,
                picture.pixels.data() + static_cast<std::size_t>(y) * size.cx);
  // Handed over only after every step has succeeded, so a failed load leaves out as it was.
  out = std::move(picture);
  return true;
}

int KRVCSkirmexResources::acquireSceneBackground(int number) {
  std::string name = skirmexBackgroundFileName(number);
  if (name.empty()) return -1;
  int free = -1;
  for (int i = 0; i < kSkirmexBackgroundSlots; ++i) {
    if (m_backgrounds[i].number == number) return i;
    if (m_backgrounds[i].number < 0 && free < 0) free = i;
  }
  if (free < 0 || !loadPicture(name, m_backgrounds[free].picture)) return -1;
  // Set after the picture has loaded; until then the number stays negative and the slot still
  // counts as free.
  m_backgrounds[free].number = number;
  return free;
}

bool KRVCSkirmexResources::loadFramePicture(int side, int country) {
  // For any other country there is nothing to load: this counts as success and leaves m_frame as
  // it is.
  if (country != kSkirmexNoTroopCountry) return true;
  m_frame[side] = KRVCSkirmexPicture{};
  return loadPicture("frame2.dat", m_frame[side]);
}

bool KRVCSkirmexResources::loadCategoryIcons() { return loadPicture("category.dat", m_icons); }

// Slot numbers given out earlier are void after this: sprite() and background() return null for
// them until the slots are filled again, perhaps with something else.
void KRVCSkirmexResources::release() {
  for (SpriteSlot& s : m_sprites) s = SpriteSlot{};
  for (BackgroundSlot& b : m_backgrounds) b = BackgroundSlot{};
  m_frame[0] = m_frame[1] = KRVCSkirmexPicture{};
  m_icons = KRVCSkirmexPicture{};
}

const KRVCSkirmexSprite* KRVCSkirmexResources::sprite(int slot) const {
  if (slot < 0 || slot >= kSkirmexSpriteSlots || !m_sprites[slot].used) return nullptr;
  return &m_sprites[slot].sheet;
}

const KRVCSkirmexPicture* KRVCSkirmexResources::background(int entry) const {
  if (entry < 0 || entry >= kSkirmexBackgroundSlots || m_backgrounds[entry].number < 0) return nullptr;
  return &m_backgrounds[entry].picture;
}

int KRVCSkirmexResources::usedSpriteSlots() const {
  int n = 0;
  for (const SpriteSlot& s : m_sprites) n += s.used ? 1 : 0;
  return n;
}
