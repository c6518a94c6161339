/*
 * Checks each Android permission before requesting it, so one already granted is not requested
 * again.
 */
#include "shell/runtime_permissions.h"

namespace lbar::shell {

void request_missing_permissions(DeviceSensors& device) {
    for (const char* permission : {"android.permission.ACCESS_FINE_LOCATION", "android.permission.CAMERA"})
        if (!device.has_permission(permission)) device.request_permission(permission);
}

}  // namespace lbar::shell
