// Module state of the class library.
#include "platform/mfc/module_state.h"

#include <sys/auxv.h>

namespace {

thread_local AFX_MODULE_STATE* current = nullptr;  // null: the application's

}  // namespace

AFX_MODULE_STATE* AfxGetAppModuleState() {
  // The executable's program headers lie in its own image.
  static AFX_MODULE_STATE* state = [] {
    HINSTANCE executable = platform::ModuleInstanceOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
    return new AFX_MODULE_STATE{executable, executable};
  }();
  return state;
}

AFX_MODULE_STATE* AfxGetModuleState() { return current ? current : AfxGetAppModuleState(); }

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state) {
  AFX_MODULE_STATE* previous = AfxGetModuleState();
  current = state;
  return previous;
}
