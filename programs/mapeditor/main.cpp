// The map editor: the backend is chosen, then the framework's entry runs the editor's start-up.
#include "editor/app/application.h"
#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/core/allocator_setup.h"

qkCApplication g_application;

void qkCApplication::run() { runEditor(KRVMECStartOptions{}); }

int main(int argc, char** argv) {
  platform::limitAllocatorArenas();
  return platform::backend::runProgram(argc, argv, qkCMain, handOverToRunningEditor);
}
