#pragma once

namespace halvex {

// Held by the service registry beside the feedback service; it offers no operations in this program.
class AdminFeedbackSeenService {
public:
    virtual ~AdminFeedbackSeenService() = default;
};

class AdminFeedbackSeenServiceImpl : public AdminFeedbackSeenService {};

}  // namespace halvex
