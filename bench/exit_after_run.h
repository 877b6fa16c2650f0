#pragma once

// The end of a benchmark helper whose registry's services outlive main's locals: the process ends without
// tearing them down (std::_Exit), after removing the temporary folders it made (the cache database, its
// preferences, its pages), which no destructor removes then.
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace halvex::bench {

[[noreturn]] inline void exitRemoving(int code, std::initializer_list<QTemporaryDir*> made) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (QTemporaryDir* dir : made) dir->remove();
    std::_Exit(code);
}

}  // namespace halvex::bench
