#include "runtime/input/InputDeviceNames.h"

const SInputNameRecord kKeyboardKeyNames[] = {
    {"esc", 1},        {"escape", 1},     {"1", 2},          {"2", 3},          {"3", 4},
    {"4", 5},          {"5", 6},          {"6", 7},          {"7", 8},          {"8", 9},
    {"9", 10},         {"0", 11},         {"backspace", 14}, {"bckspc", 14},    {"back", 14},
    {"tab", 15},       {"q", 16},         {"w", 17},         {"e", 18},         {"r", 19},
    {"t", 20},         {"y", 21},         {"u", 22},         {"i", 23},         {"o", 24},
    {"p", 25},         {"return", 28},    {"lctrl", 29},     {"a", 30},         {"s", 31},
    {"d", 32},         {"f", 33},         {"g", 34},         {"h", 35},         {"j", 36},
    {"k", 37},         {"l", 38},         {"lshift", 42},    {"z", 44},         {"x", 45},
    {"c", 46},         {"v", 47},         {"b", 48},         {"n", 49},         {"m", 50},
    {",", 51},         {".", 52},         {"rshift", 54},    {"num*", 55},      {"lalt", 56},
    {"space", 57},     {"spc", 57},       {"cpslock", 58},   {"f1", 59},        {"f2", 60},
    {"f3", 61},        {"f4", 62},        {"f5", 63},        {"f6", 64},        {"f7", 65},
    {"f8", 66},        {"f9", 67},        {"f10", 68},       {"numlock", 69},   {"scroll", 70},
    {"num7", 71},      {"num8", 72},      {"num9", 73},      {"num-", 74},      {"num4", 75},
    {"num5", 76},      {"num6", 77},      {"num+", 78},      {"num1", 79},      {"num2", 80},
    {"num3", 81},      {"num0", 82},      {"f11", 87},       {"f12", 88},       {"f13", 100},
    {"f14", 101},      {"f15", 102},      {"numenter", 156}, {"rctrl", 157},    {"num,", 179},
    {"num/", 181},     {"num.", 83},      {"numdel", 83},    {"sysrq", 183},    {"ralt", 184},
    {"home", 199},     {"up", 200},       {"prev", 201},     {"pgup", 201},     {"left", 203},
    {"right", 205},    {"end", 207},      {"down", 208},     {"next", 209},     {"pgdn", 209},
    {"ins", 210},      {"del", 211},      {"lwin", 219},     {"rwin", 220},     {"aps", 221},
    {"pause", 197},    {"num=", 141},     {"tilde", 41},     {"grave", 41},     {"lbracket", 26},
    {"aa", 26},        {"rbracket", 27},  {"semicolon", 39}, {"ae", 39},        {"oe", 40},
    {"-", 12},         {"=", 13},         {"apostrophe", 43}, {"slash", 53},    {"lessthan", 86},
    {"lt", 86},        {nullptr, 0},
};

const SInputNameRecord kMouseButtonNames[] = {
    {"mb1", 0}, {"left", 0},   {"1", 0}, {"mb2", 1}, {"right", 1},   {"2", 1},         {"mb3", 2},
    {"middle", 2}, {"3", 2},   {"mb4", 3}, {"4", 3}, {"mb5", 4},     {"5", 4},         {"mb6", 5},
    {"6", 5},   {"mb7", 6},    {"7", 6}, {"mb8", 7}, {"8", 7},       {"wheelup", 8},   {"wheeldn", 9},
    {"wheeldown", 9}, {nullptr, 0},
};

const SInputNameRecord kMouseAxisNames[] = {
    {"x", 0}, {"y", 1}, {"z", 2}, {"wheel", 2}, {"posx", 3}, {"posy", 4}, {nullptr, 0},
};

const SInputNameRecord kStandardPadButtonNames[] = {
    {"dpad_up", 0},     {"dpad_down", 1},    {"dpad_left", 2},   {"dpad_right", 3},   {"start", 4},
    {"back", 5},        {"left_thumb", 6},   {"right_thumb", 7}, {"left_bumper", 8},  {"right_bumper", 9},
    {"a", 10},          {"b", 11},           {"x", 12},          {"y", 13},           {nullptr, 0},
};

const SInputNameRecord kStandardPadAxisNames[] = {
    {"leftx", 0},         {"lefty", 1},         {"rightx", 2}, {"righty", 3}, {"left_analog_trigger", 4},
    {"right_analog_trigger", 5}, {"l_ana_trigger", 4}, {"r_ana_trigger", 5}, {nullptr, 0},
};

const SInputNameRecord kComboBindingNames[] = {
    {"move_up", 0},        {"move_down", 1},      {"move_left", 2},     {"move_right", 3},
    {"use", 4},            {"use2", 5},           {"pickup", 6},        {"cover", 7},
    {"dragbody", 8},       {"melee", 9},          {"activateprop", 10}, {"takedisguise", 11},
    {"run", 12},           {"aim", 13},           {"shoot", 14},        {"reload", 15},
    {"instinct", 16},      {"camswitch", 17},     {"sneak", 18},        {"holster", 19},
    {"precisionaim", 20},  {"zoomin", 21},        {"zoomout", 22},      {"dropitem", 23},
    {"inventory", 24},     {"surrender", 25},     {"toggle_placement", 26}, {"next_ammo", 27},
    {"previous_ammo", 28}, {"walkslow", 29},      {"concealretrieve", 30}, {"notebook_map", 31},
    {nullptr, 0},
};

const SInputNameRecord kVirtualPadButtonNames[] = {
    {"dpad_up", 0},          {"dpad_down", 1},         {"dpad_left", 2},       {"dpad_right", 3},
    {"start", 4},            {"back", 5},              {"left_thumb", 6},      {"right_thumb", 7},
    {"left_bumper", 8},      {"right_bumper", 9},      {"a", 10},              {"b", 11},
    {"x", 12},               {"y", 13},                {"melee_use", 14},      {"agility_disguise", 15},
    {"cover_dragbody", 16},  {"interact_pickup", 17},  {"reload_instinct", 18}, {"run", 19},
    {"holster", 20},         {"inventory", 21},        {"emotes", 22},         {"dropitem", 23},
    {"crouch", 24},          {"camera_shoulder", 25},  {nullptr, 0},
};

// A generic pad's buttons: the hat as the d-pad (0-3), its own buttons from 4; the standard
// names go to the buttons that its product's table reads them from.
const SInputNameRecord kGenericPadButtonNames[] = {
    {"dpad_up", 0},      {"dpad_down", 1},     {"dpad_left", 2},    {"dpad_right", 3},  {"a", 4},
    {"b", 5},            {"x", 6},             {"y", 7},            {"left_bumper", 8}, {"right_bumper", 9},
    {"back", 10},        {"start", 11},        {"left_thumb", 12},  {"right_thumb", 13}, {nullptr, 0},
};

const SInputNameRecord kSonyPadButtonNames[] = {
    {"dpad_up", 0},      {"dpad_down", 1},     {"dpad_left", 2},    {"dpad_right", 3},  {"x", 4},
    {"a", 5},            {"b", 6},             {"y", 7},            {"left_bumper", 8}, {"right_bumper", 9},
    {"start", 13},       {"left_thumb", 14},   {"right_thumb", 15}, {"back", 17},       {nullptr, 0},
};

const SInputNameRecord kFootControllerAxisNames[] = {
    {"leftx", 0}, {"lefty", 1}, {"rightx", 2}, {nullptr, 0},
};

const SInputNameRecord kNoNames[] = {
    {nullptr, 0},
};
