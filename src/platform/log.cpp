/*
 * Turns a log level into its lowercase name, falling back to "info" for unlisted values.
 */
#include "platform/log.h"

namespace lbar {

const char* log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

}  // namespace lbar
