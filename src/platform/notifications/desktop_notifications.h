#pragma once

#include <QString>
#include <functional>

#include "base/error.h"

namespace platform::notifications {

// One notification for the session's desktop notifications service. `done`
// runs on the calling thread once the service answered or failed to; the call
// never blocks. The body is sent as the plain text it is, escaped for
// servers that read body markup.
void notify(const QString& app_name, const QString& title, const QString& body,
            std::function<void(base::Result<void>)> done);

}  // namespace platform::notifications
