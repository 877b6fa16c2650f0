#include "data/billing/treatment_rules.h"

namespace halvex {

// ---- Selection and counts

std::vector<Treatment> selectableTreatments(const std::vector<Treatment>& treatments) {
    std::vector<Treatment> out;
    for (const auto& t : treatments)
        if (!t.initialConsultation) out.push_back(t);
    return out;
}

std::vector<Treatment> treatmentsForTherapyType(const std::vector<Treatment>& treatments, AppointmentType type) {
    const bool sport = type == AppointmentType::sporttherapie;
    std::vector<Treatment> out;
    for (const auto& t : treatments)
        if ((t.therapyType.value() == u"sporttherapie") == sport) out.push_back(t);
    return out;
}

qint64 prescribedTreatmentCount(const Treatment& t, const std::map<qint64, qint64>& counts) {
    if (t.initialConsultation || !t.id) return 1;
    const auto it = counts.find(*t.id);
    return it == counts.end() ? 1 : it->second;
}

std::map<qint64, qint64> normalizedTreatmentCounts(const std::vector<Treatment>& treatments,
                                                   const std::map<qint64, qint64>& counts) {
    std::map<qint64, qint64> out = counts;
    for (const auto& t : treatments)
        if (t.id && t.initialConsultation) out[*t.id] = 1;
    return out;
}

// ---- Short names

namespace {

char32_t accentBase(char32_t c) {
    switch (c) {
        case U'à':
        case U'á':
        case U'â':
        case U'ã':
        case U'å':
            return U'a';
        case U'è':
        case U'é':
        case U'ê':
        case U'ë':
            return U'e';
        case U'ì':
        case U'í':
        case U'î':
        case U'ï':
            return U'i';
        case U'ò':
        case U'ó':
        case U'ô':
        case U'õ':
        case U'ø':
            return U'o';
        case U'ù':
        case U'ú':
        case U'û':
            return U'u';
        case U'ç':
            return U'c';
        case U'ñ':
            return U'n';
        case U'ý':
            return U'y';
        default:
            return c;
    }
}

}  // namespace

QString normalizeForMatch(const QString& text) {
    QString s = text.toLower();
    s.replace(u'ä', u"ae"_qs).replace(u'ö', u"oe"_qs).replace(u'ü', u"ue"_qs).replace(u'ß', u"ss"_qs);
    QString out;
    out.reserve(s.size());
    for (char32_t c : s.toUcs4()) {
        const char32_t b = accentBase(c);
        out.append(QString::fromUcs4(&b, 1));
    }
    return out;
}

QString compactTreatmentKey(const QString& text) {
    const QString n = normalizeForMatch(text);
    QString out;
    out.reserve(n.size());
    for (QChar c : n)
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out.append(c);
    return out;
}

const std::vector<TreatmentShortNameRule>& treatmentShortNameRules() {
    static const std::vector<TreatmentShortNameRule> rules = {
        {u"krankengymnastikamgeraet", u"KGG"},
        {u"kgamgeraet", u"KGG"},
        {u"kggeraet", u"KGG"},
        {u"geraetetraining", u"KGG"},
        {u"kgg", u"KGG"},
        {u"bobathkinder", u"KG-ZNS-K"},
        {u"bobath", u"KG-ZNS"},
        {u"kgzns", u"KG-ZNS"},
        {u"vojtakinder", u"KG-Vojta-K"},
        {u"vojta", u"KG-Vojta"},
        {u"pnf", u"KG-PNF"},
        {u"mukoviszidose", u"KG-Muko"},
        {u"allgemeinekrankengymnastik", u"KG"},
        {u"allgemeinekg", u"KG"},
        {u"krankengymnastik", u"KG"},
        {u"manuelletherapie", u"MT"},
        {u"lymphdrainage60", u"MLD-60"},
        {u"lymphdrainage45", u"MLD-45"},
        {u"lymphdrainage30", u"MLD-30"},
        {u"lymphdrainage", u"MLD-45"},
        {u"mld60", u"MLD-60"},
        {u"mld45", u"MLD-45"},
        {u"mld30", u"MLD-30"},
        {u"mld", u"MLD-45"},
        {u"lymphe", u"MLD-45"},
        {u"lymphdrean", u"MLD-45"},
        {u"entstauungstherapie", u"KPE"},
        {u"kpe", u"KPE"},
        {u"kiefergelenk", u"CMD"},
        {u"cmd", u"CMD"},
        {u"bindegewebsmassage", u"BGM"},
        {u"bgm", u"BGM"},
        {u"fussreflexzonen", u"FRM"},
        {u"reflexzonenmassage", u"FRM"},
        {u"periostmassage", u"PRM"},
        {u"colonmassage", u"CM"},
        {u"unterwasserdruckstrahl", u"UWM"},
        {u"eismassage", u"EM"},
        {u"klassischemassage", u"KMT"},
        {u"massagetherapie", u"KMT"},
        {u"heissluft", u"HL"},
        {u"heisserolle", u"HR"},
        {u"waermepackung", u"WP"},
        {u"fango", u"FNG"},
        {u"naturmoor", u"NM"},
        {u"paraffin", u"PAR"},
        {u"kryotherapie", u"EIS"},
        {u"eistherapie", u"EIS"},
        {u"elektrotherapie", u"ET"},
        {u"iontophorese", u"IONO"},
        {u"ultraschall", u"US"},
        {u"stangerbad", u"STAN"},
        {u"schlingentischextension", u"SLT-EXT"},
        {u"schlingentisch", u"SLT"},
        {u"traktionsbehandlung", u"TRAKT"},
        {u"traktion", u"TRAKT"},
        {u"extension", u"TRAKT"},
        {u"faszien", u"FASZ"},
        {u"triggerpunkt", u"TRG"},
        {u"kinesiotap", u"TAPE"},
        {u"tape", u"TAPE"},
        {u"funktionellestraining", u"FT"},
        {u"sportphysiotherapie", u"SPT"},
        {u"medizinischetrainingstherapie", u"MTT"},
        {u"mtt", u"MTT"},
        {u"rueckenschule", u"RS"},
        {u"beckenboden", u"BBT"},
        {u"sturzprophylaxe", u"STP"},
        {u"hippotherapie", u"HIPPO"},
        {u"wahrnehmungsschulung", u"WHS"},
        {u"erstgespraech", u"BERATG"},
        {u"erstbefund", u"ANAM"},
        {u"hausbesuchsozial", u"HB-soz"},
        {u"hausbesuch", u"HB"},
        {u"telemedizin", u"TM"},
        {u"kaeltetherapie", u"EIS"},
        {u"waermetherapie", u"WP"},
        {u"mantherapie", u"MT"},  // "man" directly followed by "therapie"
        {u"manuelle", u"MT"},
        {u"massag", u"KMT"},
        {u"waerme", u"WP"},
        {u"kg", u"KG"},
        {u"mt", u"MT"},
    };
    return rules;
}

std::optional<QString> standardTreatmentShortNameFor(const QString& name) {
    const QString k = compactTreatmentKey(name);
    if (k.isEmpty()) return std::nullopt;
    for (const auto& r : treatmentShortNameRules()) {
        const bool match = r.key.size() >= 4 ? k.contains(r.key) : k == r.key;
        if (match) return r.shortName.toString();
    }
    return std::nullopt;
}

// ---- Text fingerprints

quint32 fnv1a32Hash(const QString& text) {
    quint32 hash = 0x811C9DC5u;
    for (QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

QString canonicalFingerprintEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'=' || c == u',' || c == u':' || c == u'|') out.append(u'\\');
        out.append(c);
    }
    return out;
}

}  // namespace halvex
