// Runtime classes, message maps and CCmdTarget: how the class library finds the handler of a
// message, command or notification.
#pragma once

#include <functional>
#include <vector>

#include "platform/mfc/geometry.h"
#include "platform/win/window_calls.h"

// Lets a class declare its message handlers as a table and its type as a linked record, both built
// by macros. Each ON_ macro calls a msgmap function that wraps a member function in a
// MessageMapEntry, whose handler unpacks wParam and lParam into the arguments that function takes.
// The map of a class holds its entries and a pointer to the function giving its base's map.
// CCmdTarget::FindEntry follows these links from the object's own class upwards, so a derived
// handler hides a base one for the same message.
class CDC;
class CWnd;

class CCmdTarget;

struct MessageMapEntry {
  enum class Kind { Message, Command, Notify, CtlColor };
  Kind kind;
  UINT message;  // Message: the message; Command/Notify: the notification code
  UINT id;       // Command/Notify: the control id
  // The target must be an object of the class whose map holds the entry, or of one derived from
  // it, because the wrappers downcast with an unchecked static_cast.
  std::function<LRESULT(CCmdTarget*, UINT, WPARAM, LPARAM)> handler;
};

struct MessageMap {
  // A function, not a pointer to the map, so the base's map is built when a lookup first reaches
  // it and the order of static initialization does not matter. Null at the root.
  const MessageMap* (*base)();
  std::vector<MessageMapEntry> entries;
};

class CRuntimeClass {
 public:
  const char* m_lpszClassName;
  const CRuntimeClass* m_pBaseClass;
  // Compares record addresses, not names. A class counts as derived from itself, and a null base
  // gives false.
  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

// Leaves the access level at public, so members declared after it need their own access specifier.
#define DECLARE_DYNAMIC(theClass)             \
 public:                                      \
  static const CRuntimeClass class##theClass; \
  const CRuntimeClass* GetRuntimeClass() const override { return &class##theClass; }
#define DECLARE_DYNCREATE(theClass) DECLARE_DYNAMIC(theClass)
// IMPLEMENT_DYNAMIC(CFoo, CObject) defines CFoo::classCFoo with the name "CFoo" and the base
// &CObject::classCObject. Names are pasted together, so both arguments must be plain, unqualified
// class names.
#define IMPLEMENT_DYNAMIC(theClass, baseClass) \
  const CRuntimeClass theClass::class##theClass { #theClass, &baseClass::class##baseClass };
#define IMPLEMENT_DYNCREATE(theClass, baseClass) IMPLEMENT_DYNAMIC(theClass, baseClass)
#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

class CObject {
 public:
  virtual ~CObject() = default;
  static const CRuntimeClass classCObject;
  virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
  // GetRuntimeClass is virtual, so the test starts from the object's real class. A class without
  // DECLARE_DYNAMIC answers as its nearest base that has it.
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

// Needs BEGIN_MESSAGE_MAP and END_MESSAGE_MAP in one source file to define both functions. It also
// leaves the access level at public.
#define DECLARE_MESSAGE_MAP()                   \
 public:                                        \
  static const MessageMap* GetThisMessageMap(); \
  const MessageMap* GetMessageMap() const override;

// clang-format off
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
  const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
  const MessageMap* theClass::GetThisMessageMap() {                                  \
    typedef theClass ThisClass [[maybe_unused]];                                     \
    static const MessageMap map{&baseClass::GetThisMessageMap, {
// Closes the entry list and the static map opened by BEGIN_MESSAGE_MAP, then returns that map,
// which is built once on the first call.
#define END_MESSAGE_MAP() }}; return &map; }
// clang-format on

namespace platform {
namespace msgmap {
// T is given explicitly by the macros, so a handler inherited from a base class converts to a
// member pointer of T.
template <class T>
MessageMapEntry Message(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM)) {
  return {MessageMapEntry::Kind::Message, message, 0,
          [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) { return (static_cast<T*>(t)->*fn)(w, l); }};
}
template <class T>
MessageMapEntry Command(UINT code, UINT id, void (T::*fn)()) {
  return {MessageMapEntry::Kind::Command, code, id, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM) {
            (static_cast<T*>(t)->*fn)();
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry Notify(UINT code, UINT id, void (T::*fn)(NMHDR*, LRESULT*)) {
  return {MessageMapEntry::Kind::Notify, code, id, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM l) {
            // A handler that leaves its result alone answers 0.
            LRESULT result = 0;
            (static_cast<T*>(t)->*fn)(reinterpret_cast<NMHDR*>(l), &result);
            return result;
          }};
}
template <class T>
MessageMapEntry CtlColor(HBRUSH (T::*fn)(CDC*, CWnd*, UINT));
template <class T>
MessageMapEntry Plain(UINT message, void (T::*fn)()) {
  return {MessageMapEntry::Kind::Message, message, 0, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM) {
            (static_cast<T*>(t)->*fn)();
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry Timer(void (T::*fn)(UINT_PTR)) {
  return {MessageMapEntry::Kind::Message, WM_TIMER, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM) {
            (static_cast<T*>(t)->*fn)(w);
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry Size(void (T::*fn)(UINT, int, int)) {
  // Width is in the low word and height in the high word: lParam 0x00C80140 calls the handler with
  // 320 and 200.
  return {MessageMapEntry::Kind::Message, WM_SIZE, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(static_cast<UINT>(w), LOWORD(l), HIWORD(l));
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry DrawItem(void (T::*fn)(int, LPDRAWITEMSTRUCT)) {
  return {MessageMapEntry::Kind::Message, WM_DRAWITEM, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));
            // TRUE tells the sender that the item was drawn.
            return LRESULT(TRUE);
          }};
}
template <class T>
MessageMapEntry ContextMenu(void (T::*fn)(CWnd*, CPoint));
template <class T>
MessageMapEntry ShowWindow(void (T::*fn)(BOOL, UINT)) {
  return {MessageMapEntry::Kind::Message, WM_SHOWWINDOW, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(static_cast<BOOL>(w), static_cast<UINT>(l));
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry WindowPosChanging(void (T::*fn)(WINDOWPOS*)) {
  return {MessageMapEntry::Kind::Message, WM_WINDOWPOSCHANGING, 0, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM l) {
            (static_cast<T*>(t)->*fn)(reinterpret_cast<WINDOWPOS*>(l));
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry SysCommand(void (T::*fn)(UINT, LPARAM)) {
  return {MessageMapEntry::Kind::Message, WM_SYSCOMMAND, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(static_cast<UINT>(w), l);
            return LRESULT(0);
          }};
}
}  // namespace msgmap
}  // namespace platform

// The entry macros end in their own comma, so they are listed between BEGIN and END without
// separators. ThisClass is the typedef made by BEGIN_MESSAGE_MAP, so they work only there.
#define ON_MESSAGE(message, fn) platform::msgmap::Message<ThisClass>(message, fn),
#define ON_REGISTERED_MESSAGE(message, fn) platform::msgmap::Message<ThisClass>(message, fn),
// Uses code 0, which is also BN_CLICKED, so ON_COMMAND and ON_BN_CLICKED for the same id make
// equal entries and the one listed first wins.
#define ON_COMMAND(id, fn) platform::msgmap::Command<ThisClass>(0, id, fn),
#define ON_CONTROL(code, id, fn) platform::msgmap::Command<ThisClass>(code, id, fn),
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_NOTIFY(code, id, fn) platform::msgmap::Notify<ThisClass>(code, id, fn),
#define ON_WM_CTLCOLOR() platform::msgmap::CtlColor<ThisClass>(&ThisClass::OnCtlColor),
// The ON_WM_ macros take no function name: the class must have, or inherit, a handler with exactly
// the name and signature used here.
#define ON_WM_PAINT() platform::msgmap::Plain<ThisClass>(WM_PAINT, &ThisClass::OnPaint),
#define ON_WM_DESTROY() platform::msgmap::Plain<ThisClass>(WM_DESTROY, &ThisClass::OnDestroy),
#define ON_WM_CLOSE() platform::msgmap::Plain<ThisClass>(WM_CLOSE, &ThisClass::OnClose),
#define ON_WM_TIMER() platform::msgmap::Timer<ThisClass>(&ThisClass::OnTimer),
#define ON_WM_SIZE() platform::msgmap::Size<ThisClass>(&ThisClass::OnSize),
#define ON_WM_DRAWITEM() platform::msgmap::DrawItem<ThisClass>(&ThisClass::OnDrawItem),
#define ON_WM_CONTEXTMENU() platform::msgmap::ContextMenu<ThisClass>(&ThisClass::OnContextMenu),
#define ON_WM_SHOWWINDOW() platform::msgmap::ShowWindow<ThisClass>(&ThisClass::OnShowWindow),
#define ON_WM_SYSCOMMAND() platform::msgmap::SysCommand<ThisClass>(&ThisClass::OnSysCommand),
#define ON_WM_WINDOWPOSCHANGING() platform::msgmap::WindowPosChanging<ThisClass>(&ThisClass::OnWindowPosChanging),

// GetThisMessageMap is static and gives the map of the class it is named on, which is how a
// derived map links to its base. GetMessageMap is virtual and gives the map of the object's real
// class, where a lookup starts.
class CCmdTarget : public CObject {
 public:
  static const MessageMap* GetThisMessageMap();
  virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
  // Finds the handler of a command or notification in the message maps, most derived first.
  const MessageMapEntry* FindEntry(MessageMapEntry::Kind kind, UINT message, UINT id) const;
};
