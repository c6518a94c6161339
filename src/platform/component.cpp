#include "platform/component.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace lbar {

const std::string& Component::type_name() const { return type_->name; }

void Component::start_routine(Routine r) { engine().start_routine(*this, std::move(r)); }

void Component::stop_all_routines() { engine().stop_routines(*this); }

void Component::invoke(std::string operation, double delay) {
    engine().add_invoke(*this, std::move(operation), delay);
}

void Component::cancel_invoke() { engine().cancel_invokes(*this); }

Log& Component::log() const { return engine().log(); }

}  // namespace lbar
