/*
 * Adds the end-of-game report to the shell's notices: one static object, registered by pointer,
 * runs the report over the main window.
 */
#include "shell/report/report_notices.h"

#include "shell/notices/shell_notices.h"
#include "shell/report/end_report_dialog.h"

namespace {

class KRVCReportNotices : public KRVCShellNotices {
 public:
  void showEndReport(KRVCMainWindow& main) override {
    KRVCEndReportDialog report(&main, main.world());
    report.create();
  }
};

KRVCReportNotices g_notices;

}  // namespace

void registerShellReports() { registerGameNotices(&g_notices); }
