// The headless window class library.  Include this umbrella header (it includes win.h).
#pragma once

#include "platform/mfc/controls.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/gdi.h"
#include "platform/mfc/geometry.h"
#include "platform/mfc/images.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/message_map.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/thread.h"
#include "platform/mfc/window_system.h"
#include "platform/mfc/wnd.h"
#include "platform/win/win.h"
