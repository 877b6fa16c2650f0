#pragma once

#include "core/debug_log.h"
#include "core/stream.h"
#include "core/stream_ops.h"
#include "core/timer_source.h"
#include "core/type_name.h"
#include "data/services/crash_report/crash_reporter.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace halvex {

// Builds the joined read models of the screens from local streams: a primary stream, related streams
// and an asynchronous combiner. The result is emitted whenever an input changes, at most once per
// throttle window (trailing edge), one combination at a time; a failing combination is logged, reported
// and skipped, and the stream goes on. Stateless apart from the process-wide combineDebounce.
class UniversalDetailsService {
public:
    using Duration = TimerSource::Duration;
    static constexpr Duration kDefaultCombineDebounce{150};
    static constexpr Duration kSingleWindow{16};

    explicit UniversalDetailsService(CrashReporter& reporter, TimerSource& timers = TimerSource::system())
        : m_reporter(&reporter), m_timers(&timers) {}

    // The throttle window of observeList, read when a window opens; 150 ms unless a load changed it. A
    // shorter one also closes the windows already open within it, so that a change a window opened
    // before holds nobody longer.
    static Duration combineDebounce();
    static void setCombineDebounce(Duration window);
    // The shorter windows set, as they are set.
    static Stream<Duration> combineDebounceShortenings();

    // combiner(const std::vector<P>& primary, const Rel&... related) -> QCoro::Task<std::vector<R>>.
    // Emits nothing until every input has emitted once.
    template <typename P, typename... Rel, typename Combiner>
    auto observeList(Stream<std::vector<P>> primary, std::tuple<Stream<Rel>...> related, Combiner combiner) const {
        using Result = typename stream_ops_detail::TaskValue<
            std::invoke_result_t<Combiner&, const std::vector<P>&, const Rel&...>>::type;
        using R = typename Result::value_type;
        static_assert(std::is_same_v<Result, std::vector<R>>, "the combiner of observeList yields a list");
        return pipeline<Result>(
            std::move(primary), std::move(related), std::move(combiner), [] { return combineDebounce(); },
            [](const QString& r, const QString& p) {
                return u"📦 Combining streams to build list of '"_qs + r + u"' from primary '"_qs + p + u"'."_qs;
            },
            [](const QString& r, const Result& result) {
                return u"✅ Successfully combined list of "_qs + QString::number(result.size()) + u" '"_qs + r +
                       u"' items."_qs;
            },
            [](const QString& r, const QString& error) {
                return u"❌ Kombinierer fuer Liste '"_qs + r + u"' fehlgeschlagen: "_qs + error;
            },
            typeName<R>(), typeName<P>());
    }

    // combiner(const std::optional<P>& primary, const Rel&... related) -> QCoro::Task<std::optional<R>>.
    // A result of none is emitted (the record is missing or deleted); only failed combinations are not.
    template <typename P, typename... Rel, typename Combiner>
    auto observeSingle(Stream<std::optional<P>> primary, std::tuple<Stream<Rel>...> related, Combiner combiner) const {
        using Result = typename stream_ops_detail::TaskValue<
            std::invoke_result_t<Combiner&, const std::optional<P>&, const Rel&...>>::type;
        using R = typename Result::value_type;
        static_assert(std::is_same_v<Result, std::optional<R>>, "the combiner of observeSingle yields one or none");
        return pipeline<Result>(
            std::move(primary), std::move(related), std::move(combiner), [] { return kSingleWindow; },
            [](const QString& r, const QString& p) {
                return u"📦 Combining streams to build single item of '"_qs + r + u"' from primary '"_qs + p + u"'."_qs;
            },
            [](const QString& r, const Result& result) {
                return result ? u"✅ Successfully combined single '"_qs + r + u"' item."_qs
                              : u"✅ Successfully combined streams, resulting in a null '"_qs + r + u"' item."_qs;
            },
            [](const QString& r, const QString& error) {
                return u"❌ Kombinierer fuer '"_qs + r + u"' fehlgeschlagen: "_qs + error;
            },
            typeName<R>(), typeName<P>());
    }

private:
    // Stands for a failed combination on its way to the filter that removes it.
    struct CombinerFailed {};

    // Fire-and-forget; a failure of reporting is ignored.
    static void reportCombinerFailure(CrashReporter* reporter, const QString& resultType, std::exception_ptr error);

    template <typename Result, typename Primary, typename... Rel, typename Combiner, typename Window,
              typename StartLine, typename DoneLine, typename FailLine>
    Stream<Result> pipeline(Stream<Primary> primary, std::tuple<Stream<Rel>...> related, Combiner combiner,
                            Window window, StartLine startLine, DoneLine doneLine, FailLine failLine,
                            QString resultName, QString primaryName) const {
        // The inputs travel shared through the window and the queue: each value is held once.
        using Values = std::tuple<std::shared_ptr<const Primary>, std::shared_ptr<const Rel>...>;
        using Outcome = std::variant<CombinerFailed, std::shared_ptr<const Result>>;
        auto combined = std::apply([&](auto&... rel) { return combineLatestShared(std::move(primary), rel...); }, related);
        auto throttled = throttleTrailing<Values>(std::move(combined), window, *m_timers, combineDebounceShortenings());
        CrashReporter* reporter = m_reporter;
        auto combine = [combiner, startLine, doneLine, failLine, resultName, primaryName,
                        reporter](const Values& values) -> QCoro::Task<Outcome> {
            debugLog(startLine(resultName, primaryName));
            QString error;
            std::exception_ptr failure;
            try {
                Result result = co_await std::apply([&](const auto&... v) { return combiner(*v...); }, values);
                debugLog(doneLine(resultName, result));
                co_return Outcome(std::in_place_index<1>, std::make_shared<const Result>(std::move(result)));
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
                failure = std::current_exception();
            } catch (...) {
                error = u"unknown error"_qs;
                failure = std::current_exception();
            }
            debugLog(failLine(resultName, error));
            reportCombinerFailure(reporter, resultName, failure);
            co_return Outcome(std::in_place_index<0>);
        };
        auto outcomes = asyncMapSequential(std::move(throttled), std::move(combine));
        return filterShared(std::move(outcomes), [](const Outcome& o) -> std::shared_ptr<const Result> {
            if (const auto* r = std::get_if<1>(&o)) return *r;
            return nullptr;
        });
    }

    CrashReporter* m_reporter;
    TimerSource* m_timers;
};

}  // namespace halvex
