// Controls.  Their contents are window state (see platform/mfc/wnd.h), read and changed by the
// module, the host and tests alike.  Members named User... act as the user would: they do
// nothing on a disabled or hidden control, change the state and notify the parent exactly
// like the real control (WM_COMMAND or WM_NOTIFY), so that message maps run.
#pragma once

#include "platform/mfc/button.h"
#include "platform/mfc/combo_box.h"
#include "platform/mfc/edit.h"
#include "platform/mfc/header_ctrl.h"
#include "platform/mfc/links.h"
#include "platform/mfc/list_view.h"
#include "platform/mfc/property_grid.h"
#include "platform/mfc/static.h"
#include "platform/mfc/tooltip.h"
