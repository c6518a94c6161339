/*
 * Plays a scenario's events into the engine and the simulated phone. Each call of apply_due ages
 * the touches, then merges three sources in time order: the queued events, the running track and
 * the location receiver. Positions go through move_to, which sets the true place and offers it to
 * the receiver; only what the receiver gives back reaches the app, through deliver. Fixes and
 * attitudes are recorded just before they are set. An event that cannot be carried out is reported
 * as an error, and the play goes on.
 */
#include "sim/device_player.h"

#include <algorithm>

#include "platform/render/render_components.h"
#include "platform/ui/ui_system.h"
#include "sim/input_record.h"
#include "sim/probes.h"
#include "sim/view_attitude.h"

namespace lbar::sim {

namespace {

std::string where(const ScenarioEvent& ev) { return "event " + std::to_string(ev.index) + ": "; }

}  // namespace

// Without a start the receiver has no true place yet, and a walk before the first location is
// refused. The last call delivers what the receiver has due at time 0, after the start position is
// in place.
DevicePlayer::DevicePlayer(Engine& engine, Recorder& rec, SimulatedLocationProvider& location,
                           SimulatedDeviceSensors& device, std::optional<LatLon> start,
                           const std::optional<GpsSetup>& gps, std::uint64_t seed)
    : engine_(engine), rec_(rec), location_(location), device_(device), receiver_(gps, seed) {
    if (start) move_to(start->lat, start->lon, "device");
    play_receiver(0, true);
}

void DevicePlayer::add(ScenarioEvent ev) {
    // The queue must stay sorted by time. upper_bound puts a new event behind those of the same
    // time, so equal times keep the order of adding: with events at 1, 2 and 3, another at 2 goes
    // in just before the 3.
    const auto later = std::upper_bound(events_.begin(), events_.end(), ev.at,
                                        [](double at, const ScenarioEvent& e) { return at < e.at; });
    events_.insert(later, std::move(ev));
}

void DevicePlayer::apply_due() {
    auto& touches = device_.mutable_touches();
    const double now = engine_.time().unscaled_time;
    // Touches that ended in the last call have been seen for one frame and go now. Ageing comes
    // before the new events, so a touch begun below stays in its Began phase until the next call.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : touches) age_touch(t, now);
    // Holds are dropped only after the ageing, which needs their end point for the lift. The
    // tolerance is the one in age_touch, so a hold and its touch end in the same call.
    std::erase_if(holds_, [&](const Hold& h) { return h.until <= now + 1e-9; });
    // The tolerance keeps rounding from delaying an event by a frame: a clock that adds 0.1 ten
    // times stands at 0.9999999999999999, and an event at 1.0 is still due.
    while (!events_.empty() && events_.front().at <= now + 1e-9) {
        // Taken off the queue before it is applied, so the event stays valid if carrying it out
        // adds others.
        const ScenarioEvent ev = std::move(events_.front());
        events_.pop_front();
        // A walk starts where the fixes before it left the phone; the receiver's fix
        // of the same time sees what the event did.
        play_receiver(ev.at, false);
        play_track(ev.at);
        apply(ev);
    }
    // Picks up what the calls in the loop left: receiver fixes due at the very time of an event,
    // and everything between the last event and now.
    play_receiver(now, true);
}

void DevicePlayer::play_receiver(double time, bool inclusive) {
    // With an event and a receiver fix both at 5, the exclusive call stops before the fix, the
    // event is applied, and the inclusive call then delivers it. The loop ends only because acting
    // moves the next due time on.
    for (auto due = receiver_.next_due(); due && (inclusive ? *due <= time + 1e-9 : *due < time - 1e-9);
         due = receiver_.next_due()) {
        // The track is brought up to the moment of each act first, so the receiver works from
        // where the phone was then, not from where it is at the end of the frame.
        play_track(*due);
        deliver(receiver_.act());
    }
    play_track(time);
}

// A tap lifts in the frame after it began; a held touch stays, still or sliding,
// and lifts in the first frame at or after its end.
void DevicePlayer::age_touch(Touch& t, double now) {
    const auto h = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& x) { return x.finger == t.finger_id; });
    // A plain tap has no hold and so ends at its first ageing. A hold past its end is put on its
    // end point, since the last step of the slide may have stopped short of it.
    if (h == holds_.end() || h->until <= now + 1e-9) {
        t.phase = TouchPhase::Ended;
        if (h != holds_.end()) t.position = h->to;
        return;
    }
    // The return above keeps the divisor above zero, even for a hold of 0 seconds. A slide from x
    // 100 to x 300 over 2 seconds is at k = 0.25 after half a second, so x is 150. A still hold
    // has equal ends and stays Stationary.
    const float k = static_cast<float>((now - h->since) / (h->until - h->since));
    const Vec2 p = h->from + (h->to - h->from) * k;
    t.phase = p == t.position ? TouchPhase::Stationary : TouchPhase::Moved;
    t.position = p;
}

void DevicePlayer::play_track(double time) {
    if (const auto fix = track_.take_due(time + 1e-9)) move_to(fix->lat, fix->lon, track_source_);
}

void DevicePlayer::move_to(double lat, double lon, const char* source) {
    // Kept because the receiver may deliver a fix later, in play_receiver, and that fix is
    // recorded under the source of the last move.
    truth_source_ = source;
    location_.set_truth(lat, lon);
    deliver(receiver_.move_to(engine_.time().unscaled_time, {lat, lon}));
}

void DevicePlayer::deliver(const std::optional<GpsFix>& fix) {
    // No fix is a normal outcome: the true place has changed, but the app keeps the location it
    // had and nothing is recorded.
    if (!fix) return;
    rec_.input("fix", fix_input(*fix, truth_source_));
    location_.set_fix(fix->delivered.lat, fix->delivered.lon, fix->accuracy);
}

void DevicePlayer::apply(const ScenarioEvent& ev) {
    using K = ScenarioEvent::Kind;
    // Recorded before the event is carried out, so whatever its effects record comes after it. Not
    // every event yields an input here.
    if (auto in = input_of(ev)) rec_.input(in->first, std::move(in->second));
    // The kind and the payload must agree: std::get throws when the payload holds another event's
    // type.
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
            // Ends a running walk or GPX track, which would otherwise move the phone away again at
            // its next fix.
            track_ = Track();
            move_to(l.lat, l.lon, "location");
            break;
        }
        case K::Walk: {
            const auto& w = std::get<WalkEvent>(ev.payload);
            // The old track is dropped before the check below, so a walk that is refused still
            // stops the one before it.
            track_ = Track();
            // The phone walks from where it is, whatever its receiver says.
            const auto& from = receiver_.truth();
            if (!from) {
                rec_.error(where(ev) + "walk: there is no fix to walk from (no device.location and no "
                                       "location, walk or gpx event before it)");
                break;
            }
            // Timed from the event's own time, not the frame's, so the frame rate does not shift
            // the walk.
            track_ = Track::walk(*from, {w.lat, w.lon}, w.speed, ev.at);
            track_source_ = "walk";
            break;
        }
        case K::Gpx: {
            std::vector<TrackFix> fixes = std::get<GpxEvent>(ev.payload).fixes;
            // Track times count from the event: a fix at 10 in an event at 5 is played at 15.
            for (auto& f : fixes) f.time += ev.at;
            track_ = Track(std::move(fixes));
            track_source_ = "gpx";
            break;
        }
        case K::Attitude: {
            const auto& a = std::get<AttitudeEvent>(ev.payload);
            // The payload is in the order x, y, z, w while Quat takes w first.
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
            // Worked out once, from the scene as it is now: the view does not follow a target that
            // moves later. On failure the attitude stays as it was.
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
            // The hold runs from this frame's time, not the event's: applied at 1.01 for 0.5
            // seconds, it ends at 1.51. The finger number ties it to its touch, and without a
            // target it ends where it began.
            holds_.push_back(Hold{finger, now, now + h.seconds, at, h.to.value_or(at)});
            break;
        }
        case K::Click: {
            const auto& c = std::get<ClickEvent>(ev.payload);
            // Unlike a send, this search takes inactive objects too, so the error can tell an
            // object that cannot be clicked from one that is not there.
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
        case K::Gps: {
            const auto& g = std::get<GpsEvent>(ev.payload);
            // The fix is lost before the receiver handles the event, so a fix it returns at once
            // is not wiped out.
            if (g.op == GpsEvent::Op::Lost) location_.lose_fix();
            deliver(receiver_.apply(ev.at, g));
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
            // The last pose is kept by image name, so an event giving only a rotation leaves the
            // position alone. Hiding does not forget it: an image shown again without a pose
            // returns to its old place.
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
            // Reads the state between events: those before it in the queue have been applied,
            // those after it have not, even within one frame.
            if (auto v = take_probe(engine_, device_, location_, p.target, why))
                rec_.probe(p.target, std::move(*v));
            else
                rec_.error("event " + std::to_string(ev.index) + ": " + why);
            break;
        }
    }
}

// Attitude, look and aim events all end here; the view is empty when the quaternion was given
// directly.
void DevicePlayer::set_attitude(const Quat& q, const char* source, std::optional<Vec2> view) {
    rec_.input("attitude", attitude_input(q, source, view));
    device_.set_attitude(q);
}


}  // namespace lbar::sim
