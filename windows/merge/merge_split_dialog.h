// The small modal dialog of the merge and split orders: the two troops side by side with their unit
// icons, rank, fuel and fatigue, and two arrow buttons that move one unit at a time. It works on
// copies of the troop records and changes nothing in the game; after OK the map window reads the
// right-hand copy's strength.
#pragma once

#include "framework/dialog/dialog.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_templates.h"
#include "world/model/troop.h"

class KRVCGame;

class KRVCMergeSplitDialog : public qkCModalDialog {
 public:
  enum Control { kOk = 1000, kCancel = 1001, kLeft = 1002, kRight = 1003 };

  ~KRVCMergeSplitDialog() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // One unit right to left, and left to right; false when refused.
  virtual bool moveLeft() { return false; }
  virtual bool moveRight() { return false; }

  const KRVCTroop& left() const { return m_left; }
  const KRVCTroop& right() const { return m_right; }
  bool isEnabled(UINT id) const;

 protected:
  KRVCMergeSplitDialog(qkCWindow* parent, KRVCGame& game, int list, const char* caption);
  int perUnit() const;
  void enable(UINT id, bool on);
  void drawFirst();
  void drawStrips();

  qkCWindow* m_pParent;
  KRVCGame& m_game;
  int m_nList;
  const char* m_caption;
  KRVCCanvas m_canvas;
  KRVCTroop m_left;
  KRVCTroop m_right;
};

class KRVCMergeDialog : public KRVCMergeSplitDialog {
 public:
  // routeCost: the steps of the entered route to the meeting hex, taken off the left troop's fuel.
  KRVCMergeDialog(qkCWindow* parent, KRVCGame& game, int list, int leftIndex, int rightIndex, int routeCost);
  int onInitDialog() override;
  bool moveLeft() override;
  bool moveRight() override;

 private:
  void average();
  int m_initialUnits[2] = {};
  int m_initialFuel[2] = {};
  int m_initialExperience[2] = {};
  int m_initialFatigue[2] = {};
  int m_nStash = 0;
};

class KRVCSplitDialog : public KRVCMergeSplitDialog {
 public:
  KRVCSplitDialog(qkCWindow* parent, KRVCGame& game, int list, int index, int routeCost);
  int onInitDialog() override;
  bool moveLeft() override;
  bool moveRight() override;
};
