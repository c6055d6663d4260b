// The four terrain reference windows: the terrain table as rows, and the movement cost, avoidance
// and transport tables as one column per terrain. They only read the table; the main window
// creates, shows and destroys them.
#pragma once

#include <memory>
#include <vector>

#include "framework/control/control.h"
#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"
#include "world/data/land.h"

enum KRVCLandWindowKind { KRVCLandInfo = 0, KRVCLandMove = 1, KRVCLandAvoid = 2, KRVCLandTransport = 3 };

// Terrain indices in their list order, shared by the four windows.
std::vector<int> landDisplayOrder(const std::vector<KRVCLand>& lands);
// Text drawn downward, 12 pixels a character; the long-vowel mark becomes a vertical stroke.
void drawVerticalText(HDC dc, int x, int y, const char* text);
// The transport table's text for list position p and row k: "－", "○", "×" or empty.
const char* landTransportMark(int position, int row);
// The text of a move type row in the movement (avoid false) or avoidance window.
std::string landMoveCell(const KRVCLand& land, int moveType, bool avoid);
// The y offset of a move type's row: types 0 to 11, then hovercraft (17), then 12 to 16.
int landMoveRowOffset(int moveType);

class KRVCLandListBox : public qkCControl {
 public:
  KRVCLandListBox(qkCWindow* parent, DWORD style, int kind, qkCBitmap* background);
  void drawItem(DRAWITEMSTRUCT* item) override;

  int m_kind;
  qkCBitmap* m_pBackground;
};

class KRVCLandWindowBase : public qkCWindow {
 public:
  enum Control { kList = 1000, kHeader = 1001, kCorner = 1002 };
  ~KRVCLandWindowBase() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  int kind() const { return m_kind; }

 protected:
  KRVCLandWindowBase(qkCWindow* mainWindow, const char* className, int kind, const char* picture);
  void measureFrame();
  int savedPlacement(const char* key, int fallback) const;
  // The top left of the main window's client area in the window's coordinates: where it opens when
  // no placement is saved, and the highest it opens.
  POINT clientCorner() const;

  int m_kind;
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  std::unique_ptr<qkCBitmap> m_pBackground;
};

class KRVCLandListWindow : public KRVCLandWindowBase {
 public:
  explicit KRVCLandListWindow(qkCWindow* mainWindow);
  int onMessage(qkCMessage& msg) override;
};

class KRVCLandColumnWindow : public KRVCLandWindowBase {
 public:
  int onMessage(qkCMessage& msg) override;
  // The fixed client height below the scroll bar: 455, 456 or 336.
  int tableHeight() const { return m_tableHeight; }
  // The outer width that shows every terrain's column.
  int maxColumnsWidth() const;

 protected:
  KRVCLandColumnWindow(qkCWindow* mainWindow, const char* className, int kind, const char* picture, const char* title, int tableHeight);

 private:
  int m_tableHeight;
};

class KRVCLandMoveListWindow : public KRVCLandColumnWindow {
 public:
  explicit KRVCLandMoveListWindow(qkCWindow* mainWindow);
};
class KRVCLandAvoidListWindow : public KRVCLandColumnWindow {
 public:
  explicit KRVCLandAvoidListWindow(qkCWindow* mainWindow);
};
class KRVCLandTransportListWindow : public KRVCLandColumnWindow {
 public:
  explicit KRVCLandTransportListWindow(qkCWindow* mainWindow);
};

// Whether the terrain windows show a terrain with the building icon and columns (category 10 on).
bool isLandWindowBuilding(const KRVCLand& land);
