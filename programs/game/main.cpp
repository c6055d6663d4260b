// The game: the backend is chosen, then the framework's entry runs the game's start-up.
#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/core/allocator_setup.h"
#include "shell/app/game_start.h"

qkCApplication g_application;

void qkCApplication::run() { runGame(KRVCGameStartOptions{}); }

int main(int argc, char** argv) {
  platform::limitAllocatorArenas();
  return platform::backend::runProgram(argc, argv, qkCMain, handOverToRunningGame);
}
