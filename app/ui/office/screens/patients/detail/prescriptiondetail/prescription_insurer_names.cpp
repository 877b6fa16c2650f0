/*
 * Holds the two fixed lists of insurer names as function-local statics. A list is built on the
 * first call of its function, stays until the program ends and is handed out by const reference,
 * so callers share one copy and may keep the reference without owning it.
 */
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_insurer_names.h"

namespace halvex {

// The entries keep the order written here, which is not alphabetical throughout, so a caller that
// needs a sorted list has to sort a copy. The header states the number of entries; adding or
// removing a name means changing that count as well.
const std::vector<QString>& statutoryInsurerNames() {
    static const std::vector<QString> names{
        u"AOK Baden-Württemberg"_qs, u"AOK Bayern"_qs, u"AOK Bremen/Bremerhaven"_qs, u"AOK Hessen"_qs,
        u"AOK Niedersachsen"_qs, u"AOK Nordost"_qs, u"AOK NordWest"_qs, u"AOK Plus"_qs,
        u"AOK Rheinland-Pfalz/Saarland"_qs, u"AOK Rheinland/Hamburg"_qs, u"AOK Sachsen-Anhalt"_qs, u"Barmer"_qs,
        u"DAK-Gesundheit"_qs, u"Techniker"_qs, u"Die Techniker"_qs, u"IKK classic"_qs, u"IKK gesund plus"_qs,
        u"IKK Südwest"_qs, u"Knappschaft"_qs, u"HEK - Hanseatische Krankenkasse"_qs, u"hkk Krankenkasse"_qs,
        u"Mobil Krankenkasse"_qs, u"SBK Siemens-Betriebskrankenkasse"_qs, u"Salus BKK"_qs, u"BKK VerbundPlus"_qs,
        u"BKK firmus"_qs, u"Debeka BKK"_qs, u"R+V Betriebskrankenkasse"_qs, u"Audi BKK"_qs, u"BMW BKK"_qs,
        u"Continentale Betriebskrankenkasse"_qs, u"BKK24"_qs, u"BKK Akzo Nobel Bayern"_qs, u"BKK Diakonie"_qs,
        u"BKK EWE"_qs, u"BKK Gildemeister Seidensticker"_qs, u"BKK Herkules"_qs, u"BKK Linde"_qs,
        u"BKK Melitta Plus"_qs, u"BKK MTU"_qs, u"BKK Pfalz"_qs, u"BKK ProVita"_qs, u"BKK Public"_qs,
        u"BKK Rieker.RICOSTA.Weisser"_qs, u"BKK Schwarzwald-Baar-Heuberg"_qs, u"BKK Technoform"_qs,
        u"BKK Textilgruppe Hof"_qs, u"BKK VDN"_qs, u"BKK Werra-Meissner"_qs, u"BKK Würth"_qs,
        u"BKK ZF & Partner"_qs, u"Bosch BKK"_qs, u"Mercedes-Benz BKK"_qs, u"Mhplus Betriebskrankenkasse"_qs,
        u"Novitas BKK"_qs, u"pronova BKK"_qs, u"Bertelsmann BKK"_qs, u"SKD BKK"_qs, u"Südzucker BKK"_qs,
        u"TUI BKK"_qs, u"Viactiv Krankenkasse"_qs, u"WMF BKK"_qs, u"IKK Brandenburg und Berlin"_qs,
        u"BIG direkt gesundheit"_qs, u"energy BKK"_qs, u"Heimat Krankenkasse"_qs,
        u"KKH Kaufmännische Krankenkasse"_qs, u"SECURVITA"_qs, u"Schwenninger Krankenkasse"_qs, u"vivida bkk"_qs};
    return names;
}

// This list has its own static, so calling this function does not build the statutory list. Names
// are stored exactly as spelt, including letter case, and a plain equality test against an entry
// has to use the same spelling.
const std::vector<QString>& privateInsurerNames() {
    static const std::vector<QString> names{
        u"Allianz"_qs, u"AXA"_qs, u"Barmenia"_qs, u"Bayerische Beamtenkrankenkasse (BBKK)"_qs, u"Central"_qs,
        u"Concordia"_qs, u"Continentale"_qs, u"Debeka"_qs, u"DKV Deutsche"_qs, u"Gothaer"_qs, u"Hallesche"_qs,
        u"HanseMerkur"_qs, u"HUK-COBURG"_qs, u"Inter"_qs, u"LKH Landeskrankenhilfe"_qs, u"LVM"_qs,
        u"Münchener Verein"_qs, u"Nürnberger"_qs, u"PROVINZIAL"_qs, u"R+V"_qs, u"SDK Süddeutsche"_qs,
        u"Signal Iduna"_qs, u"UKV Union"_qs, u"Universa"_qs, u"uniVersa"_qs, u"WÜRZBURGER Versicherungs-AG"_qs};
    return names;
}

}  // namespace halvex
