// The editor's troop list "部隊表": every troop slot of one side up to its troop limit, in up to
// ten columns chosen in the column-option window, sorted by any column either way. From it the
// author dissolves one troop or all of a side, renames a troop, opens its details or finds it on
// the map.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "editor/windows/tools/document_list_box.h"
#include "editor/windows/tools/tool_host.h"
#include "editor/windows/tools/troop_rows.h"
#include "framework/control/control.h"
#include "framework/control/skin/skin_button.h"

class KRVMECDocument;

// The sort of the last troop list of the run, which the next one opens with.
extern int troopListSortColumn;
extern std::uint8_t troopListSortReverse;

class KRVMECTroopListBox : public KRVMECDocumentListBox {
 public:
  KRVMECTroopListBox(qkCWindow* parent, KRVMECDocument& document);
  void drawItem(DRAWITEMSTRUCT* item) override;
  const std::vector<std::uint32_t>* m_pRows = nullptr;
};

class KRVMECTroopListWindow : public qkCWindow {
 public:
  static constexpr UINT kListId = 1000;
  static constexpr UINT kFirstHeader = 1001;
  static constexpr int kMinimumWidth = 294;
  static constexpr int kRowHeight = 18;

  KRVMECTroopListWindow(KRVMECDocument& document, KRVMECToolHost& host);
  ~KRVMECTroopListWindow() override;

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  virtual void createChildren();

  void showSide(int side);
  void sortBy(int column, bool keep);
  void updateButtons();
  void layOutHeaders();

  int getSide() const { return m_side; }
  bool isReversed() const { return m_reverse != 0; }
  int pressedHeader() const { return m_pressed; }
  const std::vector<std::uint32_t>& rows() const { return m_rows; }
  KRVMECTroopListBox* list() const { return m_pList; }
  HWND sideList() const { return m_hSides; }
  HWND control(UINT id) const { return GetDlgItem(m_hWnd, static_cast<int>(id)); }
  // The shown columns' total width.
  int visibleWidth() const;
  // The selected row's slot when it holds a troop, else -1.
  int selectedTroop() const;

 private:
  void updateCountText();
  void layOut(int width, int height);
  void dissolve();
  void deleteAll();
  void afterTroopsChanged();
  int rowLimit() const;

  KRVMECDocument& m_document;
  KRVMECToolHost& m_host;
  std::uint8_t m_reverse = 0;
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  int m_side = 0;
  int m_pressed = -1;
  std::vector<std::uint32_t> m_rows;
  HWND m_hSides = nullptr;
  KRVMECTroopListBox* m_pList = nullptr;
  std::array<qkCSkinToggleButton*, kTroopListColumns> m_pHeaders{};
};
