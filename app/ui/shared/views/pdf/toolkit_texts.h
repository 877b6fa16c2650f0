#pragma once

#include <QTranslator>

namespace halvex {

// German texts of the toolkit's standard components where its installed catalogues lack them (the
// file dialog's field labels). Install it after the catalogues so that it is asked first.
class ToolkitTextSupplement final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Loads the toolkit's German catalogues that are installed and the supplement, into the application.
void installToolkitGermanTexts();

}  // namespace halvex
