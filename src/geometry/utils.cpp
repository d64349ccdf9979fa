// Numeric helpers.
#include "utils.h"
