/*
 * Turns a failure code into the Japanese message the user sees when the catcher supplies no text.
 */
#include "framework/surface/direct_draw_error.h"

const char* qkCDirectDrawError::textOf(int code) {
  switch (code) {
    case Startup: return "画面の描画を開始できませんでした。";
    case Display: return "描画用の画面を作成できませんでした。";
    case CreateSurface: return "描画用のサーフェスを作成できませんでした。";
    case SurfaceDC: return "サーフェスに画像を読み込めませんでした。";
    case RestoreDisplay: return "画面を復元できませんでした。";
    case RestoreSurface: return "サーフェスを復元できませんでした。";
    // Operation (7) has no case of its own and gets this general text.
    default: return "画面の描画でエラーが発生しました。";
  }
}

int qkCDirectDrawError::report(HWND owner, const char* text) {
  return qkCError::report(owner, text && *text ? text : textOf(m_nCode));
}
