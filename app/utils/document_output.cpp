/*
 * Keeps one process-wide output in a function-local static that starts as an implementation whose
 * operations throw.
 */
#include "utils/document_output.h"

#include <stdexcept>

namespace halvex {

namespace {

class NoDocumentOutput final : public DocumentOutput {
public:
    QCoro::Task<void> print(QByteArray, QString) override {
        // The co_return below makes this body a coroutine, so the exception reaches the caller at
        // co_await rather than at the call.
        throw std::runtime_error("no print dialog");
        co_return;
    }
    QCoro::Task<void> share(QByteArray, QString) override {
        throw std::runtime_error("no sharing");
        co_return;
    }
    QCoro::Task<bool> save(QString, QString, QString, QByteArray) override {
        throw std::runtime_error("no save dialog");
        co_return false;
    }
};

std::shared_ptr<DocumentOutput>& current() {
    static std::shared_ptr<DocumentOutput> output = std::make_shared<NoDocumentOutput>();
    return output;
}

}  // namespace

std::shared_ptr<DocumentOutput> DocumentOutput::shared() { return current(); }

void DocumentOutput::setShared(std::shared_ptr<DocumentOutput> output) {
    // Null brings the throwing default back, so shared() never returns a null pointer.
    current() = output ? std::move(output) : std::make_shared<NoDocumentOutput>();
}

}  // namespace halvex
