// The calendar lives in the platform layer (platform/calendar.h), shared
// with the movie player; the libraries' date code reaches it through here.
#pragma once

#include "platform/calendar.h"
