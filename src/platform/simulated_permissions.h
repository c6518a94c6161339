#pragma once
// The simulated user's answers to runtime permission requests. Each permission has a
// reply the user gives when asked; the answer comes a few frames after the request,
// as a dialog's would, and the module never waits for it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lbar {

enum class PermissionReply {
    Granted,  // granted before the run: no dialog is needed
    Grant,    // the user grants when asked
    Deny,     // the user refuses when asked
};

// "granted", "grant", "deny": the scenario's words.
std::string_view permission_reply_name(PermissionReply reply);
std::optional<PermissionReply> permission_reply_from_name(std::string_view name);

enum class PermissionState { NotAsked, Asking, Granted, Denied };

// "not_asked", "asking", "granted", "denied".
std::string_view permission_state_name(PermissionState state);

class SimulatedPermissions {
public:
    // Frames from a request to its answer.
    static constexpr int answer_frames = 3;

    // A permission the device has not been told about is granted already.
    void set_reply(std::string_view name, PermissionReply reply);
    PermissionReply reply(std::string_view name) const;

    bool granted(std::string_view name) const;
    PermissionState state(std::string_view name) const;
    // Asks the user in the current frame. While a question for that permission is
    // open, asking again puts no second one.
    void request(std::string_view name);
    // Step 1 of frame `frame`: the answers due by then come, in the order asked.
    void advance_frame(long long frame);

    // The questions put to the user, in order.
    const std::vector<std::string>& requests() const { return requests_; }
    struct Entry {
        std::string name;
        PermissionState state;
    };
    // Every permission set or asked for, in the order first named.
    std::vector<Entry> states() const;
    // Sees each answer as it comes: the permission's name and whether it was granted.
    void set_answer_sink(std::function<void(const std::string&, bool)> sink) { sink_ = std::move(sink); }

private:
    struct Permission {
        std::string name;
        PermissionReply reply = PermissionReply::Granted;
        bool granted = true;
        bool refused = false;  // the last answer was a refusal
        std::optional<long long> answer_at;
    };
    Permission* find(std::string_view name);
    const Permission* find(std::string_view name) const;
    Permission& entry(std::string_view name);
    static PermissionState state_of(const Permission& p);

    std::vector<Permission> permissions_;
    std::vector<std::string> open_;  // questions waiting for their answers, in the order asked
    std::vector<std::string> requests_;
    long long frame_ = 0;
    std::function<void(const std::string&, bool)> sink_;
};

}  // namespace lbar
