/*
 * Low yields the constant 1, beneath includes of upper/up.h and gmpxx.h.
 */
#include "lower/low.h"
#include "upper/up.h"
#include <gmpxx.h>

int Low() { return 1; }
