#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"

#include <QFile>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using Entry = HeilpraktikerCatalogEntry;
using Loader = HeilpraktikerCatalogLoader;

Entry entry(const QString& type, const QString& code, const QString& name, qint64 low = 100, qint64 high = 200) {
    return Entry{.type = type, .code = code, .name = name, .priceMinCents = low, .priceMaxCents = high};
}

std::vector<QString> keys(const std::vector<Entry>& entries) {
    std::vector<QString> out;
    for (const Entry& e : entries) out.push_back(e.key());
    return out;
}

// The GOÄ numbers the catalogue holds: single numbers and ranges "a-b".
constexpr const char* kGoaeCodes =
    "1-8 11-12 15 18 20-34 40 45-46 48 50-52 55-56 60-62 70 75-78 80 85 90 95 100 102 104-105 107 "
    "200-201 204 206-214 217-218 225 227-232 235-240 245-247 250-291 297-298 300-308 310-312 314-319 321 "
    "340 344-347 350-351 355-357 360-361 365 368 370 372-378 380-391 393 395 397 399 401-406 408 410 "
    "412-413 415 417-418 420 422-423 427 429-431 433 435 437 440 442 448-453 460-463 469-481 483-485 "
    "488-491 493-495 497-498 500-501 505-510 514-516 518 520-521 523 525-527 530-533 535-536 538-539 "
    "548-549 551-555 558 560-567 569 600-612 614-617 620-624 626-632 634-657 659-661 665-666 669-672 "
    "674-701 703 705-706 714-719 725-726 740-748 750 752 755-766 768 770 780-781 784-786 790-793 800-801 "
    "804 806-808 812 816-817 825-833 835-840 842 845-847 849 855-857 860-865 870-871 885 887 1001-1003 "
    "1010-1014 1020-1022 1025-1032 1035-1036 1040-1045 1048-1052 1055-1056 1060-1063 1070 1075 1080-1092 "
    "1095-1099 1102-1105 1110-1114 1120-1129 1131 1135-1141 1145-1149 1155-1156 1158-1163 1165-1168 "
    "1200-1204 1207 1209-1213 1215-1218 1225-1229 1233-1237 1240-1244 1248-1253 1255-1257 1259-1260 "
    "1262-1263 1270-1271 1275-1285 1290-1294 1297-1306 1310-1313 1318-1323 1325-1328 1330-1333 1338-1341 "
    "1345-1362 1365-1373 1375-1377 1380-1384 1386 1400-1401 1403-1409 1412-1418 1425-1430 1435-1436 "
    "1438-1441 1445-1450 1452-1453 1455-1459 1465-1473 1478-1480 1485-1488 1492-1493 1495-1501 1505-1514 "
    "1518-1522 1525-1530 1532-1535 1540-1551 1555-1560 1565-1570 1575-1580 1585-1586 1588-1591 1595-1596 "
    "1598 1600-1601 1610-1614 1620-1626 1628-1629 1635-1639 1700-1704 1708-1715 1720-1724 1728-1733 "
    "1737-1742 1745-1769 1771-1772 1775-1809 1812 1814-1819 1823-1843 1845-1853 1858-1860 2000-2010 2015 "
    "2029-2036 2040-2045 2050-2056 2060-2067 2070-2076 2080-2084 2087-2093 2100-2106 2110-2113 2117-2126 "
    "2130-2137 2140-2165 2167-2168 2170-2174 2181-2184 2189-2193 2195-2196 2203-2226 2230-2241 2250-2260 "
    "2263 2265-2269 2273-2283 2285-2297 2320-2340 2344-2358 2380-2386 2390-2397 2400-2405 2407-2408 "
    "2410-2421 2427-2432 2440-2444 2450-2454 2500-2510 2515-2519 2525-2531 2535-2542 2550-2557 2560-2565 "
    "2570-2577 2580-2604 2620-2622 2625-2627 2630 2640 2642 2650-2651 2655-2658 2660 2670-2671 2675-2677 "
    "2680-2682 2685-2688 2690-2702 2705-2706 2710-2712 2715-2716 2720 2730 2732 2750-2757 2760 2800-2805 "
    "2807-2810 2820-2829 2834-2844 2880-2883 2885-2891 2895-2902 2920-2921 2950-2957 2959-2960 2970-2977 "
    "2979 2985 2990-3002 3010-3013 3050-3055 3060 3065-3079 3084-3091 3095-3097 3120-3122 3125-3130 "
    "3135-3139 3144-3158 3165-3177 3179 3183-3190 3192 3194-3200 3202 3205-3211 3215-3224 3226 3230-3241 "
    "3280-3288 3300-3302 3305-3306 3310-3317 3320-3321 3500-3503 3508-3511 3521 3528-3532 3550-3552 "
    "3555-3558 3560-3561 3571-3572 3574-3575 3582 3599 3605-3607 3610-3613 3615 3620-3621 3650-3654 "
    "3660-3661 3663-3665 3667-3673 3680-3683 3686 3688-3700 3710-3712 3715-3716 3721-3730 3735-3756 "
    "3758-3765 3767-3768 3774-3796 3854 3864 3879 3881 3885 3889-3898 3920-3926 3930-3967 3980-3983 "
    "3987-3991 3993-4014 4033 4044 4062 4070 4079 4081-4118 4120-4126 4130-4135 4140 4142 4147 4185 4188 "
    "4198 4202 4204 4209-4214 4234 4250 4261 4272-4273 4285 4293-4297 4302 4307 4335 4363 4376 4389 4400 "
    "4405-4406 4409 4416 4419 4423 4427 4432 4437 4447 4455 4460 4462 4469 4504 4508 4513 4518 4530-4533 "
    "4538-4543 4545-4551 4560 4565 4570-4571 4576 4584-4585 4594 4601 4605-4607 4610-4614 4631 4636-4637 "
    "4655 4665-4668 4670-4671 4680 4710-4713 4715-4717 4720-4724 4727-4728 4745 4751 4756-4759 4763 4768 "
    "4780-4787 4800-4802 4810-4811 4815-4816 4850-4852 4860 4870-4873 5000 5002 5004 5035 5037 5040-5041 "
    "5050 5060 5070 5090 5095 5098 5100 5105 5110 5115 5120 5130 5135 5137 5139-5140 5150 5157-5158 5163 "
    "5165-5168 5170 5190-5192 5200-5201 5220 5230 5235 5250 5260 5265-5267 5280 5285 5290 5295 5300-5306 "
    "5308-5313 5315-5318 5324-5331 5335 5338-5339 5345-5346 5348-5349 5351-5361 5369-5378 5380 5400-5403 "
    "5410-5411 5415 5420-5428 5431 5440-5444 5450 5455-5456 5460-5463 5466 5470 5472-5475 5480-5481 "
    "5483-5487 5489 5600 5602-5607 5700 5705 5715 5720-5721 5729-5733 5735 5800 5802-5803 5805-5806 5810 "
    "5812-5813 5831-5837 5840-5842 5844 5846 5851-5855 6000-6003 6010 6015-6018 ";

std::vector<QString> allListedGoaeCodes() {
    std::vector<QString> out;
    for (const QString& part : QString::fromLatin1(kGoaeCodes).split(u' ', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        for (int c = ends.front().toInt(); c <= ends.back().toInt(); ++c) out.push_back(QString::number(c));
    }
    return out;
}

// The published schedule has no positions 12, 18 and 40; the resource names them instead of inventing them.
const std::vector<QString> kNotInSource{u"12"_qs, u"18"_qs, u"40"_qs};

std::vector<QString> listedGoaeCodes() {
    std::vector<QString> out = allListedGoaeCodes();
    std::erase_if(out, [](const QString& c) { return std::find(kNotInSource.begin(), kNotInSource.end(), c) != kNotInSource.end(); });
    return out;
}

Json resource() {
    QFile file(u":/assets/catalogs/heilpraktiker_catalog.json"_qs);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// The 3.5-fold fee: the simple fee times 3.5, a half cent rounded to even.
qint64 maximumOf(qint64 simple) {
    const qint64 doubled = simple * 7;  // twice the 3.5-fold fee, in cents
    return doubled % 2 == 0 ? doubled / 2 : (doubled / 2) % 2 == 0 ? doubled / 2 : doubled / 2 + 1;
}

TEST(HeilpraktikerCatalog, BuiltInHoldsTheGebuehThenTheCommonThenTheOtherGoaePositions) {
    const auto& all = Loader::builtIn();
    ASSERT_EQ(all.size(), 2419u);
    std::vector<QString> gebueh, goae;
    for (const Entry& e : all) (e.type == u"GebüH" ? gebueh : goae).push_back(e.code);
    ASSERT_EQ(gebueh.size(), 144u);
    EXPECT_EQ(gebueh.front(), u"1");
    EXPECT_EQ(gebueh[9], u"9.2");
    EXPECT_EQ(gebueh.back(), u"39.13");
    for (std::size_t i = 0; i < 144; ++i) EXPECT_EQ(all[i].type, u"GebüH") << i;

    const std::vector<QString> common{u"1"_qs, u"3"_qs, u"5"_qs, u"7"_qs, u"8"_qs, u"200"_qs, u"252"_qs, u"253"_qs, u"261"_qs, u"269"_qs};
    ASSERT_EQ(goae.size(), 2275u);
    EXPECT_EQ(std::vector<QString>(goae.begin(), goae.begin() + 10), common);
    std::vector<QString> rest = listedGoaeCodes();
    std::erase_if(rest, [&](const QString& c) { return std::find(common.begin(), common.end(), c) != common.end(); });
    EXPECT_EQ(std::vector<QString>(goae.begin() + 10, goae.end()), rest);
    for (const Entry& e : all) {
        if (e.type != u"GOÄ") continue;
        EXPECT_FALSE(e.shortName.has_value()) << e.code.toStdString();
        EXPECT_FALSE(e.name.trimmed().isEmpty()) << e.code.toStdString();
        EXPECT_GT(e.priceMinCents, 0) << e.code.toStdString();
        EXPECT_EQ(e.priceMaxCents, maximumOf(e.priceMinCents)) << e.code.toStdString();
    }
}

TEST(HeilpraktikerCatalog, TheListedPositionsAreTheBuiltInOnesPlusTheOnesTheSourceLacks) {
    // 2278 listed GOÄ numbers: 2275 positions with their published text, 3 named as missing from the source.
    ASSERT_EQ(allListedGoaeCodes().size(), 2278u);
    const Json doc = resource();
    std::vector<QString> noted;
    for (const Json& code : doc.at("not_in_source")) noted.push_back(QString::fromStdString(code.get<std::string>()));
    EXPECT_EQ(noted, kNotInSource);
    EXPECT_EQ(doc.at("entries").size() + noted.size(), 2422u);
    ASSERT_FALSE(doc.at("source").empty());
    std::vector<QString> codes;
    for (const Entry& e : Loader::builtIn())
        if (e.type == u"GOÄ") codes.push_back(e.code);
    codes.insert(codes.end(), noted.begin(), noted.end());
    std::vector<QString> listed = allListedGoaeCodes();
    const auto numeric = [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); };
    std::sort(codes.begin(), codes.end(), numeric);
    std::sort(listed.begin(), listed.end(), numeric);
    EXPECT_EQ(codes, listed);
}

TEST(HeilpraktikerCatalog, TellingRowsKeepTheirTextsAndFees) {
    struct Row {
        const char* type;
        const char* code;
        const char* name;
        std::optional<const char*> shortName;
        qint64 low, high;
    };
    // The 3.5-fold fees of 8, 252, 2 and 6018 lie on a half cent and round to even.
    const std::vector<Row> rows{
        {"GOÄ", "1", "Beratung, auch telefonisch", std::nullopt, 466, 1631},
        {"GOÄ", "3", "Eingehende Beratung, auch telefonisch", std::nullopt, 874, 3059},
        {"GOÄ", "5", "Symptombezogene Untersuchung", std::nullopt, 466, 1631},
        {"GOÄ", "8", "Ganzkörperstatus", std::nullopt, 1515, 5302},
        {"GOÄ", "200", "Verband", std::nullopt, 262, 917},
        {"GOÄ", "252", "Injektion, subkutan, submukös, intrakutan oder intramuskulär", std::nullopt, 233, 816},
        {"GOÄ", "253", "Injektion, intravenös", std::nullopt, 408, 1428},
        {"GOÄ", "269", "Akupunktur zur Schmerzbehandlung, je Sitzung", std::nullopt, 1166, 4081},
        {"GOÄ", "2", "Wiederholungsrezept, Überweisung, Befundübermittlung, Messung von Körperzuständen", std::nullopt, 175, 612},
        {"GOÄ", "6018", "Mikroskopische Untersuchung von Nerven/Rückenmark/Gehirn nach innerer Leichenschau", std::nullopt, 1749, 6122},
        {"GebüH", "1", "Für die eingehende, das gewöhnliche Maß übersteigende Untersuchung", "Erstuntersuchung", 1230, 2050},
        {"GebüH", "3", "Kurze Information / Wiederholungsverordnung (als einzige Leistung)", "Wdh.-Rezept", 0, 450},
        {"GebüH", "9.2", "Hausbesuch in dringenden Fällen (Eilbesuch)", "HB Eil", 2400, 3200},
        {"GebüH", "39.13", "Ultraschall-Behandlung", "US", 550, 1550},
    };
    const auto& all = Loader::builtIn();
    for (const Row& r : rows) {
        const QString key = QString::fromUtf8(r.type) + u'|' + QString::fromUtf8(r.code);
        const auto it = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.key() == key; });
        ASSERT_NE(it, all.end()) << key.toStdString();
        EXPECT_EQ(it->name, QString::fromUtf8(r.name)) << key.toStdString();
        EXPECT_EQ(it->shortName, r.shortName ? std::optional(QString::fromUtf8(*r.shortName)) : std::nullopt);
        EXPECT_EQ(it->priceMinCents, r.low) << key.toStdString();
        EXPECT_EQ(it->priceMaxCents, r.high) << key.toStdString();
    }
}

TEST(HeilpraktikerCatalog, BackendRowsReplaceInPlaceAndUnknownOnesFollow) {
    const auto& builtIn = Loader::builtIn();
    EXPECT_EQ(Loader::mergeWithDefaults({}), builtIn);

    const Entry newer = entry(u"GebüH"_qs, u"9.2"_qs, u"Eilbesuch"_qs, 2500, 3300);
    const Entry latest = entry(u"GebüH"_qs, u"9.2"_qs, u"Eilbesuch neu"_qs, 2600, 3400);
    const Entry extra = entry(u"GebüH"_qs, u"40.1"_qs, u"Neue Position"_qs);
    const Entry extraAgain = entry(u"GebüH"_qs, u"40.1"_qs, u"Neue Position, zweite Zeile"_qs);
    const Entry other = entry(u"GOÄ"_qs, u"9999"_qs, u"Sonderposition"_qs);
    const auto merged = Loader::mergeWithDefaults({newer, entry(u"GebüH"_qs, u""_qs, u"Ohne Nummer"_qs), extra,
                                                   entry(u""_qs, u"1"_qs, u"Ohne Verzeichnis"_qs), other, latest,
                                                   extraAgain});
    ASSERT_EQ(merged.size(), builtIn.size() + 2);
    EXPECT_EQ(merged[9], latest);
    EXPECT_EQ(merged[builtIn.size()], extraAgain);
    EXPECT_EQ(merged[builtIn.size() + 1], other);
    auto expectedKeys = keys(builtIn);
    expectedKeys.push_back(u"GebüH|40.1"_qs);
    expectedKeys.push_back(u"GOÄ|9999"_qs);
    EXPECT_EQ(keys(merged), expectedKeys);
    for (std::size_t i = 0; i < builtIn.size(); ++i)
        if (i != 9) EXPECT_EQ(merged[i], builtIn[i]) << i;
}

TEST(HeilpraktikerCatalog, RowsReadLeniently) {
    const Entry full = Entry::fromJson(Json::parse(
        R"({"type":"GOÄ","code":"1","name":"Beratung","short_name":"Ber.","price_min_cents":466.9,"price_max_cents":1631})"));
    EXPECT_EQ(full, (Entry{.type = u"GOÄ"_qs, .code = u"1"_qs, .name = u"Beratung"_qs, .shortName = u"Ber."_qs,
                           .priceMinCents = 466, .priceMaxCents = 1631}));
    const Entry sparse = Entry::fromJson(Json::parse(R"({"type":"GebüH","code":"5","name":null,"short_name":null})"));
    EXPECT_EQ(sparse, (Entry{.type = u"GebüH"_qs, .code = u"5"_qs}));
}

}  // namespace
}  // namespace halvex
