// One run of the editor inside a test: started as the program starts, on the program folder's data.
#pragma once

#include <functional>

class KRVMECMainWindow;

// Starts the editor and runs the steps once it has started; the run must have started and reached
// the closing step.
void runEditor(KRVMECMainWindow*& main, const bool& finished, std::function<void(KRVMECMainWindow&)> steps);
// The closing step: the editor is left without a save question.
void closeEditor(KRVMECMainWindow* main, bool& finished);
