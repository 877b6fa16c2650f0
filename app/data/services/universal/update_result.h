#pragma once

namespace halvex {

// How an update of a record or of a parent's children ended, for a screen that names what happened
// elsewhere: Gone, the record was deleted; Changed, the children were replaced since they were loaded.
enum class UpdateResult { Updated, Gone, Changed, Failed };

}  // namespace halvex
