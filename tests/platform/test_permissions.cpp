// The simulated user's answers to permission requests: when they come, what they
// are, and what a refusal leaves.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/simulated_permissions.h"

namespace lbar {
namespace {

constexpr const char* camera = "android.permission.CAMERA";
constexpr const char* location = "android.permission.ACCESS_FINE_LOCATION";

// The sink captures this object's address, so an Answers must stay where it is and be alive
// whenever advance_frame can deliver an answer. The answers are kept in the order they arrive,
// which lets a test compare names, values and order in one check.
struct Answers {
    std::vector<std::pair<std::string, bool>> got;
    void attach(SimulatedPermissions& p) {
        p.set_answer_sink([this](const std::string& name, bool granted) { got.emplace_back(name, granted); });
    }
};

TEST(SimulatedPermissions, EachReplyAnswersThreeFramesAfterTheRequest) {
    // granted_before is what the app sees until the answer arrives. Granted is the one reply that
    // holds before the request, yet it still goes through Asking and still sends an answer.
    struct Case {
        PermissionReply reply;
        bool granted_before;
        PermissionState asking_shows;
        bool answer;
        PermissionState after;
    };
    const Case cases[] = {
        {PermissionReply::Granted, true, PermissionState::Asking, true, PermissionState::Granted},
        {PermissionReply::Grant, false, PermissionState::Asking, true, PermissionState::Granted},
        {PermissionReply::Deny, false, PermissionState::Asking, false, PermissionState::Denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(permission_reply_name(c.reply)));
        SimulatedPermissions p;
        Answers a;
        a.attach(p);
        p.set_reply(camera, c.reply);
        EXPECT_EQ(p.state(camera), c.granted_before ? PermissionState::Granted : PermissionState::NotAsked);
        // The request counts from the last frame given, so the clock is set first. Asked at frame
        // 7, the answer is due at 7 + 3 = 10, and the loop checks frames 7, 8 and 9 as still open.
        p.advance_frame(7);
        p.request(camera);
        for (long long f = 7; f < 10; ++f) {
            p.advance_frame(f);
            // An open question leaves granted() at its earlier value; only state() shows Asking.
            EXPECT_EQ(p.granted(camera), c.granted_before) << "frame " << f;
            EXPECT_EQ(p.state(camera), c.asking_shows) << "frame " << f;
        }
        EXPECT_TRUE(a.got.empty());
        p.advance_frame(10);
        EXPECT_EQ(a.got, (std::vector<std::pair<std::string, bool>>{{camera, c.answer}}));
        EXPECT_EQ(p.granted(camera), c.answer);
        EXPECT_EQ(p.state(camera), c.after);
    }
}

TEST(SimulatedPermissions, UnnamedPermissionsAreGrantedAlready) {
    SimulatedPermissions p;
    EXPECT_TRUE(p.granted(location));
    EXPECT_EQ(p.state(location), PermissionState::Granted);
    EXPECT_TRUE(p.states().empty()) << "nothing was set or asked";
}

TEST(SimulatedPermissions, ARefusalHoldsUntilTheNextRequestWhichAsksAgain) {
    SimulatedPermissions p;
    Answers a;
    a.attach(p);
    p.set_reply(camera, PermissionReply::Deny);
    // With no frame given yet, the count starts at 0 and the answer is due at frame 3.
    p.request(camera);
    p.advance_frame(3);
    // Nothing is open by now, so the long jump shows that a refusal does not lapse with time. It
    // also makes 50 the frame the second request counts from, so that answer is due at 53 and not
    // yet at 52.
    p.advance_frame(50);
    EXPECT_EQ(p.state(camera), PermissionState::Denied);
    EXPECT_FALSE(p.granted(camera));
    p.request(camera);
    EXPECT_EQ(p.state(camera), PermissionState::Asking);
    p.advance_frame(52);
    EXPECT_EQ(a.got.size(), 1u);
    p.advance_frame(53);
    EXPECT_EQ(a.got, (std::vector<std::pair<std::string, bool>>{{camera, false}, {camera, false}}));
    EXPECT_EQ(p.requests(), (std::vector<std::string>{camera, camera}));
}

TEST(SimulatedPermissions, AnOpenQuestionIsNotPutTwiceAndAnswersComeInTheOrderAsked) {
    SimulatedPermissions p;
    Answers a;
    a.attach(p);
    p.set_reply(camera, PermissionReply::Grant);  // named first, asked second
    p.set_reply(location, PermissionReply::Deny);
    p.request(location);
    p.request(camera);
    p.advance_frame(1);
    p.request(location);  // the dialog is still up
    // Both answers are due here. The repeated request at frame 1 neither moved the location answer
    // to frame 4 nor added a third entry to requests().
    p.advance_frame(3);
    EXPECT_EQ(a.got, (std::vector<std::pair<std::string, bool>>{{location, false}, {camera, true}}));
    EXPECT_EQ(p.requests(), (std::vector<std::string>{location, camera}));
    const auto states = p.states();
    ASSERT_EQ(states.size(), 2u);
    // states() follows the order in which the permissions were first named by set_reply, not the
    // order of asking: camera comes first although location was asked first.
    EXPECT_EQ(states[0].name, camera);
    EXPECT_EQ(states[0].state, PermissionState::Granted);
    EXPECT_EQ(states[1].state, PermissionState::Denied);
}

TEST(SimulatedPermissions, AskingAgainFromTheAnswerWaitsItsOwnFrames) {
    SimulatedPermissions p;
    p.set_reply(camera, PermissionReply::Deny);
    int answers = 0;
    p.set_answer_sink([&](const std::string& name, bool) {
        // The request is made from inside advance_frame, while an answer is being delivered. It
        // must open a new question and not be dropped as a repeat of the one just answered. Asked
        // at frame 3, it is due at 6.
        if (++answers == 1) p.request(name);  // a module that asks at once after a refusal
    });
    p.request(camera);
    p.advance_frame(3);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(p.state(camera), PermissionState::Asking);
    p.advance_frame(5);
    EXPECT_EQ(answers, 1);
    p.advance_frame(6);
    EXPECT_EQ(answers, 2);
}

TEST(SimulatedPermissions, ReplyNamesReadBack) {
    for (const auto r : {PermissionReply::Granted, PermissionReply::Grant, PermissionReply::Deny})
        EXPECT_EQ(permission_reply_from_name(permission_reply_name(r)), r);
    // The state's wording is not a reply name, and an unknown name gives an empty result, not a
    // default reply.
    EXPECT_EQ(permission_reply_from_name("denied"), std::nullopt);
}

}  // namespace
}  // namespace lbar
