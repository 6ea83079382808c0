// The bottom of the planted tree.
#pragma once
