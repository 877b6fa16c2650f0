#pragma once

// The toasts as the overlay gets them, each with its context: the page that told it, or none when the shell
// tells it (the page was gone). Put under a real ToastServiceImpl.
#include "data/services/toast/toast_overlay.h"

#include <QObject>
#include <QString>

#include <ostream>
#include <vector>

namespace halvex::test {

struct ToldToast {
    QObject* context = nullptr;
    ToastRole role = ToastRole::Info;
    QString title;
    friend bool operator==(const ToldToast&, const ToldToast&) = default;
    friend void PrintTo(const ToldToast& t, std::ostream* os) {
        *os << (t.context ? "page" : "shell") << ' ' << toastRoleName(t.role).toStdString() << ": \""
            << t.title.toStdString() << '"';
    }
};

struct ToldWhere final : ToastOverlay {
    std::vector<ToldToast> told;
    int show(QObject* context, ToastRequest r) override {
        told.push_back({context, r.role, r.title});
        return int(told.size());
    }
    void dismiss(int) override {}
};

}  // namespace halvex::test
