#pragma once

#include "core/stream.h"
#include "data/services/app_context/app_context.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace halvex {

class BackendClient;

// A German locality found for a postal code.
struct Locality {
    friend bool operator==(const Locality&, const Locality&) = default;
    QString postalCode;  // 5 digits
    QString name;
};

struct Street {
    friend bool operator==(const Street&, const Street&) = default;
    QString name;
};

// The streets of a lookup answer with each name once, in their order: the address forms' suggestions.
std::vector<Street> streetsOnceByName(const QList<Street>& streets);

// A selected locality; selections compare by identity, so choosing another locality object with the
// same text is a new selection.
using LocalityRef = std::shared_ptr<const Locality>;

// Suggestions of localities for a postal code and of streets within a locality, for the address
// forms. The forms write what the user types into the inputs; each read of a results stream builds a
// new stream with its own lookups.
class AddressService {
public:
    virtual ~AddressService() = default;

    virtual void setPostalCodeInput(const QString& text) = 0;
    virtual void setStreetQueryInput(const QString& text) = 0;
    virtual void setSelectedLocalityObject(LocalityRef locality) = 0;

    // One lookup per distinct postal code; a newer code drops the answer for an older one.
    virtual Stream<QList<Locality>> localityResults() const = 0;
    // The street query debounced by 300 ms with the selected locality; empty without a locality or
    // query; a newer combination drops the answer for an older one.
    virtual Stream<QList<Street>> streetResults() const = 0;
};

class AddressServiceImpl : public AddressService {
public:
    static constexpr int kStreetDebounceMs = 300;
    static constexpr int kStreetPageSize = 50;

    explicit AddressServiceImpl(FunctionInvoker invoke);
    explicit AddressServiceImpl(BackendClient& client) : AddressServiceImpl(functionInvokerFor(client)) {}

    void setPostalCodeInput(const QString& text) override { m_postalCodeInput.add(text); }
    void setStreetQueryInput(const QString& text) override { m_streetQueryInput.add(text); }
    void setSelectedLocalityObject(LocalityRef locality) override { m_selectedLocality.add(std::move(locality)); }

    Stream<QList<Locality>> localityResults() const override;
    Stream<QList<Street>> streetResults() const override;

    // The lookups behind the streams; every failure gives an empty list and a debug line.
    static QCoro::Task<QList<Locality>> findLocalities(FunctionInvoker invoke, QString input);
    static QCoro::Task<QList<Street>> findStreets(FunctionInvoker invoke, Locality locality, QString query);

private:
    FunctionInvoker m_invoke;
    Stream<QString> m_postalCodeInput = Stream<QString>::replaying();
    Stream<QString> m_streetQueryInput = Stream<QString>::replaying();
    Stream<LocalityRef> m_selectedLocality = Stream<LocalityRef>::replaying();
};

}  // namespace halvex
