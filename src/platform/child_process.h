#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace platform {

struct ChildOptions {
    // A bare name is looked for on PATH, as a shell would.
    bool search_path = false;
    // A session of its own, so it outlives this program and its terminal's hang-up.
    bool own_session = false;
};

// Starts `program` with `arguments` after its name, each one argument as it is (no shell reads them), in
// this process's environment with no signal blocked. It gets /dev/null for its standard streams and none
// of this process's other descriptors, whatever a library opened without close-on-exec: a copy of our
// output pipe or socket would keep it open for whoever reads it. The caller reaps the process.
base::Result<pid_t> start_child(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments, ChildOptions options = {});

// Waits for `pid` on a thread of its own, so the child never stays behind as a zombie.
void reap_when_it_ends(pid_t pid);

}  // namespace platform
