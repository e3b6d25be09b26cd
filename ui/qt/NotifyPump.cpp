#include "ui/qt/NotifyPump.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/NotifyWindow.h"

namespace nalvik {

TQtNotifyPump::TQtNotifyPump() : DispatchQueued(std::make_shared<std::atomic<bool>>(false)) {
    SetNotifyWakeHook([queued = DispatchQueued] {
        QCoreApplication* application = QCoreApplication::instance();
        // A dispatch already on its way will see this notification too.
        if (application == nullptr || queued->exchange(true)) return;
        QMetaObject::invokeMethod(
            application,
            [queued] {
                // Cleared first: a post during the dispatch queues the next one.
                queued->store(false);
                DispatchPostedNotifications();
            },
            Qt::QueuedConnection);
    });
}

TQtNotifyPump::~TQtNotifyPump() {
    SetNotifyWakeHook({});
}

}  // namespace nalvik
