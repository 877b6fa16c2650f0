# Fails when a file includes a header of a layer above its own. The layers from the bottom: core/ (plumbing),
# utils/ (small helpers), data/ (records, database, services), ui/shared/ (shared views, router), ui/office/
# (screens); app_main.h is the top. Each layer reports what happened (signals, streams, roles) and the one
# above applies it.
# Usage: cmake -DAPP_DIR=<app folder> -P Layering.cmake
#        cmake -DCASES_DIR=<scratch folder> -P Layering.cmake   (checks that every upward include is refused)

# Folder of the including file (relative to app/), the headers it must not include (comma-separated prefixes relative to
# app/), and whether its tests may include them (a test of a shared view may drive a screen's model).
set(_rules
  "core|utils/,data/,ui/,app_main.h|no"
  "utils|data/,ui/,app_main.h|no"
  "data|ui/,app_main.h|no"
  "ui/shared|ui/office/,app_main.h|tests")

# Appends "<file>: <include line>" to OUT for every upward include of the files under ROOT.
function(_layering_offences root out)
  set(_found "")
  foreach(_rule IN LISTS _rules)
    string(REPLACE "|" ";" _parts "${_rule}")
    list(GET _parts 0 _folder)
    list(GET _parts 1 _refused)
    string(REPLACE "," ";" _refused "${_refused}")
    list(GET _parts 2 _tests)
    file(GLOB_RECURSE _files LIST_DIRECTORIES false "${root}/${_folder}/*")
    foreach(_f IN LISTS _files)
      if(NOT _f MATCHES "\\.(h|hpp|cpp|cc|c|inc)$")
        continue()
      endif()
      if(_tests STREQUAL "tests" AND _f MATCHES "_i?test\\.cpp$")
        continue()
      endif()
      get_filename_component(_dir "${_f}" DIRECTORY)
      file(RELATIVE_PATH _rel "${root}" "${_f}")
      file(STRINGS "${_f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(_line IN LISTS _lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" _inc "${_line}")
        # "../x.h" and "./x.h" climb from the file's folder; "app/x.h" names app/x.h; "x.h" beside the file
        # is the file's own layer; anything else is relative to app/.
        if(_inc MATCHES "^\\.\\.?/")
          get_filename_component(_abs "${_inc}" ABSOLUTE BASE_DIR "${_dir}")
          file(RELATIVE_PATH _target "${root}" "${_abs}")
        elseif(_inc MATCHES "^app/")
          string(SUBSTRING "${_inc}" 4 -1 _target)
        elseif(EXISTS "${_dir}/${_inc}")
          continue()
        else()
          set(_target "${_inc}")
        endif()
        foreach(_prefix IN LISTS _refused)
          string(LENGTH "${_prefix}" _n)
          string(SUBSTRING "${_target}" 0 ${_n} _head)
          if(_head STREQUAL _prefix)
            string(STRIP "${_line}" _shown)
            list(APPEND _found "app/${_rel}: ${_shown}")
            break()
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

if(CASES_DIR)
  # Each case: the including file, its include line, whether it is refused.
  set(_cases
    "core/clock.cpp|#include \"data/entities/db/patient.h\"|refused"
    "core/clock.cpp|#include \"utils/salutation.h\"|refused"
    "core/clock.cpp|#include \"ui/shared/navigation/app_router.h\"|refused"
    "core/clock.cpp|#include \"app_main.h\"|refused"
    "core/clock.cpp|#include \"core/stream.h\"|allowed"
    "utils/salutation.h|#include \"data/entities/db/patient.h\"|refused"
    "utils/salutation.cpp|#include <app/data/billing/money/money_format.h>|refused"
    "utils/salutation.cpp|#include \"../data/entities/db/patient.h\"|refused"
    "utils/salutation.cpp|#include \"core/clock.h\"|allowed"
    "data/services/scanner/scanner_service.cpp|#include \"app_main.h\"|refused"
    "data/services/scanner/scanner_service.cpp|#include \"../../../ui/shared/views/x.h\"|refused"
    "data/services/scanner/scanner_service.cpp|#include <ui/office/main/main_nav_badges.h>|refused"
    "data/services/scanner/scanner_service.cpp|#include \"core/host_messenger.h\"|allowed"
    "data/services/scanner/scanner_service.cpp|#include \"utils/salutation.h\"|allowed"
    "ui/shared/lock/app_lock_overlay_model.cpp|#include \"ui/office/navigation/routes.h\"|refused"
    "ui/shared/views/selection_rules.h|#include \"../../office/screens/therapists/x.h\"|refused"
    "ui/shared/help/help_links_test.cpp|#include \"ui/office/navigation/routes.h\"|allowed"
    "ui/shared/lock/app_lock_overlay_model.cpp|#include \"ui/shared/navigation/app_router.h\"|allowed"
    "ui/office/main/main_nav_badges.cpp|#include \"ui/shared/navigation/app_router.h\"|allowed")
  set(_failures "")
  set(_index 0)
  foreach(_case IN LISTS _cases)
    string(REPLACE "|" ";" _parts "${_case}")
    list(GET _parts 0 _file)
    list(GET _parts 1 _line)
    list(GET _parts 2 _expected)
    set(_root "${CASES_DIR}/case_${_index}")
    file(REMOVE_RECURSE "${_root}")
    file(WRITE "${_root}/${_file}" "${_line}\n")
    _layering_offences("${_root}" _found)
    list(LENGTH _found _count)
    if(_expected STREQUAL "refused" AND NOT _count EQUAL 1)
      list(APPEND _failures "not refused: ${_file}: ${_line}")
    elseif(_expected STREQUAL "allowed" AND NOT _count EQUAL 0)
      list(APPEND _failures "refused: ${_file}: ${_line}")
    endif()
    math(EXPR _index "${_index} + 1")
  endforeach()
  if(_failures)
    list(JOIN _failures "\n  " _text)
    message(FATAL_ERROR "The layering check judges wrongly:\n  ${_text}")
  endif()
  message(STATUS "The layering check judges all ${_index} cases rightly.")
  return()
endif()

if(NOT APP_DIR)
  message(FATAL_ERROR "APP_DIR is not set")
endif()
_layering_offences("${APP_DIR}" _offending)
if(_offending)
  list(JOIN _offending "\n  " _text)
  message(FATAL_ERROR "Files include headers of a layer above their own:\n  ${_text}")
endif()
message(STATUS "Every include under app/ points down.")
