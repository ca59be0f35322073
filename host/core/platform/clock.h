#pragma once
// The calendar fields of a moment in UTC (the C library's thread-safe form
// differs by system).
#include <ctime>

namespace nurvela::platform {

std::tm utcCalendar(std::time_t t);

}  // namespace nurvela::platform
