#pragma once

#include "app/shell/toast_list.h"

namespace app {

// The operating system's notifications through the desktop's notifications service. A failure is only
// logged: a toast delivered to both places is in the window already, and one for the system alone (the
// test notification) must not claim in the window that notifications work.
class DesktopNotifier final : public shell::SystemNotifier {
public:
    void notify(const std::optional<QString>& title, const QString& message) override;
};

}  // namespace app
