#include "platform/value_codec.h"

#include <string>

namespace lbar {

void throw_kind_mismatch(const char* expected, const Value& got) {
    throw JsonError(std::string("expected ") + expected + ", got " +
                    Value::kind_name(got.kind()));
}

}  // namespace lbar
