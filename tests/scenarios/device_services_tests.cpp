// The simulated device's services as a scenario sets them: the user's permission
// answers, recorded as `permission` events and shown by @device, the AR session's
// setup read back through @ar, and the reader's errors for bad device fields.
#include <gtest/gtest.h>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// The full names, used in the events and in the permissions shown by @device; a scenario's device
// section writes the short "camera" instead.
constexpr const char* kCamera = "android.permission.CAMERA";
constexpr const char* kLocation = "android.permission.ACCESS_FINE_LOCATION";

// Follows one refusal through two starts of the screen. The events give the answers and their
// frames, while the four @device probes show the state before the request, while it is pending,
// after the answers and after the second refusal.
TEST(DeviceServices, ARefusedCameraIsAnsweredThreeFramesLaterAndAskedAgainAtTheNextStart) {
    Workspace ws;
    const auto r = run_in(ws, scenario("device_permission_deny.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();

    const auto answers = r.of_type("permission");
    // Two answers from the first start and one from the second; the granted location is not asked
    // for again.
    ASSERT_EQ(answers.size(), 3u);
    // The continue screen asks in its first frame (0); the answers come in frame 3.
    EXPECT_EQ(answers[0]["name"], kLocation);
    // Both answers arrive in the same frame, so the order of the events is part of what is
    // checked: location first, then camera.
    EXPECT_EQ(answers[0]["answer"], "granted");
    EXPECT_EQ(answers[0]["frame"], 3);
    EXPECT_EQ(answers[1]["name"], kCamera);
    EXPECT_EQ(answers[1]["answer"], "denied");
    EXPECT_EQ(answers[1]["frame"], 3);
    // The screen's second start asks for the refused camera only.
    EXPECT_EQ(answers[2]["name"], kCamera);
    EXPECT_EQ(answers[2]["answer"], "denied");
    // Only a lower bound: it tells the second start's answer from the first ones without fixing
    // its exact frame.
    EXPECT_GT(answers[2]["frame"].get<int>(), 30);

    const auto device = r.probes("@device");
    ASSERT_EQ(device.size(), 4u);
    // Returns a copy of the permissions object from the i-th probe, in the order the probes were
    // made.
    const auto perms = [&](std::size_t i) { return device[i]["value"]["permissions"]; };
    EXPECT_EQ(perms(0)[kLocation], "not_asked");
    EXPECT_EQ(perms(0)[kCamera], "not_asked");
    EXPECT_EQ(perms(1)[kLocation], "asking");
    EXPECT_EQ(perms(1)[kCamera], "asking");
    EXPECT_EQ(perms(2)[kLocation], "granted");
    EXPECT_EQ(perms(2)[kCamera], "denied");
    EXPECT_EQ(perms(3)[kCamera], "denied");
    EXPECT_EQ(device[0]["value"]["model"], "lbar simulated phone");
    EXPECT_EQ(device[0]["value"]["platform"], "Android");
    EXPECT_EQ(device[0]["value"]["cameras"], Json::parse(R"(["Back Camera", "Front Camera"])"));
    EXPECT_EQ(device[0]["value"]["ar"], "none");
}

TEST(DeviceServices, PermissionsGrantedAlreadyAreNotAsked) {
    Workspace ws;
    // The scenario has no device section, so it tests what holds when nothing is said about
    // permissions. The probe at 0.1 falls inside the run of 0.2.
    const auto file = ws.write("granted.json", R"({"start_scene": "StartContinue", "duration": 0.2,
        "settings": {"onboardingfinished": {"int": 1}},
        "events": [{"at": 0.1, "probe": "@device"}]})");
    const auto r = run_in(ws, file);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.of_type("permission").empty());
    ASSERT_EQ(r.probes("@device").size(), 1u);
    // Nothing is listed at all, unlike the refusal scenario, where an unasked permission shows as
    // "not_asked".
    EXPECT_TRUE(r.probes("@device")[0]["value"]["permissions"].empty());
}

TEST(DeviceServices, TheArProbeReadsTheDeviceBackBeforeAnyCheck) {
    Workspace ws;
    const auto r = run_in(ws, scenario("device_ar_setup.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto ar = r.probes("@ar");
    ASSERT_EQ(ar.size(), 2u);
    // Both probes must read the same: the history still holds just its entry for frame 0, so the
    // state has not changed between them.
    for (const auto& p : ar) {
        EXPECT_EQ(p["value"]["state"], "none");
        EXPECT_EQ(p["value"]["checking"], false);
        EXPECT_EQ(p["value"]["history"], Json::parse(R"([{"frame": 0, "state": "none"}])"));
    }
    // Compared as a whole object, so a missing or additional field fails too. The endless
    // initialising comes back as the text "forever" among the plain frame numbers.
    EXPECT_EQ(ar[0]["value"]["device"], Json::parse(R"({"availability": "needs_install", "check_frames": 2,
        "install": "fails", "install_frames": 7, "installing_frames": 3, "initialising_frames": "forever"})"));
    ASSERT_EQ(r.probes("@device").size(), 1u);
    EXPECT_EQ(r.probes("@device")[0]["value"]["ar"], "none");
}

TEST(DeviceServices, BadArAndPermissionFieldsStopTheRunNamingTheFileAndTheField) {
    struct Case {
        // The JSON value placed after "device": in the scenario written for the case.
        const char* device;
        // The start of the expected message after the file name; the rest may be left out, as the
        // check looks for a part of the text.
        const char* says;
    };
    // Covers unknown values, negative and fractional numbers, wrong types and unknown field names.
    // "tracking" is a state that @ar can report, yet it is refused as an availability.
    const Case cases[] = {
        {R"({"ar": {"availability": "maybe"}})", "\"device.ar.availability\": unknown availability \"maybe\""},
        {R"({"ar": {"availability": "tracking"}})", "\"device.ar.availability\": unknown availability \"tracking\""},
        {R"({"ar": {"check_frames": -1}})", "\"device.ar.check_frames\": expected a whole number of frames"},
        {R"({"ar": {"install_frames": 1.5}})", "\"device.ar.install_frames\": expected a whole number of frames"},
        {R"({"ar": {"install": "works"}})", "\"device.ar.install\": must be \"succeeds\" or \"fails\""},
        {R"({"ar": {"initialising_frames": "never"}})",
         "\"device.ar.initialising_frames\": expected a whole number of frames or \"forever\""},
        {R"({"ar": {"installing_frames": true}})", "\"device.ar.installing_frames\": expected a whole number"},
        {R"({"ar": {"ready": true}})", "\"device.ar.ready\": unknown AR field"},
        {R"({"ar": "ready"})", "\"device.ar\": expected an object"},
        {R"({"permissions": {"microphone": "deny"}})", "\"device.permissions.microphone\": unknown permission"},
        {R"({"permissions": {"camera": "denied"}})", "\"device.permissions.camera\": must be \"granted\""},
        {R"({"permissions": {"camera": false}})", "\"device.permissions.camera\": expected a text"},
        {R"({"permissions": ["camera"]})", "\"device.permissions\": expected an object"},
    };
    for (const auto& c : cases) {
        // Names the failing case by its device text, since all of them share the same checks.
        SCOPED_TRACE(c.device);
        Workspace ws;
        // For the "ready" case this gives {"duration": 0.1, "device": {"ar": "ready"}}. The first
        // piece has to be a std::string, because two C strings cannot be joined with +.
        const auto file = ws.write("device_bad.json", std::string(R"({"duration": 0.1, "device": )") + c.device + "}");
        const auto r = run_in(ws, file);
        EXPECT_NE(r.exit_code, 0);
        // The message must carry the full path of the scenario, then a colon and the field, so
        // that the user finds the place from the error alone.
        EXPECT_NE(r.err.find(file.string() + ": " + c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace lbar::scenario_test
