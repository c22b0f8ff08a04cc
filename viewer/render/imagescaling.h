#pragma once

// The two resamplers the page view and the continuous mode scale pages with
// (SCALING_METHOD 2 and 3).
#include "bicubiclinearlight.h"
#include "lanczosresampler.h"
