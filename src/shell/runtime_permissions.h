#pragma once
// The runtime permissions the module's first screens ask for: the location (the AR
// camera follows the GPS) and the camera (the AR view and the photos).
#include "platform/device.h"

namespace lbar::shell {

// Asks for each of them that the user has not granted, location first, without
// waiting for the answers: a screen carries on either way and asks again the next
// time it starts.
void request_missing_permissions(DeviceSensors& device);

}  // namespace lbar::shell
