// What the network dialog tests share: the game program run in this process with scripted steps,
// and small helpers that act on dialogs as a player would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/win_types.h"
#include "platform/net/session_settings.h"

class KRVCMainWindow;
class MessageBoxRecorder;

// Runs the program once with the steps given to the main window before the message loop.
void runProgram(std::function<void(KRVCMainWindow&)> steps);
std::string picturePath(const char* name);
std::string sampleMap();
std::string itemText(HWND dialog, int id);
int listCount(HWND dialog, int id);
bool enabled(HWND dialog, int id);
void press(HWND dialog, int id);
bool recorded(const MessageBoxRecorder& boxes, const std::string& text);
// The caption of the first box shown with that text; empty when none was.
std::string captionOf(const MessageBoxRecorder& boxes, const std::string& text);
// Steps to the connection dialog as a player does: clicks through the opening to the game's layout,
// then the network game command.
void openConnectionDialog(KRVCMainWindow* window);
// Clicks the connection dialog through its first steps as a host does: the first protocol, the
// host role, the session's and the player's names; the session opens and the chat window shows.
void openSessionAsHost(HWND dialog, const char* session, const char* player);
// Picks the entry with that item data in a side's participation list, as a click would.
void chooseParticipation(HWND dialog, int side, int code);

// Sessions listen on any free port; the other members are given it.
class NetDialogs : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  platform::net::SessionSettings m_saved;
};
