// Module state of the class library: the calling module's instance and resource handles.
#pragma once

#include "platform/win/resources.h"
#include "platform/win/types.h"

// The calling module's own instance handle (the class library keeps no module state: each
// module's code names itself, see platform::ThisModuleInstance).
PLATFORM_CALLER_LOCAL inline HINSTANCE AfxGetInstanceHandle() { return platform::ThisModuleInstance(); }
PLATFORM_CALLER_LOCAL inline HINSTANCE AfxGetResourceHandle() { return platform::ThisModuleInstance(); }
// Module-state switching has nothing to switch here.
#define AFX_MANAGE_STATE(state) ((void)0)
inline void* AfxGetStaticModuleState() { return nullptr; }
