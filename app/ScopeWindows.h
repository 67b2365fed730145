#pragma once

// The scope, monitor and serial-number windows the main window drives.
#include "ChargeMonitor.h"
#include "PercentMonitor.h"
#include "QProductTest.h"
#include "SampleGui.h"
