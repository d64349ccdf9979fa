// Formation library.
#include "formation.h"
