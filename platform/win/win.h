// The operating-system calls the module makes, on POSIX.  Include this umbrella header.
#pragma once

#include "platform/win/clock.h"
#include "platform/win/debug_output.h"
#include "platform/win/files.h"
#include "platform/win/gdi.h"
#include "platform/win/handles.h"
#include "platform/win/messages.h"
#include "platform/win/problems.h"
#include "platform/win/resources.h"
#include "platform/win/shell.h"
#include "platform/win/text.h"
#include "platform/win/types.h"
#include "platform/win/window_calls.h"
