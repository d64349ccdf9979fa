// The general assignment solver: rows to distinct columns at the least total
// cost. It knows nothing of players or types.
#ifndef KOLVADO_COACH_ASSIGNMENT_H
#define KOLVADO_COACH_ASSIGNMENT_H

#include <vector>

namespace Coach2002 {

// Minimum-cost assignment of rows to distinct columns (rows <= columns):
// the shortest augmenting path method with potentials. cost[r][c];
// column_of[r] receives each row's column (-1: none).
void assign_min_cost(const std::vector<std::vector<double>>& cost, std::vector<int>* column_of);

}  // namespace Coach2002

#endif
