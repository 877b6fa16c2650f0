#pragma once

#include "data/entities/db/email_template.h"
#include "data/entities/db/letter_dispatch.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/sent_email.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace halvex {

// The messages screen's state. The lists and the practice record are shared, read-only values: a list is
// replaced as a whole by its stream and two states hold the same list only when they hold the same one;
// the letter filter compares by value.
struct CommunicationState {
    Q_GADGET
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool isSavingFooterHtml MEMBER isSavingFooterHtml)
    Q_PROPERTY(bool isEditingFooterHtml MEMBER isEditingFooterHtml)
    Q_PROPERTY(bool showLetterFilter MEMBER showLetterFilter)
    Q_PROPERTY(QStringList letterFilters READ letterFilterList)
public:
    template <typename T>
    using List = std::shared_ptr<const std::vector<T>>;

    bool isLoading = true;
    bool isSavingFooterHtml = false;
    bool isEditingFooterHtml = false;
    List<EmailTemplate> emailTemplates = empty<EmailTemplate>();
    // Every live mail record of the practice: e-mails, held mails and letters.
    List<SentEmail> sentEmails = empty<SentEmail>();
    // The patients that are not deleted.
    List<Patient> patients = empty<Patient>();
    std::shared_ptr<const Office> office;
    List<LetterDispatch> letterDispatches = empty<LetterDispatch>();
    // "open", "manual", "service", "failed".
    std::set<QString> letterFilters;
    bool showLetterFilter = false;

    std::optional<Office> officeRecord() const { return office ? std::optional<Office>(*office) : std::nullopt; }
    QStringList letterFilterList() const;

    template <typename T>
    static List<T> share(std::vector<T> list) {
        return std::make_shared<const std::vector<T>>(std::move(list));
    }
    template <typename T>
    static List<T> empty() {
        static const List<T> none = std::make_shared<const std::vector<T>>();
        return none;
    }

    friend bool operator==(const CommunicationState& a, const CommunicationState& b) {
        return a.isLoading == b.isLoading && a.isSavingFooterHtml == b.isSavingFooterHtml &&
               a.isEditingFooterHtml == b.isEditingFooterHtml && a.emailTemplates == b.emailTemplates &&
               a.sentEmails == b.sentEmails && a.patients == b.patients && a.office == b.office &&
               a.letterDispatches == b.letterDispatches && a.letterFilters == b.letterFilters &&
               a.showLetterFilter == b.showLetterFilter;
    }
};

}  // namespace halvex
