# Writes the compiler plugin's checksum into a header that every C++ compilation includes (cmake -P, with
# PLUGIN and STAMP), so that a changed plugin compiles and checks everything again. The header is written only
# when the checksum changed.
file(SHA256 "${PLUGIN}" checksum)
set(content "#pragma once\n// coroutine_return_check ${checksum}\n")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${STAMP}" "${content}")
