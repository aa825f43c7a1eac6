// Message boxes of the plug-in.  Every box is shown by the host, with a text of the plug-in's
// string table and the edition's display name as caption.
#pragma once

#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"
#include "repository/local_files.h"

namespace vesko {

// Style flags in use.
constexpr UINT kBoxError = 0x10;           // error icon, OK
constexpr UINT kBoxWarning = 0x30;         // warning icon, OK
constexpr UINT kBoxInformation = 0x40;     // information icon, OK
constexpr UINT kBoxQuestion = 0x24;        // question icon, Yes and No
constexpr UINT kBoxOkCancelTask = 0x2041;  // information icon, OK and Cancel, task-modal

// Buttons a box answers with.
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// Shows a box through the host, captioned with the display name of the server kind; the
// owner is the reporting dialog, or 0 for none.  Returns the pressed button.
int ShowMessageBox(const CString& text, UINT style, int serverKind, HWND owner);
int ShowMessageBox(UINT textId, UINT style, int serverKind, HWND owner);

// Tells the user, once, that the key file that protects stored passwords could not be used,
// where it is and why (protection.h); nothing when there is nothing new to tell.
void TellKeyFileProblem(int serverKind, HWND owner);

// The text that tells the user why a document's content did not reach its working copy.
UINT DownloadFailureText(LocalCopyFault fault);

// Relabels and re-places the OK and Cancel buttons of the next message box this thread shows
// (style kBoxOkCancelTask): OK and Cancel get the texts of the two string ids and sit at the
// bottom right of the box, OK left of Cancel, scaled by the display scale.  The hook acts on
// one box only; it is removed on that box's activation, or when the object goes.  While it
// waits, a box that another hook shows later is that hook's, not this one's.
class MessageBoxButtonHook {
 public:
  MessageBoxButtonHook(UINT okTextId, UINT cancelTextId);
  ~MessageBoxButtonHook();
  MessageBoxButtonHook(const MessageBoxButtonHook&) = delete;
  MessageBoxButtonHook& operator=(const MessageBoxButtonHook&) = delete;

  bool installed() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
  void Relabel(HWND box) const;
  void Remove();

  UINT okTextId_;
  UINT cancelTextId_;
  HHOOK hook_ = nullptr;
  MessageBoxButtonHook* previous_ = nullptr;
};

}  // namespace vesko
