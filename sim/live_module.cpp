#include "sim/live_module.h"

#include <functional>
#include <future>
#include <system_error>
#include <thread>

#include "geo/stop_screen.h"
#include "module.h"
#include "platform/app_data.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/host_bridge.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/registry.h"
#include "platform/render/render_components.h"
#include "platform/settings_store.h"
#include "sim/checked_content.h"
#include "sim/checks.h"
#include "sim/device_player.h"
#include "sim/input_record.h"
#include "sim/probes.h"

namespace lbar::sim {

namespace fs = std::filesystem;

namespace {

// The cameras the scenario gives the phone, with their pictures loaded (a test
// pattern where there is none). Throws ScenarioError for a picture that cannot be read.
std::vector<CameraDevice> make_cameras(const Scenario& s) {
    std::vector<CameraDevice> out;
    for (const auto& c : s.device.cameras) {
        CameraDevice d;
        d.name = c.name;
        d.is_front_facing = c.front;
        d.rotation_angle = c.rotation;
        d.vertically_mirrored = c.mirrored;
        std::optional<Texture> picture;
        if (c.picture) {
            std::string why;
            picture = load_png_file(*c.picture, &why);
            if (!picture)
                throw ScenarioError(c.picture->string() + ": the picture of camera \"" + c.name +
                                    "\" cannot be used: " + why);
        }
        // A picture of up to 16384 a side decodes; a camera delivers less.
        if (!c.size && picture && (picture->width() > kMaxCameraSide || picture->height() > kMaxCameraSide))
            throw ScenarioError(c.picture->string() + ": the picture of camera \"" + c.name + "\" is " +
                                std::to_string(picture->width()) + " x " + std::to_string(picture->height()) +
                                ", more than a camera's " + std::to_string(kMaxCameraSide) +
                                " pixels a side: give the camera a \"size\" to scale it to");
        const auto size = c.size.value_or(picture ? std::array<int, 2>{picture->width(), picture->height()}
                                                  : std::array<int, 2>{1280, 720});
        d.width = size[0];
        d.height = size[1];
        if (!picture) {
            // Made at the camera's size when something first looks at it.
            d.picture = CameraPicture::test_pattern(d.width, d.height);
            out.push_back(std::move(d));
            continue;
        }
        if (picture->width() != d.width || picture->height() != d.height) {
            // The camera delivers its own size: the picture is scaled to it.
            Texture scaled(d.width, d.height, picture->format());
            for (int y = 0; y < d.height; ++y)
                for (int x = 0; x < d.width; ++x)
                    scaled.set_pixel(x, y, picture->get_pixel(x * picture->width() / d.width,
                                                              y * picture->height() / d.height));
            picture = std::move(scaled);
        }
        d.picture = std::make_shared<const Texture>(std::move(*picture));
        out.push_back(std::move(d));
    }
    return out;
}

void seed_settings(SettingsStore& store, const Scenario& s) {
    for (const auto& [key, entry] : s.settings) {
        if (store.has(key)) continue;  // the store's own value wins: it survived a restart
        std::visit(
            [&, k = key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int64_t>)
                    store.set_int(k, v);
                else if constexpr (std::is_same_v<T, float>)
                    store.set_float(k, v);
                else
                    store.set_text(k, v);
            },
            entry);
    }
}

std::shared_ptr<const Content> open_content(const LiveModuleOptions& options) {
    // Shares the checked content's life.
    if (options.content) return {options.content, &options.content->content()};
    try {
        return std::make_shared<const Content>(options.content_dir);
    } catch (const ContentError& e) {
        throw ScenarioError(e.what());
    }
}

std::unique_ptr<SettingsStore> open_settings(const fs::path& data_dir) {
    try {
        auto store = std::make_unique<SettingsStore>(data_dir / "settings.db");
        // The run's last checkpoint then waits only on the disk.
        store->ready_checkpoint();
        return store;
    } catch (const SettingsError& e) {
        throw ScenarioError(e.what());
    }
}

}  // namespace

// Made first and gone last: everything else uses them.
struct LiveModule::Stores {
    // `meanwhile` is done with the content while the settings store opens.
    Stores(const LiveModuleOptions& options, const std::function<void(const Content&)>& meanwhile)
        : content(open_content(options)) {
        // The settings store opens while the content's files are listed, parsed and
        // checked. Without a thread, one after the other.
        std::future<std::unique_ptr<SettingsStore>> opening;
        try {
            opening = std::async(std::launch::async, open_settings, options.data_dir);
        } catch (const std::system_error&) {
        }
        // Content checked before is parsed already.
        if (!options.content) {
            try {
                content->start_preload();
            } catch (const ContentError& e) {
                throw ScenarioError(e.what());
            }
        }
        meanwhile(*content);
        settings = opening.valid() ? opening.get() : open_settings(options.data_dir);
    }
    ~Stores() {
        // The store's last checkpoint waits on the disk, and the release of the parsed
        // content on memory: they go side by side. Without a thread, one after the other.
        try {
            const std::jthread closing([this] { settings.reset(); });
            content.reset();
        } catch (const std::system_error&) {
        }
    }
    Stores(const Stores&) = delete;
    Stores& operator=(const Stores&) = delete;

    std::shared_ptr<const Content> content;
    std::unique_ptr<SettingsStore> settings;
};

// In the order they are made; they go in the reverse order.
struct LiveModule::Parts {
    Parts(const Scenario& setup, const LiveModuleOptions& options, Stores& stores)
        : content(*stores.content),
          settings(*stores.settings),
          app_data(options.data_dir),
          engine(EngineServices{log, content, settings, app_data, host, location, device},
                 engine_options(setup, options)) {}

    static EngineOptions engine_options(const Scenario& setup, const LiveModuleOptions& options) {
        EngineOptions eo;
        eo.seed = options.seed.value_or(setup.seed);
        eo.target_frame_rate = setup.fps;
        return eo;
    }

    const Content& content;
    Log log;
    HostBridge host;
    SimulatedLocationProvider location;
    SimulatedDeviceSensors device;
    SettingsStore& settings;
    AppDataFolder app_data;
    Engine engine;
    std::optional<Recorder> rec;        // once the inputs are known to be good
    std::optional<DevicePlayer> player;
    std::optional<ModuleSession> session;  // from the first frame on
    std::string start_scene;
    bool render_next = false;
};

LiveModule::LiveModule(const Scenario& setup, const LiveModuleOptions& options) {
    // The module's types are registered and the content is checked while the settings
    // store opens. The store's own failure is told first, as it was found first.
    TypeRegistry types;
    std::vector<std::string> problems;
    std::vector<std::pair<std::string, Vec2>> image_sizes;
    stores_ = std::make_unique<Stores>(options, [&](const Content& content) {
        register_module_types(types);
        problems = options.content ? options.content->problems() : content_problems(content, types);
        for (auto& problem : scenario_content_problems(setup, content, content.root(), &image_sizes))
            problems.push_back(std::move(problem));
    });
    if (!problems.empty()) {
        std::string msg = "the content cannot be used:";
        for (const auto& problem : problems) msg += "\n  " + problem;
        throw ScenarioError(msg);
    }
    parts_ = std::make_unique<Parts>(setup, options, *stores_);
    Parts& p = *parts_;
    p.engine.types() = std::move(types);
    p.start_scene = setup.start_scene;
    const DeviceSetup& dev = setup.device;
    p.device.set_culture(Culture::from_name(dev.locale));
    p.device.set_info(DeviceInfo{dev.model, dev.platform == "iphone" ? "IPhonePlayer" : "Android"});
    p.device.set_camera_devices(make_cameras(setup));
    for (const auto& [name, reply] : dev.permissions) p.device.permissions().set_reply(name, reply);
    p.device.simulated_ar().configure(dev.ar);
    Screen& screen = p.device.screen();
    screen.width = dev.screen[0];
    screen.height = dev.screen[1];
    const auto safe = dev.safe_area.value_or(
        std::array<float, 4>{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)});
    screen.safe_x = safe[0];
    screen.safe_y = safe[1];
    screen.safe_width = safe[2];
    screen.safe_height = safe[3];

    if (!image_sizes.empty()) p.device.simulated_ar().set_image_sizes(std::move(image_sizes));

    Recorder& rec = options.out_dir ? p.rec.emplace(*options.out_dir) : p.rec.emplace();
    rec.set_listeners(options.listeners);
    // The first fix is an input too: the path of the walk starts there.
    std::optional<LatLon> start;
    if (dev.location) start = LatLon{(*dev.location)[0], (*dev.location)[1]};
    p.player.emplace(p.engine, rec, p.location, p.device, start, dev.gps, options.seed.value_or(setup.seed));
    p.log.set_sink([&rec](LogLevel level, std::string_view text) { rec.log(log_level_name(level), text); });
    if (!Culture::find(dev.locale))
        p.log.warning("unknown locale \"" + dev.locale + "\": numbers are read and written in the invariant culture");
    p.host.set_outbound_sink([&rec](std::string_view m) { rec.host_message(m); });
    p.device.set_share_sink([&rec](const ShareRequest& r) { rec.share(r.title, r.text, r.file); });
    p.device.set_media_sinks([&rec](const SoundPlay& s) { rec.sound(s.clip, s.object, s.pitch, s.volume); },
                             [&rec](const EffectPlay& e) { rec.effect(e.name, e.object); });
    p.device.permissions().set_answer_sink(
        [&rec](const std::string& name, bool granted) { rec.permission(name, granted); });
    p.engine.set_app_event_sink([&rec](std::string_view what) { rec.app_event(what); });
    p.app_data.set_write_listener(
        [&rec](std::string_view name, const fs::path& path, std::span<const std::uint8_t> bytes) {
            const bool png =
                bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
            rec.file_written(name, path, bytes.size(), png);
        });
    p.engine.set_scene_listener([this, &p, &rec, until = setup.until_scene](const std::string& name) {
        if (name == geo::kStopScene) {
            // The key of the reason that stopped it holds 0; a stop for the time clears the
            // location's.
            const bool location = p.settings.get_int(geo::kStoppedLocationKey) == std::optional<std::int64_t>(0);
            const auto& seen = rec.scenes();
            rec.stop(location ? "location" : "time", seen.empty() ? std::string() : seen.back());
        }
        rec.scene(name);
        if (until && name == *until) until_reached_ = true;
    });
    p.engine.set_input_hook([&p] {
        // The device's answers and AR states due by this frame, then the inputs.
        p.device.advance_frame(p.engine.time().frame_count);
        p.player->apply_due();
        if (p.render_next) p.engine.request_render();
    });
    seed_settings(p.settings, setup);
}

LiveModule::~LiveModule() {
    // The store's syncs go on while the module shuts down.
    if (parts_) parts_->settings.start_checkpoint();
    // The module and its recorder go before the stores they use.
    parts_.reset();
}

void LiveModule::start() {
    Parts& p = *parts_;
    if (p.session) return;
    p.session.emplace(p.engine);
    p.rec->set_clock(0, 0);
    p.engine.activate_scene_now(p.start_scene);
}

void LiveModule::add(ScenarioEvent ev) { parts_->player->add(std::move(ev)); }

void LiveModule::probe(const std::string& target, std::size_t event_index) {
    std::string why;
    Recorder& rec = *parts_->rec;
    rec.set_clock(frame(), time());
    if (auto v = take_probe(parts_->engine, parts_->device, parts_->location, target, why))
        rec.probe(target, std::move(*v));
    else
        rec.error("event " + std::to_string(event_index) + ": " + why);
}

std::optional<Value> LiveModule::probe_value(const std::string& target, std::string& why) {
    return take_probe(parts_->engine, parts_->device, parts_->location, target, why);
}

void LiveModule::step(bool render) {
    Parts& p = *parts_;
    start();
    p.rec->set_clock(p.engine.time().frame_count, p.engine.time().unscaled_time);
    p.render_next = render;
    p.engine.step();
    p.render_next = false;
}

Engine& LiveModule::engine() { return parts_->engine; }
const Engine& LiveModule::engine() const { return parts_->engine; }
SettingsStore& LiveModule::settings() { return parts_->settings; }
SimulatedDeviceSensors& LiveModule::device() { return parts_->device; }
Recorder& LiveModule::recorder() { return *parts_->rec; }
double LiveModule::time() const { return parts_->engine.time().unscaled_time; }
long long LiveModule::frame() const { return parts_->engine.time().frame_count; }
bool LiveModule::all_applied() const { return parts_->player->all_applied(); }

}  // namespace lbar::sim
