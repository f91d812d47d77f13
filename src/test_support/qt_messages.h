#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

// Whether a message is one of the QML engine's complaints: a warning from a QML category, or a line
// that reads like one (what a program prints on standard error carries no category).
inline bool is_qml_warning(std::string_view text, const char* category = nullptr) {
    if (category != nullptr &&
        (std::strncmp(category, "qml", 3) == 0 || std::strncmp(category, "js", 2) == 0 ||
         std::strncmp(category, "qt.qml", 6) == 0)) {
        return true;
    }
    constexpr std::string_view kMarks[] = {"Component is not ready", "TypeError",   "ReferenceError",
                                           "Binding loop",           "Polish loop", "Unable to assign",
                                           "QQmlComponent",          ".qml:"};
    return std::ranges::any_of(kMarks, [&](std::string_view mark) { return text.find(mark) != text.npos; });
}

// The QML warnings of the running test: each one fails it, unless the test named it beforehand with
// expect_qml_warning. Installed by the test mains; the expectations last one test.
class QmlWarningGuard : public ::testing::EmptyTestEventListener {
public:
    // Lets the running test print warnings that contain `part`.
    static void expect(std::string part) {
        const std::lock_guard lock(mutex());
        state().expected.push_back(std::move(part));
    }
    // A message as Qt reports it; false when it was not a QML warning.
    static bool check(QtMsgType type, const char* category, const QString& text) {
        if (type == QtDebugMsg || type == QtInfoMsg) return false;
        const std::string line = text.toStdString();
        if (!is_qml_warning(line, category)) return false;
        note(line);
        return true;
    }
    // One line of a program's standard error or another QML warning seen outside Qt's handler.
    static void note(const std::string& line) {
        const std::lock_guard lock(mutex());
        auto& s = state();
        const bool expected = std::ranges::any_of(
            s.expected, [&](const std::string& part) { return line.find(part) != line.npos; });
        if (!expected) s.unexpected.push_back(line);
    }
    // Hands Qt's messages to the guard, and on to standard error as before.
    static void install() {
        previous() = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                check(type, context.category, text);
                if (previous() != nullptr) previous()(type, context, text);
            });
    }

    void OnTestStart(const ::testing::TestInfo&) override {
        const std::lock_guard lock(mutex());
        state() = {};
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::vector<std::string> unexpected;
        {
            const std::lock_guard lock(mutex());
            unexpected = std::exchange(state().unexpected, {});
            state().expected.clear();
        }
        for (const std::string& line : unexpected) ADD_FAILURE() << "a QML warning: " << line;
    }

private:
    struct State {
        std::vector<std::string> expected;
        std::vector<std::string> unexpected;
    };
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static State& state() {
        static State shared;
        return shared;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler shared = nullptr;
        return shared;
    }
};

// Names a QML warning the running test means to cause (a part of its text), so that it does not fail it.
inline void expect_qml_warning(std::string part) {
    QmlWarningGuard::expect(std::move(part));
}

// While it lives, every Qt warning and error (QML's included) is kept here instead of going to standard
// error. One at a time. QML warnings still count for the guard.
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
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtDebugMsg || type == QtInfoMsg) return;
        QmlWarningGuard::check(type, context.category, text);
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
