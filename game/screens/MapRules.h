// The stage map's small decisions, apart from the screen so that they can be
// checked on their own: where the view goes to show the heroine, and which
// stage portraits are shown.
#pragma once

namespace maprules {

// The scroll position (0 left end, 1 right end) that shows a heroine whose
// x is the fraction d of the two-screen map's width: the left end while she
// stands in its left part, just left of her in the middle, the right end in
// its right part, and the left end again for a place off the map.
float CentredScroll(float d);

// Whether the portrait of stage index `portrait` shows for a player on stage
// stageIndex at levelPosition: earlier stages always, the current one once
// the position reaches the stage's persAppear, later ones never. Compared
// as unsigned numbers, so a persAppear of -1 is never reached.
bool PortraitVisible(int portrait, int stageIndex, int levelPosition, int persAppear);

} // namespace maprules
