/*
 * Lets tests drive connectivity by hand: values pushed in come out of the observed stream, while
 * init calls and lifecycle changes are recorded for assertions.
 */
#pragma once

#include "data/services/connectivity/connectivity_service.h"

#include <stdexcept>

namespace halvex {

// A connectivity service whose state tests set: setOnline emits the value.
class FakeConnectivityService : public ConnectivityService {
public:
    void init() override {
        // A repeated init throws, so a double start-up shows in the test.
        if (initialised) throw std::logic_error("ConnectivityService.init was called twice");
        initialised = true;
    }
    Stream<bool> observeConnectivity() const override { return m_stream; }
    void didChangeAppLifecycleState(AppLifecycleState state) override { lifecycleStates.push_back(state); }

    void setOnline(bool online) { m_stream.add(online); }

    bool initialised = false;
    std::vector<AppLifecycleState> lifecycleStates;

private:
    Stream<bool> m_stream;
};

}  // namespace halvex
