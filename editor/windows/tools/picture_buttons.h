// Disabled owner-drawn picture buttons that show the editor's current choices and a hex's contents:
// a 32 x 32 terrain or building, a 32 x 32 unit, a 16 x 16 category icon of a troop. Their owner
// sets the picture and repaints them.
#pragma once

#include <memory>

#include "framework/control/bitmap_button.h"

class KRVMECDocument;

class KRVMECPictureButton : public qkCBitmapButton {
 public:
  KRVMECPictureButton(qkCWindow* parent, UINT id, int x, int y, int width, int height);
  int onMessage(qkCMessage& msg) override;

 protected:
  // The cell of a "bmp\" sheet becomes the normal picture, with a white frame inside its edge.
  void showFramedCell(const char* sheet, int left, int top);
};

class KRVMECTerrainPreview : public KRVMECPictureButton {
 public:
  KRVMECTerrainPreview(qkCWindow* parent, const KRVMECDocument& document, UINT id, int x, int y);
  void setTerrain(int owner, int land, int image);

 private:
  const KRVMECDocument& m_document;
};

class KRVMECTroopPreview : public KRVMECPictureButton {
 public:
  KRVMECTroopPreview(qkCWindow* parent, const KRVMECDocument& document, UINT id, int x, int y);
  void setTroop(int side, int weaponIndex);

 private:
  const KRVMECDocument& m_document;
};

class KRVMECLayerMarker : public KRVMECPictureButton {
 public:
  KRVMECLayerMarker(qkCWindow* parent, const KRVMECDocument& document, UINT id, int x, int y);
  void setTroop(int side, int weaponIndex);
  void clear();

 private:
  const KRVMECDocument& m_document;
};

// The weapon's cell in the 32-pixel unit sheets: sheet name and the cell's top-left pixel.
struct KRVMECUnitCell {
  const char* sheet;
  int left;
  int top;
};
KRVMECUnitCell unitCell32(int mapIcon, int side);
