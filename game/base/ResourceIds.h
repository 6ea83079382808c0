// The images, fonts and sounds that the code uses by fixed name. Each id has
// a name (its prefix tells the kind) and a slot that holds the loaded
// resource once its group has been extracted from the resource manager.
// Other code asks for a resource by id, or turns a name from a data file
// into an id.
#pragma once

#include "graphics/SharedImageRef.h"

#include <string>

namespace Korvo {
class Font;
class MemoryImage;
class ResourceManager;
} // namespace Korvo

enum ResourceId {
    FONT_DEFAULT = 0,
    FONT_VOSTREL = 1,
    FONT_DEFAULTBOLD = 2,
    FONT_DEFAULT12 = 3,
    FONT_DEFAULT7 = 4,
    FONT_DEFAULT16 = 5,
    FONT_DEFAULT_ADD = 6,
    FONT_NUMBERS = 7,
    IMAGE_CUSTOM_POINTER = 8,
    IMAGE_CUSTOM_HAND = 9,
    IMAGE_CUSTOM_DRAGGING = 10,
    IMAGE_CUSTOM_TEXT = 11,
    IMAGE_TITLE_BACK = 12,
    IMAGE_TITLE_PROGRESS = 13,
    SOUND_MUTATOR = 14,
    SOUND_TIMER = 15,
    IMAGE_CHECKBOX = 16,
    IMAGE_DIALOG_BOX = 17,
    IMAGE_DIALOG_SELECTUSER = 18,
    IMAGE_DIALOG_BUTTON = 19,
    IMAGE_BUTTON_BOARD = 20,
    IMAGE_SLIDER_TRACK = 21,
    IMAGE_SLIDER_THUMB = 22,
    IMAGE_DIALOG_USER = 23,
    IMAGE_SPARKLE = 24,
    IMAGE_MAIN_STAR_SPARKLE = 25,
    IMAGE_GAME_BACK = 26,
    IMAGE_BUTTON_PLAY = 27,
    IMAGE_BUTTON_SIMPLE = 28,
    IMAGE_BUTTON_HIGHSCORES = 29,
    IMAGE_BUTTON_HELP = 30,
    IMAGE_BUTTON_OPTIONS = 31,
    IMAGE_BUTTON_EXIT = 32,
    IMAGE_MAIN_CLOUDS1 = 33,
    IMAGE_MAIN_CLOUDS2 = 34,
    IMAGE_MAIN_TITLE = 35,
    IMAGE_MAIN_GIRL1 = 36,
    IMAGE_MAIN_GIRL2 = 37,
    IMAGE_MAP_ARROW1 = 38,
    IMAGE_MAP_ARROW2 = 39,
    IMAGE_MAP_BACK1 = 40,
    IMAGE_MAP_BACK2 = 41,
    IMAGE_MAP_FRAME = 42,
    IMAGE_MAIN_TOP = 43,
    IMAGE_MAIN_BOTTOM = 44,
    IMAGE_NUMBERS = 45,
    IMAGE_BUTTON_PAGESCROLL = 46,
    IMAGE_OVER = 47,
    IMAGE_LEVELCOMPLETE = 48,
    IMAGE_SIMPLE_BUT = 49,
    IMAGE_PARTICLES = 50,
    IMAGE_PARTICLES2 = 51,
    IMAGE_SNOW = 52,
    IMAGE_COLLGRAY = 53,
    IMAGE_GOLDCHAIN = 54,
    IMAGE_WINGS = 55,
    IMAGE_CLOTHES_GIRL = 56,
    IMAGE_CLOTHES_SKIRT = 57,
    IMAGE_CLOTHES_PANTS = 58,
    IMAGE_CLOTHES_BOOTS = 59,
    IMAGE_CLOTHES_TOP = 60,
    IMAGE_CLOTHES_GLOVES = 61,
    IMAGE_CLOTHES_PURSE = 62,
    IMAGE_CLOTHES_BELT = 63,
    IMAGE_CLOTHES_TOP2 = 64,
    IMAGE_CLOTHES_TOP3 = 65,
    IMAGE_CLOTHES_TOP4 = 66,
    IMAGE_CLOTHES_WINTERTOP = 67,
    IMAGE_CLOTHES_HAT = 68,
    IMAGE_TIP = 69,
    IMAGE_DIALOG = 70,
    IMAGE_TIP_ARROW = 71,
    IMAGE_DIALOG_CIRCLE = 72,
    IMAGE_DIALOG_RECT = 73,
    IMAGE_TIME_IS_OVER = 74,
    IMAGE_LEVEL_COMPLETE = 75,
    IMAGE_MINIGAME_BONUS = 76,
    IMAGE_TIME_BONUS = 77,
    IMAGE_POSTBACK = 78,
    IMAGE_PUZZLE_SHADOW = 79,
    IMAGE_POSTCARD_SHADOW = 80,
    IMAGE_POLLEN = 81,
    IMAGE_INSECT1 = 82,
    IMAGE_INSECT1FLIP = 83,
    IMAGE_INSECT2 = 84,
    IMAGE_INSECT2FLIP = 85,
    IMAGE_BANKA = 86,
    IMAGE_BANKA_BLUE_PROG = 87,
    IMAGE_BANKA_YELLOW_PROG = 88,
    IMAGE_BLUE_BLINK = 89,
    IMAGE_BLUE_SHINE = 90,
    IMAGE_BLUE_BIG = 91,
    IMAGE_BLUE_SMALL = 92,
    IMAGE_YELLOW_BLINK = 93,
    IMAGE_YELLOW_SHINE = 94,
    IMAGE_YELLOW_BIG = 95,
    IMAGE_YELLOW_SMALL = 96,
    IMAGE_GREAT_GIRL = 97,
    IMAGE_LINEDONE = 98,
    IMAGE_ISPYHINT = 99,
    IMAGE_EFFECTMODE = 100,
    IMAGE_LIGHTNING = 101,
    IMAGE_RING_BLUE = 102,
    IMAGE_RING_GREEN = 103,
    IMAGE_RING_PURPLE = 104,
    IMAGE_RING_RED = 105,
    IMAGE_RING_YELLOW = 106,
    IMAGE_BLINK_COLL = 107,
    IMAGE_PROGRESSCLOTHES = 108,
    IMAGE_PROGRESSCLOTHESCONTUR = 109,
    IMAGE_GAMETYPE = 110,
    IMAGE_GIRLDIALOG = 111,
    IMAGE_HELP_BACK = 112,
    RESOURCE_ID_MAX = 113, // also the answer for a name that has no id
};

// What one id holds once extracted: an image, a font (owned by the resource
// manager) or a sound id of the framework's sound manager (-1 when none).
struct ResourceSlot {
    Korvo::SharedImageRef mImage;
    Korvo::Font* mFont = nullptr;
    int mSound = -1;
};

// The name of ids 0 to 112; "" for any other id.
std::string GetResourceName(int id);
// The id of an exact (case-sensitive) name; RESOURCE_ID_MAX when the name is
// not in the table.
int GetResourceIdByName(const std::string& name);

// Whether the id names a font ("FONT_" ids) or an image ("IMAGE_" ids);
// false for any other id, RESOURCE_ID_MAX and beyond among them.
bool IsFontId(int id);
bool IsImageId(int id);

// The slot of an id below RESOURCE_ID_MAX (empty before its group was
// extracted); an empty slot for any other id.
const ResourceSlot& GetResourceById(int id);
Korvo::MemoryImage* GetImageById(int id);
Korvo::Font* GetFontById(int id);
int GetSoundById(int id);

// Fill the slots of the groups "Init" (fonts 0-7, cursors 8-11),
// "TitleScreen" (12-13) and "Game" (all the others, in the order of their
// names). Each stops at the first name the manager does not hold, leaving
// the slots before it filled and the rest empty, and answers false; the
// manager's error text then names the missing id.
bool ExtractInitResources(Korvo::ResourceManager& manager);
bool ExtractTitleScreenResources(Korvo::ResourceManager& manager);
bool ExtractGameResources(Korvo::ResourceManager& manager);

// Empties every slot (the resources stay with their manager).
void ClearResourceSlots();
// Empties the title's slots (12-13): once the title has left, its pictures
// go with their group, which the slots would otherwise keep alive.
void ClearTitleScreenSlots();
