#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"

namespace feature_account {

// One stored login as the credential store holds it.
struct StoredEntry {
    std::string user;
    std::string secret;  // bytes; secret: never logged or shown
    bool operator==(const StoredEntry&) const = default;
};

// The system credential store, one entry per target. Each operation starts at once and reports on the
// main thread, never from inside the call.
class Keychain {
public:
    using ReadDone = std::function<void(base::Result<std::optional<StoredEntry>>)>;
    using Done = std::function<void(base::Result<void>)>;

    virtual ~Keychain() = default;
    // Nothing when the store has no entry for `target`.
    virtual void read(const std::string& target, ReadDone done) = 0;
    // The same read, reported on whichever thread has the answer, maybe within the call: for a start
    // that goes on without waiting for the main thread.
    virtual void read_anywhere(const std::string& target, ReadDone done) = 0;
    // Replaces any entry for `target`.
    virtual void write(const std::string& target, const std::string& user, const std::string& secret,
                       Done done) = 0;
    virtual void remove(const std::string& target, Done done) = 0;
};

// The Secret Service through QtKeychain: the target as its service, the user as its key, the secret as
// binary data, never a file in the clear when the service is missing.
std::shared_ptr<Keychain> system_keychain();

}  // namespace feature_account
