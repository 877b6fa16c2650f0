#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The pages the messages screen opens, over sample mails: the sent mail (plain, with a call to action
// and footer, a collective mailing), the approval of held mails (appointments with a pruned line, a
// dunning notice, the discard question), the letters (missing address, open, sent), the template
// editor (plain text, HTML, a practice's own title) and the unsubscribe section's states.
std::vector<ScreenshotView> mailDetailScreenshotViews();

}  // namespace halvex::screenshots
