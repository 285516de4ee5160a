#pragma once
// The walls' display tests share the effect display tests' helpers; their goldens are in
// walls/golden.

#include "../shared_display.h"

inline engine::VideoDisplay* offscreen_display() { return effects_display(); }
