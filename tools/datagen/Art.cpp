/*
 * Builds the list of picture specs: each entry pairs a resource id and a PNG path with a size, a
 * cell count and a drawing function. Nothing is drawn while the list is built. The functions are
 * stored and run later on a canvas, so any local value they need has to be captured by copy. Id
 * and path come from one name, which keeps the two in step, and the order of the calls is the
 * order of the result.
 */
#include "tools/datagen/Art.h"

#include "tools/datagen/ArtCharacters.h"
#include "tools/datagen/ArtEffects.h"
#include "tools/datagen/ArtMap.h"
#include "tools/datagen/ArtMenu.h"
#include "tools/datagen/ArtShapes.h"
#include "tools/datagen/ArtTitle.h"
#include "tools/datagen/ArtWidgets.h"
#include "tools/datagen/BoardArt.h"
#include "tools/datagen/Glyphs.h"

#include <memory>

// The pictures themselves live in one file per area (ArtTitle, ArtMenu,
// ArtWidgets, ArtEffects, ArtCharacters, on the blocks of ArtShapes); this
// file only lists them in resource-id order.

namespace datagen {

std::vector<ImageSpec> AllImages(const ArtSources& sources)
{
    // Held by a shared pointer because the bonus banner's closure outlives this function: its copy
    // of the pointer keeps the fonts alive for as long as the spec, or a copy of it, exists.
    auto glyphs = std::make_shared<Glyphs>(sources.fontDir);
    std::vector<ImageSpec> images;
    // Turns one name into both the id and the path, then appends the spec: folder "title" with
    // "TITLE_BACK" gives "IMAGE_TITLE_BACK" and "images/title/title_back.png". w is the width of
    // the whole picture, all cells included, so it must divide evenly by cols. The list is
    // captured by reference, so this helper must not outlive the function.
    auto add = [&](const char* folder, const char* name, int w, int h, int cols, std::function<void(Canvas&)> draw) {
        std::string file = name;
        // Lowers ASCII letters alone: digits and underscores pass through, and no locale has a say
        // in the file names. 'T' - 'A' + 'a' gives 't'.
        for (char& ch : file)
            ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        std::string path = "images/";
        // An empty folder must skip its slash as well, or CHECKBOX would land at
        // "images//checkbox.png" instead of "images/checkbox.png".
        if (*folder != '\0') {
            path += folder;
            path += '/';
        }
        path += file;
        path += ".png";
        std::string id = "IMAGE_";
        id += name;
        images.push_back(ImageSpec{id, path, w, h, cols, std::move(draw)});
    };
    add("cursors", "CUSTOM_POINTER", 32, 32, 1, [](Canvas& c) { Cursor(c, 0); });
    add("cursors", "CUSTOM_HAND", 32, 32, 1, [](Canvas& c) { Cursor(c, 1); });
    add("cursors", "CUSTOM_DRAGGING", 32, 32, 1, [](Canvas& c) { Cursor(c, 2); });
    add("cursors", "CUSTOM_TEXT", 32, 32, 1, [](Canvas& c) { Cursor(c, 3); });
    add("title", "TITLE_BACK", 1024, 768, 1, TitleBack);
    add("title", "TITLE_PROGRESS", 420, 22, 1, ProgressBar);
    add("", "CHECKBOX", 64, 32, 2, Checkbox);
    add("", "DIALOG_BOX", 96, 96, 1, [](Canvas& c) { DialogArt(c, false); });
    add("", "DIALOG_SELECTUSER", 560, 440, 1, [](Canvas& c) { DialogArt(c, true); });
    // Buttons is called here and returns the function that will draw; that result is what the spec
    // stores. Its pictures hold four cells: 192 / 4 gives 48 pixels a button, and the 880-wide
    // ones below have 220.
    add("", "DIALOG_BUTTON", 192, 40, 4, Buttons(pal::kRed, -1));
    add("", "BUTTON_BOARD", 480, 48, 4, Buttons(pal::kJade, -1));
    add("", "SLIDER_TRACK", 300, 16, 1, [](Canvas& c) { Slider(c, false); });
    add("", "SLIDER_THUMB", 28, 28, 1, [](Canvas& c) { Slider(c, true); });
    add("", "DIALOG_USER", 400, 300, 1, [](Canvas& c) { DialogArt(c, true); });
    add("", "SPARKLE", 32, 32, 1, [](Canvas& c) { Sparkle(c, 16, 16, 15, pal::kGoldLight); });
    add("", "MAIN_STAR_SPARKLE", 64, 64, 1, [](Canvas& c) { Sparkle(c, 32, 32, 31, Hex(0xFFF2C4)); });
    add("", "GAME_BACK", 1024, 768, 1, GameBack);
    add("", "BUTTON_PLAY", 880, 64, 4, Buttons(pal::kRed, 0));
    add("", "BUTTON_SIMPLE", 880, 64, 4, Buttons(pal::kJade, 1));
    add("", "BUTTON_HIGHSCORES", 880, 64, 4, Buttons(pal::kJade, 2));
    add("", "BUTTON_HELP", 880, 64, 4, Buttons(pal::kJade, 3));
    add("", "BUTTON_OPTIONS", 880, 64, 4, Buttons(pal::kJade, 4));
    add("", "BUTTON_EXIT", 880, 64, 4, Buttons(pal::kRedDark, 5));
    add("", "MAIN_CLOUDS1", 512, 160, 1, [](Canvas& c) { Clouds(c, 1); });
    add("", "MAIN_CLOUDS2", 384, 128, 1, [](Canvas& c) { Clouds(c, 2); });
    add("", "MAIN_TITLE", 600, 200, 1, MainTitle);
    add("", "MAIN_GIRL1", 240, 420, 1, [](Canvas& c) { MainGirl(c, false); });
    add("", "MAIN_GIRL2", 240, 420, 1, [](Canvas& c) { MainGirl(c, true); });
    add("", "MAP_ARROW1", 64, 64, 1, [](Canvas& c) { Arrow(c, false); });
    add("", "MAP_ARROW2", 64, 64, 1, [](Canvas& c) { Arrow(c, true); });
    add("", "MAP_BACK1", 1024, 768, 1, [](Canvas& c) { MapHalf(c, 0); });
    add("", "MAP_BACK2", 1024, 768, 1, [](Canvas& c) { MapHalf(c, 1); });
    add("", "MAP_FRAME", 1024, 768, 1, MapFrame);
    add("", "MAIN_TOP", 1024, 96, 1, [](Canvas& c) { MainBar(c, true); });
    add("", "MAIN_BOTTOM", 1024, 120, 1, [](Canvas& c) { MainBar(c, false); });
    add("", "NUMBERS", 320, 40, 10, Numbers);
    add("", "BUTTON_PAGESCROLL", 192, 48, 4, Buttons(pal::kJade, 6));
    // Sized from the frame constants yet listed as one cell, so HoverFrames is handed the whole
    // strip and places the frames itself. SNOW below works the same way.
    add("", "OVER", kHoverCellWidth * kHoverFrames, kHoverCellHeight, 1, HoverFrames);
    add("", "LEVELCOMPLETE", 560, 420, 1, [](Canvas& c) { DialogArt(c, true); });
    add("", "SIMPLE_BUT", 480, 64, 4, Buttons(pal::kJade, 1));
    add("", "PARTICLES", 32, 32, 1, [](Canvas& c) { Glow(c, 16, 16, 16, pal::kGoldLight, 1.0f); });
    add("", "PARTICLES2", 32, 32, 1, [](Canvas& c) { Sparkle(c, 16, 16, 15, pal::kJadeLight); });
    add("", "SNOW", kShuffleCell * kShuffleFrames, kShuffleCell, 1, ShuffleFrames);
    add("", "COLLGRAY", kTileWidth, kTileHeight, 1, BlockedVeil);
    add("", "GOLDCHAIN", 512, 32, 1, GoldChain);
    // The size is tied to the figures in Wings: the roots lie at 296 / 2 - 5 = 143 and the span is
    // 0.46 * 296 = 136, whose upper ellipses reach 1.02 spans, or 139, to each side. The left wing
    // thus ends about 4 pixels inside the picture; a longer span would be cut off.
    add("", "WINGS", 296, 236, 1, Wings);
    add("", "CLOTHES_GIRL", kDollWidth, kDollHeight, 1, Doll);
    const char* garments[] = {"CLOTHES_SKIRT", "CLOTHES_PANTS", "CLOTHES_BOOTS", "CLOTHES_TOP", "CLOTHES_GLOVES", "CLOTHES_PURSE",
                              "CLOTHES_BELT", "CLOTHES_TOP2", "CLOTHES_TOP3", "CLOTHES_TOP4", "CLOTHES_WINTERTOP", "CLOTHES_HAT"};
    // The kind for each name above, index by index, as numbered by the cases in Garment. The hat
    // comes last in id order but is kind 7, so CLOTHES_TOP2 at index 7 takes kind 8 and
    // CLOTHES_HAT at index 11 takes 7. A new garment needs an entry in both arrays, a higher loop
    // count and a case in Garment, which draws nothing for a kind it does not know.
    const int garmentKinds[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 7};
    for (int i = 0; i < 12; ++i) {
        // Each closure keeps its own copy of the kind; a reference to i would be dead by the time
        // the picture is drawn.
        const int kind = garmentKinds[i];
        add("", garments[i], kDollWidth, kDollHeight, 1, [kind](Canvas& c) { Garment(c, kind); });
    }
    add("", "TIP", 96, 96, 1, [](Canvas& c) { DialogArt(c, false); });
    add("", "DIALOG", 96, 96, 1, [](Canvas& c) { DialogArt(c, false); });
    add("", "TIP_ARROW", 40, 48, 1, TipArrow);
    add("", "DIALOG_CIRCLE", 64, 64, 1, DialogCircle);
    add("", "DIALOG_RECT", 96, 96, 1, [](Canvas& c) {
        // The second shape is inset by 3 more pixels on each side, which leaves a gold rim 3
        // pixels wide.
        c.Fill(RoundRect(2, 2, 92, 92, 6), pal::kGold);
        c.Fill(RoundRect(5, 5, 86, 86, 4), Linear(0, 0, Hex(0xFFFFFF), 0, 96, pal::kIvory));
    });
    add("", "TIME_IS_OVER", 400, 200, 1, [](Canvas& c) { Banner(c, 0); });
    add("", "LEVEL_COMPLETE", 400, 200, 1, [](Canvas& c) { Banner(c, 1); });
    // The points are copied now because sources is a reference that may be gone when the banner is
    // drawn.
    add("", "MINIGAME_BONUS", 400, 200, 1, [glyphs, points = sources.miniGameBonus](Canvas& c) { BonusBanner(c, *glyphs, points); });
    add("", "TIME_BONUS", 400, 200, 1, [](Canvas& c) { Banner(c, 2); });
    add("", "POSTBACK", 420, 320, 1, Postcard);
    add("", "PUZZLE_SHADOW", 96, 96, 1, [](Canvas& c) { SoftShadow(c, 10); });
    add("", "POSTCARD_SHADOW", 440, 340, 1, [](Canvas& c) { SoftShadow(c, 14); });
    add("", "POLLEN", 64, 32, 2, Pollen);
    // The insects beat their wings over four cells: open, half, closed, half.
    for (const bool ladybug : {false, true}) {
        const Rgba colour = ladybug ? pal::kRed : pal::kPurple;
        const float cy = ladybug ? 32.0f : 34.0f, size = ladybug ? 56.0f : 60.0f;
        for (const bool flip : {false, true}) {
            const char* name = ladybug ? (flip ? "INSECT2FLIP" : "INSECT2") : (flip ? "INSECT1FLIP" : "INSECT1");
            // The closure draws a single cell in that cell's coordinates, with the insect centred
            // at 32 of 64. Butterfly scales the wing span by the spread: 60 * 0.5 gives 30 when
            // open and 30 * 0.42 = 12.6 when closed. The spread table needs one entry per frame.
            add("", name, 64 * kInsectFrames, 64, kInsectFrames, Cells(kInsectFrames, [=](Canvas& c, int frame) {
                    static constexpr float kSpread[kInsectFrames] = {1.0f, 0.72f, 0.42f, 0.72f};
                    Butterfly(c, 32, cy, size, colour, ladybug, kSpread[frame]);
                    // Mirrored cell by cell; turning the finished strip over would reverse the
                    // order of the frames too.
                    if (flip)
                        c.Mirror();
                }));
        }
    }
    // Drawn 124 high on 128 rows: the glass ends at 0.98 * 124 = 121.5, which leaves rows below
    // for its shadow.
    add("", "BANKA", 96, 128, 1, [](Canvas& c) { Jar(c, 0, 0, 96, 124); });
    add("", "BANKA_BLUE_PROG", 72, 100, 1, [](Canvas& c) { JarProgress(c, pal::kBlue); });
    add("", "BANKA_YELLOW_PROG", 72, 100, 1, [](Canvas& c) { JarProgress(c, pal::kYellow); });
    add("", "BLUE_BLINK", 96, 96, 1, [](Canvas& c) { Orb(c, pal::kBlue, 0); });
    add("", "BLUE_SHINE", 256, 256, 1, [](Canvas& c) { Orb(c, pal::kBlue, 1); });
    add("", "BLUE_BIG", 48, 48, 1, [](Canvas& c) { Orb(c, pal::kBlue, 2); });
    // Orb measures everything by the canvas width, so the small drop is the big one halved: a
    // radius of 0.3 * 24 = 7.2 against 14.4.
    add("", "BLUE_SMALL", 24, 24, 1, [](Canvas& c) { Orb(c, pal::kBlue, 2); });
    add("", "YELLOW_BLINK", 96, 96, 1, [](Canvas& c) { Orb(c, pal::kYellow, 0); });
    add("", "YELLOW_SHINE", 256, 256, 1, [](Canvas& c) { Orb(c, pal::kYellow, 1); });
    add("", "YELLOW_BIG", 48, 48, 1, [](Canvas& c) { Orb(c, pal::kYellow, 2); });
    add("", "YELLOW_SMALL", 24, 24, 1, [](Canvas& c) { Orb(c, pal::kYellow, 2); });
    // The game draws her centred on the pointer: the picture grows by as
    // many rows below as above, where her bun needs room, so she stays put.
    add("", "GREAT_GIRL", 200, 328, 1, [](Canvas& c) {
        // Both wings come before the girl so that her body covers their roots.
        Wing(c, 100, 114, 90, 1.1f, true, pal::kJadeLight);
        Wing(c, 100, 114, 90, 1.1f, false, pal::kJadeLight);
        // Her bun rises 0.3 * 308 / 10 = 9.2 above her top, so a top of 12 leaves nearly 3 rows
        // free, enough for the soft edge.
        Girl(c, 100, 12, 308, pal::kJade, 0.8f);
    });
    add("", "LINEDONE", 112, 24, 1, LineDone);
    add("", "ISPYHINT", 128, 128, 1, SpyHint);
    add("", "EFFECTMODE", 96, 96, 1, EffectMode);
    add("", "LIGHTNING", 32 * kLightningFrames, 32, kLightningFrames, Cells(kLightningFrames, Lightning));
    add("", "RING_BLUE", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kBlue); });
    add("", "RING_GREEN", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kJade); });
    add("", "RING_PURPLE", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kPurple); });
    add("", "RING_RED", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kRed); });
    add("", "RING_YELLOW", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kYellow); });
    add("", "BLINK_COLL", 80, 96, 1, CollBlink);
    add("", "PROGRESSCLOTHES", 30, 80, 1, [](Canvas& c) { ClothesProgress(c, false); });
    add("", "PROGRESSCLOTHESCONTUR", 30, 80, 1, [](Canvas& c) { ClothesProgress(c, true); });
    add("", "GAMETYPE", 288, 96, 3, Cells(3, GameType));
    add("", "GIRLDIALOG", 220, 360 + kGirlDialogHeadroom, 1, GirlDialog);
    add("", "HELP_BACK", 640, 480, 1, HelpBack);
    return images;
}

} // namespace datagen
