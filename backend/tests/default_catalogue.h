#pragma once

#include "stand_in.h"
#include "test_support/test_util.h"

namespace halvex::test {

// The backend's default treatment catalogue, which a demo practice imports its treatments from, while a
// test runs; emptied again at its end (other tests read it).
struct DefaultCatalogue {
    DefaultCatalogue() {
        clear();
        await(serviceClient()
                  ->from(u"default_treatment"_qs)
                  .insert(Json::array(
                      {{{"name", "Krankengymnastik"}, {"short_name", "KG"}, {"duration", 20}, {"price_cents", 2650}},
                       {{"name", "Manuelle Therapie"}, {"short_name", "MT"}, {"duration", 20}, {"price_cents", 3190}}}))
                  .execute());
    }
    ~DefaultCatalogue() { clear(); }
    DefaultCatalogue(const DefaultCatalogue&) = delete;
    DefaultCatalogue& operator=(const DefaultCatalogue&) = delete;
    static void clear() { await(serviceClient()->from(u"default_treatment"_qs).remove().gte(u"id"_qs, 0).execute()); }
};

}  // namespace halvex::test
