// Formation library: post kinds, formations read from "./data/formation.rf"
// and "./data/posts.conf", and formation-based positioning.
#ifndef COACH_FORMATION_H
#define COACH_FORMATION_H

#include "geometry.h"

namespace Coach_Formation {}

#endif
