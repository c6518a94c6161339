// JSON text, as every file and message of the module is read: both readers agree on
// what they take, and what is read writes back to a text that reads the same.
#include "fuzz/fuzz_support.h"
#include "platform/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    const std::string_view text = fuzz::as_text(data, size);
    std::optional<Value> value;
    try {
        value = parse_json(text);
    } catch (const JsonError&) {
    }
    // The fast reader may leave a text to the library, but never reads it otherwise.
    if (const auto simple = detail::parse_json_simple(text)) {
        if (!value) fuzz::property_failed("the plain reader took a text the library refuses", "an error", to_json(*simple));
        if (!(*simple == *value)) fuzz::property_failed("the two readers differ", to_json(*value), to_json(*simple));
    }
    if (!value) return 0;
    for (const int indent : {-1, 2}) {
        const std::string written = to_json(*value, indent);
        Value again;
        try {
            again = parse_json(written);
        } catch (const JsonError& e) {
            fuzz::property_failed("a written text does not read back", written, e.what());
        }
        if (!(again == *value)) fuzz::property_failed("a written text reads back otherwise", written, to_json(again));
    }
    return 0;
}
