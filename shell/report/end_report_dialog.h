// The end-of-game report: a summary of all sides, seven graphs of the hourly figures revealed from
// left to right, the local side's evaluation with its grade, and after a victory the staff roll.
// Every page is drawn into one 640 x 520 picture that painting shows.
#pragma once

#include <memory>

#include "framework/dialog/dialog.h"
#include "framework/gdi/bitmap.h"
#include "shell/report/report_values.h"
#include "windows/common/window_context.h"

class KRVCGame;

class KRVCEndReportDialog : public qkCModalDialog {
 public:
  enum Button { kNext = 1001, kPrevious = 1002, kClose = 1003, kFirstSide = 1004 };
  static constexpr int kWidth = 640, kHeight = 520;

  KRVCEndReportDialog(qkCWindow* parent, KRVCGame& world);
  ~KRVCEndReportDialog() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  int getPage() const { return m_nPage; }
  int getResultKind() const { return m_nKind; }
  int getRevealWidth() const { return m_nReveal; }
  int getEvaluationPhase() const { return m_nPhase; }
  int getRollPhase() const { return m_nRollPhase; }
  // The scroll steps of the staff roll so far.
  int getRollTicks() const { return m_nRollPhase == 0 ? 0 : m_nFade; }
  // The volume steps of the music's fade before the ending music (0 when none ran).
  int getMusicFadeSteps() const { return m_nMusicFadeSteps; }
  const KRVCEvaluation& evaluation() const { return m_evaluation; }
  void nextPage();
  void previousPage();

 private:
  void showPage();
  void drawSummary();
  void drawGraph(int column);
  void drawGraphLines(int column, int span, int top);
  void revealStep();
  void drawEvaluation(bool animated);
  void drawEvaluationGroup(int group, int part);
  void drawEvaluationStatic();
  void evaluationTick();
  void startRoll();
  void rollTick();
  void fadeOutMusic();
  void present();
  void showSideButtons(bool shown);
  void setTimer(int id, unsigned ms);
  void stopTimer(int id);
  void releaseEvaluation();
  void drawPicture(HBITMAP picture, int x, int y, bool keyed, const RECT* source = nullptr);
  void drawText(const char* text, int left, int top, int right, int bottom, HFONT font, UINT align = DT_LEFT);

  KRVCGame& m_world;
  qkCWindow* m_pParentWindow;
  KRVCOpenDialogGuard m_counted;
  // The picture shown, the page's background, and the pictures of the fades and the roll.
  std::unique_ptr<qkCBitmap> m_pBack, m_pPage, m_pGrab, m_pRollBackground, m_pStaff, m_pClosing;
  std::unique_ptr<qkCBitmap> m_pEvalBackground, m_pEvalTitle, m_pEmblem, m_pRank, m_pEmblemWork;
  int m_nPage = 0;
  int m_nKind = 1;
  int m_nReveal = 0;
  bool m_bAnimating = false;
  int m_nShownSides = 0;
  bool m_bAnimateEvaluation = true;
  bool m_bEndingMusic = false;
  bool m_timers[5] = {};
  int m_nPhase = 0, m_nStep = 0;
  int m_nFade = 0, m_nRollPhase = 0;
  int m_nMusicFadeSteps = 0;
  KRVCEvaluation m_evaluation;
};
