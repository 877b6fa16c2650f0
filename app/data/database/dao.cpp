#include "data/database/dao.h"

namespace halvex::db::detail {

QCoro::Task<void> runObserved(std::shared_ptr<DatabaseCore> core, BoxedQuery query, BoxedDelivery deliver,
                              std::shared_ptr<ObserveControl> ctl, QString table) {
    do {
        ctl->dirty = false;
        std::shared_ptr<void> result;
        try {
            result = co_await core->run(query);
        } catch (const std::exception& e) {
            debugLog(u"❌ Observing query on "_qs + table + u" failed: "_qs + QString::fromUtf8(e.what()));
        }
        if (!deliver(std::move(result))) break;
    } while (ctl->dirty);
    ctl->running = false;
}

}  // namespace halvex::db::detail
