// The headless window class library.  Include this umbrella header (it includes win.h).
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/win/win.h"
