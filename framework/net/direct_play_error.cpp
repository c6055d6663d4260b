/*
 * Turns an error code into its Japanese message for display. report looks up the text for the code
 * stored in the object and passes it to the base class, ignoring the caller's text. Codes without
 * a case get a general DirectPlay message.
 */
#include "framework/net/direct_play_error.h"

const char* qkCDirectPlayError::textOf(int code) {
  switch (code) {
    case LobbyCreate: return "ロビーの作成に失敗しました";
    case LobbyRelease: return "ロビーの解放に失敗しました";
    case LobbyConnect: return "ロビーからの接続に失敗しました";
    case PlayerCreate: return "プレイヤの作成に失敗しました";
    case DirectPlay3Create: return "DirectPlay3Aの作成に失敗しました";
    case DirectPlayCreate: return "DirectPlayの作成に失敗しました";
    case SessionCreate: return "DirectPlayのセッションの作成に失敗しました";
    case SessionOpen: return "DirectPlayのセッションのオープンで失敗しました";
    case PlayerDestroy: return "DirectPlayのプレイヤの破棄に失敗しました";
    case GroupCreate: return "DirectPlayのグループ作成に失敗しました";
    case GroupAddPlayer: return "DirectPlayのプレイヤのグループへの追加に失敗しました";
    default: return "DirectPlayでエラーが発生しました";
  }
}

int qkCDirectPlayError::report(HWND owner, const char*) { return qkCError::report(owner, textOf(m_nCode)); }
