#pragma once

#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

namespace test_support {

// While it lives, every Qt warning and error (QML's included) is kept here instead of going to standard
// error. One at a time.
class QtMessages {
public:
    QtMessages() { previous_ = qInstallMessageHandler(&QtMessages::keep); }
    ~QtMessages() {
        qInstallMessageHandler(previous_);
        const std::lock_guard lock(mutex());
        kept().clear();
    }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    [[nodiscard]] std::vector<std::string> warnings() const {
        const std::lock_guard lock(mutex());
        return kept();
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtDebugMsg || type == QtInfoMsg) return;
        const std::lock_guard lock(mutex());
        kept().push_back(text.toStdString());
    }
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static std::vector<std::string>& kept() {
        static std::vector<std::string> shared;
        return shared;
    }

    QtMessageHandler previous_ = nullptr;
};

}  // namespace test_support
