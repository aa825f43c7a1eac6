// Module state of the class library: which module's instance and resources the calls that do
// not name a module mean (AfxGetInstanceHandle, AfxGetResourceHandle).
//
// Each thread has a current state.  It starts as the application's, whose handles are the
// executable's; AFX_MANAGE_STATE(AfxGetStaticModuleState()) switches it to the calling
// module's own for the rest of the scope, so a module that forgets the switch where the host
// calls it finds the executable's resources instead of its own.  A worker started by
// AfxBeginThread begins in the state its creator was in, and a window's messages are handled
// in the state that was current when the window was made.
#pragma once

#include "platform/win/resources.h"
#include "platform/win/types.h"

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle;
  HINSTANCE m_hCurrentResourceHandle;
};

// The application's state (the executable's handles).
AFX_MODULE_STATE* AfxGetAppModuleState();
// The calling thread's current state.
AFX_MODULE_STATE* AfxGetModuleState();
// Makes the state current on the calling thread (null: the application's); answers the one
// that was.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);

// The calling module's own state.
PLATFORM_CALLER_LOCAL inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state{platform::ThisModuleInstance(), platform::ThisModuleInstance()};
  return &state;
}

inline HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
inline HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
inline void AfxSetResourceHandle(HINSTANCE resources) { AfxGetModuleState()->m_hCurrentResourceHandle = resources; }

// Switches the thread's state for a scope.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : previous_(AfxSetModuleState(state)) {}
  ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(previous_); }
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* previous_;
};
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 _ctlState(state)
