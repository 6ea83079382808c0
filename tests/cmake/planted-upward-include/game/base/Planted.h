// A base header that reaches up to the application: the layer check must
// name this include.
#pragma once

#include "game/app/App.h"
