#include "sim/runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>

#include "module.h"
#include "platform/app_data.h"
#include "platform/ar/reference_images.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/host_bridge.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/settings_store.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_system.h"
#include "sim/checks.h"
#include "sim/frame_writer.h"
#include "sim/input_record.h"
#include "sim/probes.h"
#include "sim/recorder.h"
#include "sim/run_outputs.h"
#include "sim/view_attitude.h"
#include "sim/track.h"

namespace lbar::sim {

namespace fs = std::filesystem;

fs::path builtin_content_dir() {
    std::error_code ec;
    const fs::path installed = LBAR_INSTALLED_CONTENT_DIR;
    const fs::path source = LBAR_CONTENT_DIR;
    if (fs::is_directory(source / "scenes", ec)) return source;
    return installed;
}

fs::path builtin_demo_scenario() { return builtin_content_dir() / "demo" / "scenario.json"; }

namespace {

// The simulated device and host: applies the scenario's events when they are due.
class DevicePlayer {
public:
    DevicePlayer(const Scenario& s, Engine& engine, Recorder& rec, SimulatedLocationProvider& location,
                 SimulatedDeviceSensors& device)
        : engine_(engine),
          rec_(rec),
          location_(location),
          device_(device),
          has_fix_(s.device.location.has_value()) {
        // The file's list need not be in time order; equal times keep the file's order.
        for (const auto& ev : s.events) due_order_.push_back(&ev);
        std::stable_sort(due_order_.begin(), due_order_.end(),
                         [](const ScenarioEvent* a, const ScenarioEvent* b) { return a->at < b->at; });
    }

    // Step 1 of a frame: touches age, then every event and track fix due by this
    // frame's start, in the order of their times.
    void apply_due() {
        auto& touches = device_.mutable_touches();
        const double now = engine_.time().unscaled_time;
        std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
        for (auto& t : touches) age_touch(t, now);
        std::erase_if(holds_, [&](const Hold& h) { return h.until <= now + 1e-9; });
        while (next_ < due_order_.size() && due_order_[next_]->at <= now + 1e-9) {
            const ScenarioEvent& ev = *due_order_[next_++];
            // A walk starts where the fixes before it left the phone.
            play_track(ev.at);
            apply(ev);
        }
        play_track(now);
    }

    bool all_applied() const { return next_ >= due_order_.size(); }

private:
    // A touch that stays down until `until`, sliding from `from` to `to`.
    struct Hold {
        int finger;
        double since;
        double until;
        Vec2 from;
        Vec2 to;
    };

    // A tap lifts in the frame after it began; a held touch stays, still or sliding,
    // and lifts in the first frame at or after its end.
    void age_touch(Touch& t, double now) {
        const auto h = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& x) { return x.finger == t.finger_id; });
        if (h == holds_.end() || h->until <= now + 1e-9) {
            t.phase = TouchPhase::Ended;
            if (h != holds_.end()) t.position = h->to;
            return;
        }
        const float k = static_cast<float>((now - h->since) / (h->until - h->since));
        const Vec2 p = h->from + (h->to - h->from) * k;
        t.phase = p == t.position ? TouchPhase::Stationary : TouchPhase::Moved;
        t.position = p;
    }

    void play_track(double time) {
        if (const auto fix = track_.take_due(time + 1e-9)) give_fix(fix->lat, fix->lon, track_source_);
    }

    void give_fix(double lat, double lon, const char* source) {
        rec_.input("fix", fix_input(lat, lon, source));
        location_.set_fix(lat, lon);
        has_fix_ = true;
    }

    void apply(const ScenarioEvent& ev) {
        using K = ScenarioEvent::Kind;
        if (auto in = input_of(ev)) rec_.input(in->first, std::move(in->second));
        switch (ev.kind) {
            case K::Host: {
                const auto& m = std::get<MessageEvent>(ev.payload);
                engine_.host().deliver(engine_, m.object, m.operation, m.text);
                break;
            }
            case K::Send: {
                const auto& m = std::get<MessageEvent>(ev.payload);
                // Like a script's call: active objects only, and a miss is the module's error.
                if (const auto found = engine_.find_by_path(m.object, false); found.object)
                    engine_.send_message(*found.object, m.operation, Value(m.text));
                else
                    engine_.log().error("SendMessage " + m.operation + ": " + found.missing);
                break;
            }
            case K::Control: {
                const auto& c = std::get<ControlEvent>(ev.payload);
                if (!engine_.host().deliver_control(c.word))
                    rec_.error("event " + std::to_string(ev.index) + ": control \"" + c.word +
                               "\": no control receiver in scene \"" + engine_.active_scene_name() + "\"");
                break;
            }
            case K::Location: {
                const auto& l = std::get<LocationEvent>(ev.payload);
                track_ = Track();
                give_fix(l.lat, l.lon, "location");
                break;
            }
            case K::Walk: {
                const auto& w = std::get<WalkEvent>(ev.payload);
                track_ = Track();
                if (!has_fix_) {
                    rec_.error(where(ev) + "walk: there is no fix to walk from (no device.location and no "
                                           "location, walk or gpx event before it)");
                    break;
                }
                track_ = Track::walk({location_.latitude(), location_.longitude()}, {w.lat, w.lon}, w.speed, ev.at);
                track_source_ = "walk";
                break;
            }
            case K::Gpx: {
                std::vector<TrackFix> fixes = std::get<GpxEvent>(ev.payload).fixes;
                for (auto& f : fixes) f.time += ev.at;
                track_ = Track(std::move(fixes));
                track_source_ = "gpx";
                break;
            }
            case K::Attitude: {
                const auto& a = std::get<AttitudeEvent>(ev.payload);
                set_attitude(Quat(a.xyzw[3], a.xyzw[0], a.xyzw[1], a.xyzw[2]), "attitude", std::nullopt);
                break;
            }
            case K::Look: {
                const auto& l = std::get<LookEvent>(ev.payload);
                set_attitude(attitude_for_view(l.yaw, l.pitch, current_declination()), "look", Vec2(l.yaw, l.pitch));
                break;
            }
            case K::Aim: {
                const auto& a = std::get<AimEvent>(ev.payload);
                std::string why;
                if (const auto view = view_towards(engine_, a.path, why))
                    set_attitude(attitude_for_view(view->x, view->y, current_declination()), "aim", *view);
                else
                    rec_.error(where(ev) + "aim \"" + a.path + "\": " + why);
                break;
            }
            case K::Tap: {
                // The UI takes the tap first; the game's touch list sees it too, marked.
                const auto& t = std::get<TapEvent>(ev.payload);
                const bool over_ui = tap(engine_, Vec2(t.x, t.y));
                if (!over_ui) send_tap_notice(engine_, Vec2(t.x, t.y));
                device_.mutable_touches().push_back(Touch{next_finger_++, Vec2(t.x, t.y), TouchPhase::Began, over_ui});
                break;
            }
            case K::Hold: {
                // The UI and the 3D scene take the press as they take a tap.
                const auto& h = std::get<HoldEvent>(ev.payload);
                const Vec2 at(h.x, h.y);
                const bool over_ui = tap(engine_, at);
                if (!over_ui) send_tap_notice(engine_, at);
                const int finger = next_finger_++;
                device_.mutable_touches().push_back(Touch{finger, at, TouchPhase::Began, over_ui});
                const double now = engine_.time().unscaled_time;
                holds_.push_back(Hold{finger, now, now + h.seconds, at, h.to.value_or(at)});
                break;
            }
            case K::Click: {
                const auto& c = std::get<ClickEvent>(ev.payload);
                const auto found = engine_.find_by_path(c.path, true);
                if (!found.object) {
                    rec_.error(where(ev) + "click \"" + c.path + "\": " + found.missing);
                    break;
                }
                const auto result = click(engine_, *found.object);
                if (result != ClickResult::Clicked)
                    rec_.error(where(ev) + "click \"" + c.path + "\": " + std::string(click_result_name(result)));
                break;
            }
            case K::Type: {
                const auto& t = std::get<TypeEvent>(ev.payload);
                const auto found = engine_.find_by_path(t.path, true);
                if (!found.object)
                    rec_.error(where(ev) + "type \"" + t.path + "\": " + found.missing);
                else if (!type_text(engine_, *found.object, t.text))
                    rec_.error(where(ev) + "type \"" + t.path + "\": no active, interactable text field there");
                break;
            }
            case K::Toggle: {
                const auto& t = std::get<ToggleEvent>(ev.payload);
                const auto found = engine_.find_by_path(t.path, true);
                if (!found.object)
                    rec_.error(where(ev) + "toggle \"" + t.path + "\": " + found.missing);
                else if (!set_toggle(engine_, *found.object, t.on))
                    rec_.error(where(ev) + "toggle \"" + t.path + "\": no active, interactable toggle there");
                break;
            }
            case K::Select: {
                const auto& t = std::get<SelectEvent>(ev.payload);
                const auto found = engine_.find_by_path(t.path, true);
                if (!found.object)
                    rec_.error(where(ev) + "select \"" + t.path + "\": " + found.missing);
                else if (!select_option(engine_, *found.object, t.index))
                    rec_.error(where(ev) + "select \"" + t.path + "\": no active, interactable choice list with option " +
                               std::to_string(t.index));
                break;
            }
            case K::App: engine_.set_app_paused(std::get<AppEvent>(ev.payload).background); break;
            case K::ArPlane: {
                const auto& e = std::get<ArPlaneEvent>(ev.payload);
                auto& ar = device_.simulated_ar();
                std::string why;
                if (e.op == ArPlaneEvent::Op::Add)
                    why = ar.add_plane(ArPlane{e.id, *e.center, *e.size, *e.normal, e.polygon, e.estimated});
                else if (e.op == ArPlaneEvent::Op::Update)
                    why = ar.update_plane(e.id, e.center, e.size, e.normal);
                else
                    why = ar.remove_plane(e.id);
                if (!why.empty()) rec_.error(where(ev) + "ar_plane: " + why);
                break;
            }
            case K::ArImage: {
                const auto& e = std::get<ArImageEvent>(ev.payload);
                auto& ar = device_.simulated_ar();
                if (e.remove) {
                    ar.hide_image(e.name);
                    break;
                }
                ArPose pose = image_poses_[e.name];
                if (e.position) pose.position = *e.position;
                if (e.rotation) pose.rotation = *e.rotation;
                image_poses_[e.name] = pose;
                ar.show_image(e.name, e.state, pose);
                break;
            }
            case K::Probe: {
                const auto& p = std::get<ProbeEvent>(ev.payload);
                std::string why;
                if (auto v = take_probe(engine_, device_, p.target, why))
                    rec_.probe(p.target, std::move(*v));
                else
                    rec_.error("event " + std::to_string(ev.index) + ": " + why);
                break;
            }
        }
    }

    void set_attitude(const Quat& q, const char* source, std::optional<Vec2> view) {
        rec_.input("attitude", attitude_input(q, source, view));
        device_.set_attitude(q);
    }

    static std::string where(const ScenarioEvent& ev) { return "event " + std::to_string(ev.index) + ": "; }

    Engine& engine_;
    Recorder& rec_;
    std::map<std::string, ArPose> image_poses_;  // where each image was last put
    SimulatedLocationProvider& location_;
    SimulatedDeviceSensors& device_;
    std::vector<const ScenarioEvent*> due_order_;  // by time
    std::size_t next_ = 0;
    int next_finger_ = 0;
    std::vector<Hold> holds_;
    Track track_;  // the walk or GPX replay in progress
    const char* track_source_ = "walk";
    bool has_fix_;
};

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

}  // namespace

RunSummary run_scenario(const Scenario& scenario, const RunOptions& options, std::ostream& progress) {
    // Everything that can be wrong with the inputs is found before the first frame.
    std::unique_ptr<Content> content;
    const fs::path content_dir = options.content_dir.value_or(builtin_content_dir());
    try {
        content = std::make_unique<Content>(content_dir);
    } catch (const ContentError& e) {
        throw ScenarioError(e.what());
    }
    // The check below reads every file: they are parsed while the phone is set up.
    content->start_preload();

    Log log;
    HostBridge host;
    SimulatedLocationProvider location;
    SimulatedDeviceSensors device;
    device.set_culture(Culture::from_name(scenario.device.locale));
    device.set_info(DeviceInfo{scenario.device.model,
                               scenario.device.platform == "iphone" ? "IPhonePlayer" : "Android"});
    device.set_camera_devices(make_cameras(scenario));
    for (const auto& [name, reply] : scenario.device.permissions) device.permissions().set_reply(name, reply);
    device.simulated_ar().configure(scenario.device.ar);
    Screen& screen = device.screen();
    screen.width = scenario.device.screen[0];
    screen.height = scenario.device.screen[1];
    const auto safe = scenario.device.safe_area.value_or(
        std::array<float, 4>{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)});
    screen.safe_x = safe[0];
    screen.safe_y = safe[1];
    screen.safe_width = safe[2];
    screen.safe_height = safe[3];
    if (scenario.device.location) location.set_fix((*scenario.device.location)[0], (*scenario.device.location)[1]);

    const fs::path data_dir = options.data_dir.value_or(options.out_dir / "appdata");
    std::unique_ptr<SettingsStore> settings;
    try {
        settings = std::make_unique<SettingsStore>(data_dir / "settings.db");
    } catch (const SettingsError& e) {
        throw ScenarioError(e.what());
    }
    AppDataFolder app_data(data_dir);

    EngineOptions eo;
    eo.seed = options.seed.value_or(scenario.seed);
    eo.target_frame_rate = scenario.fps;
    Engine engine(EngineServices{log, *content, *settings, app_data, host, location, device}, eo);
    register_module_types(engine.types());

    std::vector<std::pair<std::string, Vec2>> image_sizes;
    auto problems = pre_run_problems(scenario, *content, content_dir, engine.types(), &image_sizes);
    if (!image_sizes.empty()) device.simulated_ar().set_image_sizes(std::move(image_sizes));
    if (!problems.empty()) {
        std::string msg = "the content cannot be used:";
        for (const auto& p : problems) msg += "\n  " + p;
        throw ScenarioError(msg);
    }

    Recorder rec(options.out_dir);
    // The first fix is an input too: the path of the walk starts there.
    if (scenario.device.location)
        rec.input("fix", fix_input((*scenario.device.location)[0], (*scenario.device.location)[1], "device"));
    log.set_sink([&](LogLevel level, std::string_view text) { rec.log(log_level_name(level), text); });
    host.set_outbound_sink([&](std::string_view m) { rec.host_message(m); });
    device.set_share_sink([&](const ShareRequest& r) { rec.share(r.title, r.text, r.file); });
    device.set_media_sinks([&](const SoundPlay& s) { rec.sound(s.clip, s.object, s.pitch, s.volume); },
                           [&](const EffectPlay& e) { rec.effect(e.name, e.object); });
    device.permissions().set_answer_sink([&](const std::string& name, bool granted) { rec.permission(name, granted); });
    engine.set_app_event_sink([&](std::string_view what) { rec.app_event(what); });
    app_data.set_write_listener([&](std::string_view name, const fs::path& path, std::span<const std::uint8_t> bytes) {
        const bool png = bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
        rec.file_written(name, path, bytes.size(), png);
    });
    bool until_reached = false;
    engine.set_scene_listener([&](const std::string& name) {
        rec.scene(name);
        if (scenario.until_scene && name == *scenario.until_scene) until_reached = true;
    });

    seed_settings(*settings, scenario);
    ModuleSession session(engine);
    DevicePlayer player(scenario, engine, rec, location, device);
    const bool dump_frames = options.frames_dir.has_value();
    if (dump_frames) {
        std::error_code ec;
        fs::create_directories(*options.frames_dir, ec);
        if (ec) throw ScenarioError(options.frames_dir->string() + ": cannot be created: " + ec.message());
    }
    // Frames are encoded and written while the next ones are simulated and drawn.
    std::optional<FrameWriter> frame_writer;
    if (dump_frames) frame_writer.emplace();
    const int every = std::max(1, options.frames_every);
    engine.set_input_hook([&] {
        // The device's answers and AR states due by this frame, then the scenario's events.
        device.advance_frame(engine.time().frame_count);
        player.apply_due();
        if (dump_frames && engine.time().frame_count % every == 0) engine.request_render();
    });

    rec.set_clock(0, 0);
    engine.activate_scene_now(scenario.start_scene);

    const auto limit = scenario.time_limit();
    const auto wall_start = std::chrono::steady_clock::now();
    auto last_progress = wall_start;
    bool printed_progress = false;
    while (true) {
        const double now = engine.time().unscaled_time;
        if (limit && now + 1e-9 >= *limit) break;
        rec.set_clock(engine.time().frame_count, now);
        const long long frame = engine.time().frame_count;
        engine.step();
        if (frame_writer && engine.rendered_frame() == frame && frame % every == 0)
            frame_writer->write(*options.frames_dir / ("frame-" + std::to_string(frame) + ".png"), engine.screen_buffer());
        if (engine.quit_requested() || until_reached) break;
        if (!options.quiet) {
            // Progress is about the person waiting, so it alone reads the real clock.
            const auto wall = std::chrono::steady_clock::now();
            if (wall - last_progress >= std::chrono::seconds(1)) {
                last_progress = wall;
                printed_progress = true;
                progress << "\rlbar: frame " << engine.time().frame_count << ", " << engine.time().unscaled_time
                         << " s simulated, scene " << engine.active_scene_name() << std::flush;
            }
        }
    }
    if (printed_progress) progress << '\n';
    // Every frame file is complete before the run reports.
    if (frame_writer) frame_writer->finish();

    RunSummary summary;
    summary.frames = engine.time().frame_count;
    summary.time = engine.time().unscaled_time;
    summary.scene = engine.active_scene_name();
    summary.quit = engine.quit_requested();
    summary.module_errors = rec.error_count(RunError::Kind::Module);
    summary.scenario_errors = rec.error_count(RunError::Kind::Scenario);

    Value report = Value::object();
    report.set("frames", summary.frames);
    report.set("time", summary.time);
    report.set("scene", summary.scene);
    Value scenes = Value::array();
    for (const auto& s : rec.scenes()) scenes.push_back(s);
    report.set("scenes", std::move(scenes));
    Value msgs = Value::array();
    for (const auto& m : rec.host_messages()) msgs.push_back(m);
    report.set("host_messages", std::move(msgs));
    report.set("settings", settings_snapshot(*settings));
    Value errors = Value::array();
    for (const auto& e : rec.errors()) {
        Value entry = Value::object();
        entry.set("kind", e.kind == RunError::Kind::Module ? "module" : "scenario");
        entry.set("text", e.text);
        entry.set("count", e.count);
        entry.set("frame", e.frame);
        entry.set("time", e.time);
        errors.push_back(std::move(entry));
    }
    report.set("errors", std::move(errors));
    add_run_sections(report, rec, *settings);
    rec.flush();
    rec.write_report(std::move(report));
    return summary;
}

}  // namespace lbar::sim
