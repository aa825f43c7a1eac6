// The window system's own record of a window (internal to the class library).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/mfc/wnd.h"

class CImageList;

namespace platform {
namespace detail {

enum class WindowKind {
  Generic,
  Dialog,
  Button,
  Static,
  Edit,
  ComboBox,
  ListView,
  ListBox,
  Link,
  PropertyGrid,
  Custom,
  ToolTip,
  Header
};

struct ComboItem {
  std::wstring text;
  DWORD_PTR data = 0;
};

struct ListColumn {
  std::wstring text;
  int format = 0;
  int width = 0;
};

struct ListItem {
  std::vector<std::wstring> texts;  // one per column
  int image = -1;
  DWORD_PTR data = 0;
  UINT state = 0;  // LVIS_SELECTED, LVIS_FOCUSED
};

struct ListBoxRow {
  std::wstring text;
  int height = 0;
};

struct Window final : WindowTarget {
  HWND hwnd = nullptr;
  HWND parent = nullptr;
  UINT id = 0;
  WindowKind kind = WindowKind::Generic;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::wstring className;
  std::wstring text;
  RECT rect{0, 0, 0, 0};  // in the parent's client coordinates (screen for top-level)
  std::vector<HWND> children;
  CWnd* bound = nullptr;                    // the object that receives the window's messages
  AFX_MODULE_STATE* moduleState = nullptr;  // current when the window was made
  std::unique_ptr<CWnd> owned;              // the object made for a dialog item, if any

  // Controls.
  int check = 0;
  int textLimit = 0;
  int selStart = 0, selEnd = 0;
  std::vector<ComboItem> comboItems;
  int curSel = -1;
  std::vector<ListColumn> columns;
  std::vector<ListItem> items;
  std::vector<ListBoxRow> listBoxRows;
  DWORD listExStyle = 0;
  CImageList* imageLists[3] = {nullptr, nullptr, nullptr};
  int selectionMark = -1;
  HBITMAP bitmap = nullptr;
  HICON staticIcon = nullptr;

  // What was asked of the window system.
  int invalidations = 0;
  int showCalls = 0;  // ShowWindow calls on this window
  int paints = 0;
  bool redraw = true;
  std::vector<CtlColorRecord> ctlColors;
  std::vector<RECT> paintedRects;
  HICON smallIcon = nullptr, bigIcon = nullptr;
  CFont* font = nullptr;
  std::unique_ptr<CMenu> systemMenu;

  bool visible() const { return (style & WS_VISIBLE) != 0; }
  bool enabled() const { return (style & WS_DISABLED) == 0; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslate(MSG& msg) override;
  HWND ParentWindow() const override { return parent; }
  // The control's own processing of a message no handler took.
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
};

// The controls' own processing (controls.cpp); false when the message is not theirs.
bool ControlDefaultProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The record of a live window; null for an unknown or destroyed one.  UI thread only.
Window* Find(HWND hwnd);
// The top-level window a window belongs to: itself, or the first of its parents that is no
// child window; a handle that names no window comes back as it is.  UI thread only.
HWND TopLevelOf(HWND hwnd);
// Whether the window system makes a window of the style under the parent: a child window needs
// a parent that is a window (the desktop counts).  A refusal is reported and sets the last error,
// as CreateWindowEx fails then.
bool MayCreate(DWORD style, HWND parent, const std::wstring& name);
// Makes a window record (registered, child of parent when given; the desktop is recorded as
// a parent too).  UI thread only.
Window* NewWindow(WindowKind kind, HWND parent, UINT id, DWORD style, DWORD exStyle, const std::wstring& className,
                  const std::wstring& text, const RECT& rect);
// Binds an object to a window (unbinding whatever was bound before).
void Bind(Window* window, CWnd* object);
void Destroy(HWND hwnd);
// The window that has the keyboard focus (null: none).  UI thread only.
HWND& FocusedWindow();

// Runs f on the UI thread (directly when already there) and returns its result.
template <class F>
auto OnUi(F&& f) -> decltype(f()) {
  using R = decltype(f());
  if (!HasUiThread() || IsUiThread()) return f();
  if constexpr (std::is_void_v<R>) {
    RunOnUiThread(std::function<void()>(f));
  } else {
    R result{};
    RunOnUiThread([&] { result = f(); });
    return result;
  }
}

// Runs f with the window's record on the UI thread; fallback when the window is gone.
template <class F, class R = std::invoke_result_t<F, Window&>>
R WithWindow(HWND hwnd, F&& f, R fallback = R()) {
  return OnUi([&]() -> R {
    Window* w = Find(hwnd);
    if (!w) return fallback;
    return f(*w);
  });
}

template <class F>
void WithWindowDo(HWND hwnd, F&& f) {
  OnUi([&] {
    if (Window* w = Find(hwnd)) f(*w);
  });
}

}  // namespace detail
}  // namespace platform
