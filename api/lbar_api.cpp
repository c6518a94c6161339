// The C API: entry points over the live module. Nothing here lets an exception out.
#include "lbar/lbar.h"

extern "C" {

LBAR_API const char* lbar_version(void) { return LBAR_VERSION; }

}
