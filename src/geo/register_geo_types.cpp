#include "geo/register_geo_types.h"

namespace lbar::geo {

void register_geo_types(TypeRegistry& /*types*/) {}

}  // namespace lbar::geo
