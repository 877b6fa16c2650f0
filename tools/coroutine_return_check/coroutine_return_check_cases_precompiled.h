// Stands in for a precompiled header, which the compiler marks a system header: the project's headers that
// it includes (as CMake's does, through the include path) are still checked.
#pragma once
#pragma clang system_header
#include <coroutine_return_check_cases_included.h>
