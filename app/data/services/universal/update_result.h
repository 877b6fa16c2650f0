#pragma once

namespace halvex {

// How an update of a record or of a parent's children ended, for a screen that names what happened
// elsewhere: Gone, the record (for children: their parent) was deleted; Changed, the children were
// replaced since they were loaded; Overlapping, a therapist's times saved would lie over times of the
// same day stored meanwhile.
enum class UpdateResult { Updated, Gone, Changed, Overlapping, Failed };

}  // namespace halvex
