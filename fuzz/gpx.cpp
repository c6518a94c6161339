// GPX files a scenario replays, and the times in them.
#include "fuzz/fuzz_support.h"
#include "sim/gpx_reader.h"

#include <string>

// A text may be refused with GpxError, which ends the check quietly; the fixes of an accepted one
// must all hold up. The time parser then gets the same raw text, whether or not it was a track.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar::sim;
    const std::string_view text = lbar::fuzz::as_text(data, size);
    try {
        const auto fixes = read_gpx_text(text, "fuzz.gpx");
        // Replay needs the times in order from 0.
        double last = 0;
        for (const auto& fix : fixes) {
            // Written as a negation so that a NaN time fails too. Equal times pass; a negative
            // first time does not.
            if (!(fix.time >= last))
                lbar::fuzz::property_failed("track times out of order", std::to_string(last), std::to_string(fix.time));
            last = fix.time;
            if (!(fix.lat >= -90 && fix.lat <= 90 && fix.lon >= -180 && fix.lon <= 180))
                lbar::fuzz::property_failed("a point off the globe", "latitude -90..90, longitude -180..180",
                                            std::to_string(fix.lat) + ", " + std::to_string(fix.lon));
        }
    } catch (const GpxError&) {
    }
    (void)parse_utc_time(text);
    return 0;
}
