// An object's parameters as stored per object in the settings store: a record that
// reads writes back to a text that reads the same record.
#include "fuzz/fuzz_support.h"
#include "geo/lbar_object_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    using geo::LBARObjectParameters;
    LBARObjectParameters rec;
    try {
        rec = record_from_json<LBARObjectParameters>(fuzz::as_text(data, size));
    } catch (const JsonError&) {
        return 0;
    }
    const std::string written = record_to_json(rec);
    LBARObjectParameters again;
    try {
        again = record_from_json<LBARObjectParameters>(written);
    } catch (const JsonError& e) {
        fuzz::property_failed("written parameters do not read back", written, e.what());
    }
    if (record_to_json(again) != written)
        fuzz::property_failed("written parameters read back otherwise", written, record_to_json(again));
    for (const char* locale : {"en-US", "de-DE", "fr-FR"}) (void)rec.ToString(Culture::from_name(locale));
    return 0;
}
