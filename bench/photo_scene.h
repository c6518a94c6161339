#pragma once
// The photo scene ("A00VisitorCentreImageOverlay") on a 1080 x 2340 screen, with the
// back camera's test pattern fitted, ready to be rendered: for the frame benchmarks.
#include "bench_world.h"
#include "platform/camera_device.h"
#include "platform/engine.h"
#include "sim/runner.h"

namespace lbar::bench {

struct PhotoScene {
    BenchWorld world{sim::builtin_content_dir()};
    Engine* engine = nullptr;

    PhotoScene() {
        CameraDevice back{"Back Camera", false, 1280, 720, 90, false, nullptr};
        back.picture = std::make_shared<const Texture>(camera_test_pattern(1280, 720));
        world.device.set_camera_devices({back});
        engine = &world.start(true);
        engine->activate_scene_now("A00VisitorCentreImageOverlay");
        for (int i = 0; i < 10; ++i) engine->step();  // the camera feed delivers and is fitted
    }
};

}  // namespace lbar::bench
