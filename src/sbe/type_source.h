// Where the exact estimator reads the player types it was not told: an
// interface the chain hands it, so that the estimator needs nothing of the
// parts that infer them.
#ifndef KOLVADO_SBE_TYPE_SOURCE_H
#define KOLVADO_SBE_TYPE_SOURCE_H

#include "parser/types.h"

struct Type_Source {
  virtual ~Type_Source() = default;
  // The type inferred for player unum (1..11) of team, or -1 while unknown.
  virtual int type_of(Team_Value team, int unum) const = 0;
};

#endif
