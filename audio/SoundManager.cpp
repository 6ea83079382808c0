#include "audio/SoundManager.h"
