#include "surfaces/gk_basesurf.h"

Gk_BaseSurface3Handle Gk_BaseSurface3::clone() const { return {}; }
