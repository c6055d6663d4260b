// What the editor's dialogs share: the document's UI fonts, the application's document, and the
// small steps every dialog takes (a control made in a rectangle with a font, the client size and
// place inside the work area, the "注意" box).
#pragma once

#include <string>

#include "editor/document/document.h"
#include "framework/control/control.h"
#include "framework/gdi/font.h"

// The six fonts, all "ＭＳ ゴシック": 16 regular and bold, 14 regular and bold, 12 and 10 regular.
enum KRVMECFontId { KRVMECFont16 = 0, KRVMECFont16Bold, KRVMECFont14, KRVMECFont14Bold, KRVMECFont12, KRVMECFont10 };
HFONT getEditorFont(KRVMECFontId id);

// The application's document; null before start-up built it.
KRVMECDocument* getEditorDocument();

// Creates the control in the rectangle with the text and gives it the font. The control is owned
// by its window from then on.
template <class Control>
Control* placeControl(Control* control, const char* text, int x, int y, int width, int height, KRVMECFontId font) {
  control->createInRectWithText(text, x, y, width, height);
  SendMessageA(control->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(getEditorFont(font)), 0);
  return control;
}

// Sizes the window for the client area and moves it by (dx, dy) from where it stands, whole inside
// the work area.
void fitClientArea(qkCWindow& window, int clientWidth, int clientHeight, int dx, int dy);
// The same with the top-left corner at a screen point (the dialogs opened at the mouse).
void placeClientAreaAt(qkCWindow& window, int clientWidth, int clientHeight, POINT screen);

// The validation box of the editor's dialogs: caption "注意", OK button, owned by the dialog.
void showCaution(HWND owner, const char* text);

std::string getItemText(HWND dialog, int id);
int getSelectedRow(HWND dialog, int id);  // -1 when none
LPARAM getSelectedData(HWND dialog, int id, LPARAM none);
bool isChecked(HWND dialog, int id);
void setChecked(HWND dialog, int id, bool checked);
