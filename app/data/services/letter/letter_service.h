#pragma once

namespace halvex {

// Letters to patients. Their records and dispatches reach the application from the backend alone
// (the letter list and the letter detail read and write the mail records); this service has no
// operations of its own and holds the letters' place in the registry.
class LetterService {
public:
    virtual ~LetterService() = default;
};

class LetterServiceImpl final : public LetterService {};

}  // namespace halvex
