/*
 * Gives update phases and the reasons against self-updating fixed texts equal to their enumerator
 * names. The views point to string literals, so they stay valid for the whole run. Neither switch
 * has a default label, which lets compilers warn about an enumerator without a case.
 */
#include "platform/updates/release.h"

namespace platform::updates {

std::string_view debug_text(UpdatePhase phase) {
    switch (phase) {
        case UpdatePhase::Check:
            return "Check";
        case UpdatePhase::Download:
            return "Download";
        case UpdatePhase::Signature:
            return "Signature";
        case UpdatePhase::Install:
            return "Install";
    }
    // Reached only by a value that no case names.
    return "Check";
}

std::string_view display_text(NoSelfUpdate reason) {
    switch (reason) {
        case NoSelfUpdate::NotAnAppImage:
            return "NotAnAppImage";
        case NoSelfUpdate::NotABundle:
            return "NotABundle";
        case NoSelfUpdate::Translocated:
            return "Translocated";
        case NoSelfUpdate::NotWritable:
            return "NotWritable";
        case NoSelfUpdate::NotInstalled:
            return "NotInstalled";
        case NoSelfUpdate::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

}  // namespace platform::updates
