// Helpers of the picture windows: a working picture that values are drawn into and that is
// restored piecewise from its file, the client-size placement, and the paint and erase answers.
#pragma once

#include <memory>
#include <string>

#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"

class KRVCCanvas {
 public:
  // Loads the picture of the bitmap folder; a picture that cannot be read leaves the canvas empty.
  explicit KRVCCanvas(const char* fileName);
  bool exists() const { return m_pBitmap != nullptr; }
  HBITMAP handle() const { return m_pBitmap ? m_pBitmap->getHandle() : nullptr; }
  // Copies the rectangle from a fresh load of the file (the whole picture for a null rect).
  void restore(const RECT* rect);

  // A memory DC with the canvas selected, the 12-pixel font, transparent and white text.
  class Painter {
   public:
    explicit Painter(KRVCCanvas& canvas);
    ~Painter();
    HDC dc() const { return m_dc; }

   private:
    HDC m_dc;
    HGDIOBJ m_oldBitmap;
    HGDIOBJ m_oldFont;
  };

 private:
  std::string m_path;
  std::unique_ptr<qkCBitmap> m_pBitmap;
};

// A picture of the bitmap folder; null when it cannot be read (the window then goes without it).
std::unique_ptr<qkCBitmap> loadWindowPicture(const char* fileName);

// The size of the whole window, under its own styles, whose client area is width x height.
SIZE windowSizeForClient(HWND window, int width, int height);
// Sizes the window so that its client area is width x height, centred over the owner's client
// area (the desktop without owner).
void placeClientCentred(HWND window, int width, int height, HWND owner);
// Sizes the window so that its client area is width x height where it stands, fitted into the
// work area.
void sizeClientInPlace(qkCWindow& window, int width, int height);
// Moves the window, as it stands, into the work area (the whole window, without repainting).
void keepInWorkArea(qkCWindow& window);
// The top left of the main window's client area (below its menu bar) in the window's coordinates:
// the screen for a window owned by the main window or one of its children, (0, 0) for a child.
POINT mainClientCorner(HWND window);
// Moves an owned top-level window, as it stands, into the main window's client area so that it
// never covers the main window's caption or menu bar. Where it is larger, the work area wins so that
// its buttons stay on the screen: it then covers only as much of the menu bar as its size needs.
// Nothing moves while the main window is hidden, minimised or without a client area (the opening).
void keepInMainClientArea(HWND window);
// Settles a game dialog after it was sized and centred over its owner: fitted into the work area,
// moved to where the player left it (the placement saved under the name, position only, when a
// name is given), then kept inside the main window's client area. A dialog centred over a small
// or moved owner, or left high up, would otherwise cover the caption or menu bar.
void settleDialogPlacement(qkCWindow& dialog, const char* placementName = nullptr);
// WM_PAINT: the whole picture at (0, 0).
void paintPicture(HWND window, HBITMAP picture);
// WM_ERASEBKGND: the picture over the update rectangle, which is invalidated again.
void erasePicture(HWND window, HDC dc, HBITMAP picture);

class qkCDialog;
struct qkCMessage;
// WM_PAINT and WM_ERASEBKGND of a window drawn from the picture; true when the message was one of
// them and is answered. Without a picture the background is erased the default way when
// defaultEraseWithoutPicture, else left as the picture's erase leaves it.
bool answerPicturePaint(HWND window, qkCMessage& msg, HBITMAP picture, bool defaultEraseWithoutPicture = false);
// What the slot-list dialogs share: their background picture, dragging by any point, see-through
// buttons, and the close box or a right click (also on a button) closing them with result 0.
// True when it took the message.
bool handlePictureDialogMessage(qkCDialog& dialog, qkCMessage& msg, HBITMAP background);
// A window that answers HTCAPTION for its whole face (to be dragged by any point) receives a right
// click there as WM_NCRBUTTONDOWN on the caption; this tells such a press from other messages.
bool isFaceRightClick(const qkCMessage& msg);
// The close box, or a right click on the window or on one of its controls.
bool isRightClickOrCloseBox(const qkCMessage& msg);
// Closes the dialog with result 0 on such a press; true when it did.
bool closeOnFaceRightClick(qkCDialog& dialog, const qkCMessage& msg);
