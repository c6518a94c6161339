// Callbacks: what a host may do from inside one, and how it stops hearing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "api/api_host.h"

namespace lbar::api_test {
namespace {

// The frame of each "host" line, in order.
std::vector<long long> host_line_frames(const std::vector<std::string>& events) {
    // Frames count from 0: a host line heard in the first frame of a module would give 0, and one
    // heard after a single earlier step gives 1.
    std::vector<long long> frames;
    for (const auto& e : events)
        if (const Json j = Json::parse(e); j["type"] == "host") frames.push_back(j["frame"]);
    return frames;
}

// Follows one message through the module: "ping" is sent after frame 0, reaches the callback in
// frame 1, and the "pong" sent from there comes back in frame 2. The results are kept in a struct
// and checked after the step, outside the callback.
TEST(CApiCallbacks, AHostAnswersAndReadsFromInsideItsHostMessageCallback) {
    Host h;
    h.listen();
    struct Answer {
        lbar_module* m = nullptr;
        std::vector<std::string> heard;
        int send = 1;
        int control = 1;
        std::string scene;
        long long frame = -1;
        bool probed = false;
    } a;
    a.m = h.module;
    // Takes the place of the message recorder that listen() set. The event recorder stays on, and
    // the frame check below reads from it.
    lbar_on_host_message(
        h.module,
        [](const char* text, void* user) {
            auto& ans = *static_cast<Answer*>(user);
            ans.heard.emplace_back(text);
            // Without this return the "pong" would be answered with another "pong", and so on in
            // each later frame.
            if (std::string(text) != "ping") return;
            ans.send = lbar_send(ans.m, "ARManager", "SendToHost", "pong");
            ans.control = lbar_control(ans.m, "pause");
            // Copied into a std::string at once, so the check after the step does not depend on
            // how long the module keeps its text.
            ans.scene = lbar_active_scene(ans.m);
            ans.frame = lbar_frame(ans.m);
            ans.probed = lbar_probe(ans.m, "@time") != nullptr && lbar_settings_json(ans.m) != nullptr;
        },
        &a);
    ASSERT_EQ(lbar_step(h.module, 1), LBAR_OK);  // the messenger is there from the first frame on
    ASSERT_EQ(lbar_send(h.module, "ARManager", "SendToHost", "ping"), LBAR_OK);
    ASSERT_EQ(lbar_step(h.module, 3), LBAR_OK) << lbar_last_error();

    EXPECT_EQ(a.send, LBAR_OK);
    EXPECT_EQ(a.control, LBAR_OK);
    EXPECT_EQ(a.scene, "Start");
    EXPECT_EQ(a.frame, 1);
    EXPECT_TRUE(a.probed);
    EXPECT_EQ(a.heard, (std::vector<std::string>{"ping", "pong"}));
    // The answer is carried out at the start of the next frame, not in the one that asked.
    EXPECT_EQ(host_line_frames(h.events), (std::vector<long long>{1, 2}));
    const Json time = h.probe("@time");
    // Time is stopped but frames still run: the pause goes out in frame 1, and "pong" is still
    // delivered in frame 2.
    EXPECT_EQ(time["timeScale"], 0.0) << "the pause sent from the callback took effect";
}

TEST(CApiCallbacks, ACallbackSetToNullHearsNoMore) {
    Host h;
    h.listen();
    ASSERT_EQ(lbar_step(h.module, 1), LBAR_OK);
    ASSERT_EQ(lbar_send(h.module, "ARManager", "SendToHost", "one"), LBAR_OK);
    // No object has this name, which is a simple way to get exactly one line out of the log
    // callback.
    ASSERT_EQ(lbar_send(h.module, "Nobody", "Hello", ""), LBAR_OK);
    ASSERT_EQ(lbar_step(h.module, 1), LBAR_OK);
    ASSERT_EQ(h.scenes, std::vector<std::string>{"Start"});
    ASSERT_EQ(h.host_messages, std::vector<std::string>{"one"});
    ASSERT_EQ(h.logs.size(), 1u);
    EXPECT_EQ(h.logs[0].level, LBAR_LOG_ERROR);
    EXPECT_EQ(h.logs[0].text, "Host message Hello: no active object named \"Nobody\"");
    // The baseline: the event list must still have this size after the callbacks are cleared.
    const auto lines = h.events.size();

    lbar_on_scene(h.module, nullptr, nullptr);
    lbar_on_host_message(h.module, nullptr, nullptr);
    lbar_on_log(h.module, nullptr, nullptr);
    lbar_on_event(h.module, nullptr, nullptr);
    // The same two sends as before, then a scene change, so each cleared callback would have had
    // something to report in the next three frames.
    ASSERT_EQ(lbar_send(h.module, "ARManager", "SendToHost", "two"), LBAR_OK);
    ASSERT_EQ(lbar_send(h.module, "Nobody", "Hello", ""), LBAR_OK);
    ASSERT_EQ(lbar_send(h.module, "ARManager", "StartAR", "StartContinue"), LBAR_OK);
    ASSERT_EQ(lbar_step(h.module, 3), LBAR_OK);
    EXPECT_STREQ(lbar_active_scene(h.module), "Onboarding") << "the module went on";
    EXPECT_EQ(h.scenes.size(), 1u);
    EXPECT_EQ(h.host_messages.size(), 1u);
    EXPECT_EQ(h.logs.size(), 1u);
    EXPECT_EQ(h.events.size(), lines);
}

TEST(CApiCallbacks, ACallbackMayRemoveItselfWhileItRuns) {
    Host h;
    struct Once {
        lbar_module* m = nullptr;
        std::vector<std::string> scenes;
    } once;
    once.m = h.module;
    lbar_on_scene(
        h.module,
        [](const char* name, void* user) {
            auto& o = *static_cast<Once*>(user);
            o.scenes.emplace_back(name);
            // Clears the registration that is being called at this moment. Onboarding opens within
            // the same three frames, so a registration that survived would add a second name to
            // the list.
            lbar_on_scene(o.m, nullptr, nullptr);
        },
        &once);
    ASSERT_EQ(lbar_send(h.module, "ARManager", "StartAR", "StartContinue"), LBAR_OK);
    ASSERT_EQ(lbar_step(h.module, 3), LBAR_OK);
    EXPECT_STREQ(lbar_active_scene(h.module), "Onboarding");
    EXPECT_EQ(once.scenes, std::vector<std::string>{"Start"});
}

// The exception must not cut the step short: one frame has run, two more are asked for, the
// handler throws in the first of them, and the count still ends at 1 + 2 = 3.
TEST(CApiCallbacks, AnExceptionFromACallbackFailsTheStepAndTheModuleGoesOn) {
    Host h;
    h.listen();
    lbar_on_host_message(
        h.module, [](const char*, void*) { throw std::runtime_error("the host's handler broke"); }, nullptr);
    ASSERT_EQ(lbar_step(h.module, 1), LBAR_OK);
    ASSERT_EQ(lbar_send(h.module, "ARManager", "SendToHost", "ping"), LBAR_OK);
    EXPECT_EQ(lbar_step(h.module, 2), LBAR_ERROR_INTERNAL);
    EXPECT_STREQ(lbar_last_error(),
                 "lbar_step: a callback threw an exception (the host's handler broke); the frames ran, and callbacks "
                 "must not throw");
    EXPECT_EQ(lbar_frame(h.module), 3) << "both frames ran";
    // The event recorder is a separate callback from the one that throws, so it still holds the
    // line for frame 1.
    EXPECT_EQ(host_line_frames(h.events), std::vector<long long>{1}) << "the message was still recorded";
    // With the throwing handler gone the next step succeeds, which shows that the failure belongs
    // to one step and does not stick to the module.
    lbar_on_host_message(h.module, nullptr, nullptr);
    EXPECT_EQ(lbar_step(h.module, 1), LBAR_OK);
}

}  // namespace
}  // namespace lbar::api_test
