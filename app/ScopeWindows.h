#pragma once

// The scope, monitor and serial-number windows the main window drives.
// Stand-ins until the views library carries the real ones.
#include "ScopeStandIns.h"

using SampleGui = standin::SampleGui;
using PercentMonitor = standin::PercentMonitor;
using ChargeMonitor = standin::ChargeMonitor;
using QProductTest = standin::QProductTest;
