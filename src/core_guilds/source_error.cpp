/*
 * Builds source errors through one factory per kind and turns them into log sentences. display()
 * puts the kind's fixed prefix before the stored text, except for the sign-in error, which has no
 * payload, and the microphone error, whose words come from its own code.
 */
#include "core_guilds/source_error.h"

#include <ostream>

namespace core_guilds {

std::string_view display(MicrophoneError error) {
    switch (error) {
        case MicrophoneError::NotAllowed:
            return "not allowed in this room";
        case MicrophoneError::DeviceFailed:
            return "the device failed";
    }
    // Reached only by a value outside the enumerators, such as a cast from 2; it reads as a device
    // failure.
    return "the device failed";
}

SourceError SourceError::unsupported(std::string what) {
    return {Kind::Unsupported, std::move(what)};
}
SourceError SourceError::unreachable(std::string text) {
    return {Kind::Unreachable, std::move(text)};
}
SourceError SourceError::not_found(std::string what) {
    return {Kind::NotFound, std::move(what)};
}
SourceError SourceError::not_signed_in() {
    // The microphone code keeps its NotAllowed default, so two of these errors compare equal.
    return {Kind::NotSignedIn, {}};
}
SourceError SourceError::refused(std::string text) {
    return {Kind::Refused, std::move(text)};
}
SourceError SourceError::too_soon(std::string text) {
    return {Kind::TooSoon, std::move(text)};
}
SourceError SourceError::outdated(std::string text) {
    return {Kind::Outdated, std::move(text)};
}
SourceError SourceError::microphone(MicrophoneError error) {
    return {Kind::Microphone, {}, error};
}

std::string SourceError::display() const {
    switch (kind_) {
        case Kind::Unsupported:
            return "the source does not support this: " + text_;
        case Kind::Unreachable:
            return "the source is unreachable: " + text_;
        case Kind::NotFound:
            return "not found: " + text_;
        case Kind::NotSignedIn:
            return "the person is not signed in";
        case Kind::Refused:
            return "the source refused this: " + text_;
        case Kind::TooSoon:
            return "too soon: " + text_;
        case Kind::Outdated:
            return "this version of the app is no longer supported: " + text_;
        case Kind::Microphone:
            // The namespace is needed: a plain display would find this member function, which
            // takes no argument, and hide the free one.
            return "the microphone could not open: " + std::string(core_guilds::display(microphone_));
    }
    return text_;
}

std::ostream& operator<<(std::ostream& out, const SourceError& error) {
    return out << error.display();
}

}  // namespace core_guilds
