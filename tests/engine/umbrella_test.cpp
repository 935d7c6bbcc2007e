// The umbrella header is the window program's whole view of the engine: it
// must bring in the standard library alone, GMP's classes least of all.
#include "engine/ringcode.h"

#if defined(__GMP_PLUSPLUS__) || defined(__GMP_H__)
#error "engine/ringcode.h brings in GMP"
#endif
