// Everything a UEFI driver of this project sees of the firmware core.
#pragma once

#include "BaseTypes.h"
#include "BoardBus.h"
#include "DevicePath.h"
#include "EventGroup.h"
#include "GlobalVariable.h"
#include "Guid.h"
#include "Hob.h"
#include "LoadOption.h"
#include "SimpleText.h"
#include "Status.h"
#include "StatusCode.h"
#include "Tables.h"
#include "Time.h"
