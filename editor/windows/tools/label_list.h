// The label list "ラベル一覧": all 500 label slots of the map, one row each, sortable by six
// header buttons (a second click on the current header reverses the labelled rows). A double
// click shows the labelled hex in the map window.
#pragma once

#include <array>
#include <vector>

#include "editor/windows/tools/document_list_box.h"
#include "editor/windows/tools/editor_skin_buttons.h"
#include "editor/windows/tools/tool_host.h"
#include "framework/control/control.h"

class KRVMECDocument;

// The sort of the last label list of the run, which the next one opens with.
extern int labelListSortColumn;
extern std::uint8_t labelListSortDescending;

// Whether slot a comes before slot b under header 1001 to 1006.
bool labelComesBefore(const KRVMECDocument& document, int header, int a, int b);

class KRVMECLabelListBox : public KRVMECDocumentListBox {
 public:
  KRVMECLabelListBox(qkCWindow* parent, UINT id, KRVMECDocument& document, const std::vector<int>& rows);
  void drawItem(DRAWITEMSTRUCT* item) override;

 private:
  const std::vector<int>& m_rows;
};

class KRVMECLabelListWindow : public qkCWindow {
 public:
  static constexpr int kRowWidth = 532;
  static constexpr int kHeaderHeight = 20;
  static constexpr int kRowHeight = 18;
  static constexpr int kFirstHeader = 1001;

  KRVMECLabelListWindow(KRVMECDocument& document, KRVMECToolHost& host);
  ~KRVMECLabelListWindow() override;

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  void createAndShow();
  void sortRows(int header, bool wasLatched, bool fromCreation);

  const std::vector<int>& rows() const { return m_rows; }
  bool isDescending() const { return m_descending != 0; }
  KRVMECLabelListBox* list() const { return m_pList; }
  KRVMECHeaderButton* header(int column) const { return m_pHeaders[column]; }
  // The height WM_SIZING gives a dragged rectangle of the given height: whole rows.
  int snappedHeight(int height) const;

 private:
  KRVMECDocument& m_document;
  KRVMECToolHost& m_host;
  std::uint8_t m_descending = 0;
  std::vector<int> m_rows;
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  KRVMECLabelListBox* m_pList = nullptr;
  std::array<KRVMECHeaderButton*, 6> m_pHeaders{};
};
