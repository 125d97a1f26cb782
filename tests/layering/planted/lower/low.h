/*
 * Declares Low, which upper/up.h also passes on to its includers.
 */
#pragma once

int Low();
