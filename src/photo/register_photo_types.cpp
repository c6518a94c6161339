#include "photo/register_photo_types.h"

#include "photo/camera_feed.h"
#include "platform/ui/ui_codecs.h"

namespace lbar::photo {

namespace {

template <class T>
void feed_fields(TypeBuilder<T>& b) {
    auto device = [](CameraDeviceRecord T::*m) {
        return [m](const T& c) {
            Value v = Value::object();
            v.set("name", (c.*m).name);
            return v;
        };
    };
    auto texture = [](std::shared_ptr<CameraTexture> T::*m) {
        return [m](const T& c) {
            const auto& t = c.*m;
            if (!t) return Value();
            Value v = Value::object();
            v.set("deviceName", t->device_name());
            v.set("requestedWidth", t->requested_width());
            v.set("requestedHeight", t->requested_height());
            v.set("requestedFPS", t->requested_fps());
            v.set("width", t->width());
            v.set("height", t->height());
            v.set("isPlaying", t->is_playing());
            return v;
        };
    };
    b.field("image", &T::image)
        .computed("frontCameraDevice", device(&T::frontCameraDevice))
        .computed("backCameraDevice", device(&T::backCameraDevice))
        .computed("activeCameraDevice", device(&T::activeCameraDevice))
        .computed("frontCameraTexture", texture(&T::frontCameraTexture))
        .computed("backCameraTexture", texture(&T::backCameraTexture))
        .computed("activeCameraTexture", texture(&T::activeCameraTexture))
        .field("rotationVector", &T::rotationVector)
        .field("defaultRect", &T::defaultRect)
        .field("fixedRect", &T::fixedRect)
        .field("scaledToScreen", &T::scaledToScreen)
        .op("SwitchCamera", &T::SwitchCamera);
}

}  // namespace

void register_photo_types(TypeRegistry& types) {
    auto feed = types.add<ARVideoFeedController>("ARVideoFeedController");
    feed_fields(feed);
    auto af = types.add<ARVideoFeedControllerAF>("ARVideoFeedControllerAF");
    feed_fields(af);
    af.field("imageFitter", &ARVideoFeedControllerAF::imageFitter);
    auto grab = types.add<GrabCameraTexture>("GrabCameraTexture");
    feed_fields(grab);
    grab.field("imageFitter", &GrabCameraTexture::imageFitter);
}

}  // namespace lbar::photo
