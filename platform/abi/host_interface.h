// Everything of the host interface in one include.
#pragma once

#include "platform/abi/host_functions.h"
#include "platform/abi/login_table.h"
#include "platform/abi/records.h"
#include "platform/abi/types.h"
