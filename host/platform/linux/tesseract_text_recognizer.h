#pragma once

#include "text_recognition.h"

namespace halvex::host {

// The Tesseract data names for language tags in order of preference: each tag, then its language part
// ("de-DE", "de" → "deu"; "en-US", "en" → "eng"), each name once; tags without a language are left out.
QStringList tesseractLanguagesFor(const QStringList& tags);

// Tesseract's OpenMP loops ask for several threads per recognition, which on a busy machine wait for each
// other many times longer than one thread needs alone: from now on the calling thread's loops get only the
// cores that are free. Once per thread; nothing for a Tesseract without OpenMP.
void adjustOpenMpThreadsToLoad();

// Text recognition by Tesseract, opened when first used. Each thread keeps one engine of its own for the
// last languages it was readied for; nothing is shared between threads.
class TesseractTextRecognizer : public TextRecognizer {
public:
    bool useLanguages(const QStringList& tags) override;
    std::vector<EngineLine> recognize(const QImage& image) override;
};

}  // namespace halvex::host
