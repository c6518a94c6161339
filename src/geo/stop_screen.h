#pragma once
// The screens around a geo-anchored experience: the intro's play button and the stop
// screen that tells the viewer why the experience ended and lets them start it again.
#include "platform/component.h"

namespace lbar::geo {

// Settings-store integers that record why the last experience stopped: 0 means that
// reason applied. Written by the geo-anchored object (location) and the viewing timer
// (time); read by the stop screen.
inline constexpr const char* kStoppedLocationKey = "stopped-ar-location";
inline constexpr const char* kStoppedTimeKey = "stopped-ar-time";
// 1: in debug mode the viewing limits do not stop the experience.
inline constexpr const char* kUnlockStoppedKey = "unlock-stopped";
inline constexpr const char* kStopScene = "StopLBARScene";
inline constexpr const char* kInitScene = "InitLBARScene";

inline constexpr const char* kLeftLocationMessage =
    "You have left the viewing location for this augmented reality feature.";
inline constexpr const char* kTimeEndedMessage = "This augmented reality feature has ended to conserve battery.";

class StoppedARScript : public Component {
public:
    bool locationIsValid = true;
    bool timeIsValid = true;
    ObjectRef message;
    ObjectRef replayButton;
    ObjectRef unlockButton;

    void start() override;
    void Replay();
    void Unlock();
};

class LBARIntro : public Component {
public:
    void Play();
};

}  // namespace lbar::geo
