#include "platform/linux/tesseract_text_recognizer.h"

#include "core/debug_log.h"
#include "core/on_demand_library.h"

#include <QLocale>
#include <QThreadStorage>

#include <tesseract/capi.h>

#include <stdexcept>

namespace halvex::host {

namespace {

// The Tesseract library, opened by the first recognition: it and the libraries it needs stay out of the
// program's start.
struct Tesseract {
    decltype(&TessBaseAPICreate) create;
    decltype(&TessBaseAPIDelete) destroy;
    decltype(&TessBaseAPIInit3) init;
    decltype(&TessBaseAPISetImage) setImage;
    decltype(&TessBaseAPIRecognize) recognize;
    decltype(&TessBaseAPIGetIterator) iterator;
    decltype(&TessBaseAPIClear) clear;
    decltype(&TessResultIteratorGetPageIteratorConst) pageIterator;
    decltype(&TessResultIteratorGetUTF8Text) text;
    decltype(&TessResultIteratorNext) next;
    decltype(&TessResultIteratorDelete) deleteIterator;
    decltype(&TessPageIteratorIsAtBeginningOf) isAtBeginningOf;
    decltype(&TessPageIteratorBoundingBox) boundingBox;
    decltype(&TessDeleteText) deleteText;
};

const OnDemandFunctions<Tesseract>& tesseractLibrary() {
    static const auto t = bindOnDemand<Tesseract>(QStringLiteral("tesseract"), 5, [](OnDemandLibrary& library, Tesseract& f) {
        library.bind(f.create, "TessBaseAPICreate");
        library.bind(f.destroy, "TessBaseAPIDelete");
        library.bind(f.init, "TessBaseAPIInit3");
        library.bind(f.setImage, "TessBaseAPISetImage");
        library.bind(f.recognize, "TessBaseAPIRecognize");
        library.bind(f.iterator, "TessBaseAPIGetIterator");
        library.bind(f.clear, "TessBaseAPIClear");
        library.bind(f.pageIterator, "TessResultIteratorGetPageIteratorConst");
        library.bind(f.text, "TessResultIteratorGetUTF8Text");
        library.bind(f.next, "TessResultIteratorNext");
        library.bind(f.deleteIterator, "TessResultIteratorDelete");
        library.bind(f.isAtBeginningOf, "TessPageIteratorIsAtBeginningOf");
        library.bind(f.boundingBox, "TessPageIteratorBoundingBox");
        library.bind(f.deleteText, "TessDeleteText");
    });
    return t;
}

// The OpenMP runtime that Tesseract brings along.
struct OpenMp {
    void (*setDynamic)(int);
};

// The data name of one language tag or language ("deu" for "de-DE" and "de"); empty when it names none.
QString dataName(const QString& tag) {
    if (tag.isEmpty()) return {};
    const QLocale::Language language = QLocale(tag).language();
    if (language == QLocale::C || language == QLocale::AnyLanguage) return {};
    return QLocale::languageToCode(language, QLocale::ISO639Part2T);
}

// This thread's engine: readied for one set of languages from one data folder.
struct ThreadEngine {
    TessBaseAPI* api = nullptr;
    QByteArray key;

    ~ThreadEngine() { release(); }
    void release() {
        if (api) tesseractLibrary().get()->destroy(api);
        api = nullptr;
        key.clear();
    }
};

// Kept in thread storage, which the thread releases before it counts as finished: a pool that waits for its
// threads at the application's end knows every engine is gone.
QThreadStorage<ThreadEngine*> t_engines;

ThreadEngine& threadEngine() {
    if (!t_engines.hasLocalData()) t_engines.setLocalData(new ThreadEngine);
    return *t_engines.localData();
}

}  // namespace

void adjustOpenMpThreadsToLoad() {
    static const auto omp = bindOnDemand<OpenMp>(QStringLiteral("gomp"), 1, [](OnDemandLibrary& library, OpenMp& f) {
        library.bind(f.setDynamic, "omp_set_dynamic");
    });
    thread_local bool adjusted = false;
    if (adjusted) return;
    adjusted = true;
    if (const OpenMp* f = omp.get()) f->setDynamic(1);  // a Tesseract without OpenMP needs nothing
}

QStringList tesseractLanguagesFor(const QStringList& tags) {
    QStringList out;
    const auto add = [&out](const QString& tag) {
        const QString name = dataName(tag);
        if (!name.isEmpty() && !out.contains(name)) out << name;
    };
    for (const QString& tag : tags) {
        add(tag);
        if (const qsizetype dash = tag.indexOf(u'-'); dash > 0) add(tag.left(dash));
    }
    return out;
}

bool TesseractTextRecognizer::useLanguages(const QStringList& tags) {
    const Tesseract* tess = tesseractLibrary().get();
    if (!tess) {
        debugLog(u"⚠️ Tesseract nicht verfügbar: "_qs + tesseractLibrary().failure);
        return false;
    }
    adjustOpenMpThreadsToLoad();
    // Tesseract reads several languages at once ("deu+eng", the first leads) and leaves out those whose
    // data is missing; without any of them, the system's language.
    const QString requested = tesseractLanguagesFor(tags).join(u'+');
    const QString system = dataName(QLocale::system().name());
    const QByteArray key = requested.toUtf8() + '|' + system.toUtf8() + '|' + qgetenv("TESSDATA_PREFIX");
    ThreadEngine& engine = threadEngine();
    if (engine.api && engine.key == key) return true;
    engine.release();
    for (const QString& languages : {requested, system}) {
        if (languages.isEmpty()) continue;
        TessBaseAPI* api = tess->create();
        if (tess->init(api, nullptr, languages.toUtf8().constData()) == 0) {
            engine.api = api;
            engine.key = key;
            return true;
        }
        tess->destroy(api);
    }
    return false;
}

std::vector<EngineLine> TesseractTextRecognizer::recognize(const QImage& image) {
    const Tesseract* tess = tesseractLibrary().get();
    TessBaseAPI* api = threadEngine().api;
    if (!tess || !api) throw std::runtime_error("Tesseract ist auf diesem Thread nicht bereit");
    const QImage grey = image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    tess->setImage(api, grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    struct Cleared {
        const Tesseract* tess;
        TessBaseAPI* api;
        ~Cleared() { tess->clear(api); }  // the image and the results; the languages stay
    } cleared{tess, api};
    if (tess->recognize(api, nullptr) != 0) throw std::runtime_error("Tesseract konnte die Seite nicht auswerten");

    std::vector<EngineLine> lines;
    TessResultIterator* it = tess->iterator(api);
    if (!it) return lines;
    const TessPageIterator* page = tess->pageIterator(it);
    do {
        if (lines.empty() || tess->isAtBeginningOf(page, tesseract::RIL_TEXTLINE)) lines.emplace_back();
        char* word = tess->text(it, tesseract::RIL_WORD);
        const QString text = QString::fromUtf8(word).trimmed();
        if (word) tess->deleteText(word);
        int left = 0, top = 0, right = 0, bottom = 0;
        if (text.isEmpty() || !tess->boundingBox(page, tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
        EngineLine& line = lines.back();
        if (!line.text.isEmpty()) line.text += u' ';
        line.text += text;
        line.words.push_back({float(left), float(top), float(right - left), float(bottom - top)});
    } while (tess->next(it, tesseract::RIL_WORD));
    tess->deleteIterator(it);
    return lines;
}

}  // namespace halvex::host
