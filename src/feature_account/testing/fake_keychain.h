#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "feature_account/keychain.h"
#include "framework/main_thread.h"

namespace feature_account::testing {

// A credential store in memory that reports on the next main-thread pass and fails on demand; its
// answer to `read_anywhere` can be held until the test gives it.
class FakeKeychain final : public Keychain {
public:
    void read(const std::string& target, ReadDone done) override {
        framework::post_to_main(
            [done = std::move(done), result = answer(target)]() mutable { done(std::move(result)); });
    }
    void read_anywhere(const std::string& target, ReadDone done) override {
        if (!hold_reads) {
            done(answer(target));
            return;
        }
        held_reads.push_back([this, target, done = std::move(done)] { done(answer(target)); });
    }
    // Gives the reads held so far their answer, as the store has it now, on the calling thread.
    void answer_held_reads() {
        for (auto& read : std::exchange(held_reads, {})) read();
    }
    void write(const std::string& target, const std::string& user, const std::string& secret,
               Done done) override {
        operations.push_back("write " + secret);
        if (!fail_writes) entries[target] = StoredEntry{user, secret};
        finish(std::move(done));
    }
    void remove(const std::string& target, Done done) override {
        operations.push_back("delete");
        if (!fail_writes) entries.erase(target);
        finish(std::move(done));
    }

    std::map<std::string, StoredEntry> entries;  // by target
    std::vector<std::string> operations;         // "write <secret>" or "delete", in call order
    int reads = 0;
    bool fail_reads = false;
    bool fail_writes = false;
    bool hold_reads = false;  // read_anywhere answers only at answer_held_reads
    std::vector<std::function<void()>> held_reads;

private:
    base::Result<std::optional<StoredEntry>> answer(const std::string& target) {
        ++reads;
        if (fail_reads) return std::unexpected(base::Error("reading", base::Error("no secret service")));
        if (const auto found = entries.find(target); found != entries.end()) return found->second;
        return std::nullopt;
    }
    void finish(Done done) {
        base::Result<void> result;
        if (fail_writes)
            result = std::unexpected(base::Error("writing", base::Error("the keyring is locked")));
        framework::post_to_main([done = std::move(done), result]() mutable { done(result); });
    }
};

}  // namespace feature_account::testing
